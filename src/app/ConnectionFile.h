#pragma once
// connection.dat: one line, the endpoint's URL (http://user:password@host:port/sql).
#include <QString>
#include <QStringList>

namespace ovreta {

struct ConnectionRead {
    bool ok = false;
    QString url;    // the first line as written (blanks kept), without its line break
    QString path;   // the file read, or the first place looked at when none could be read
    QString error;  // the file system's message when ok is false
};

// The places looked at, in order: beside the executable, then the user's configuration folder
// (~/.config/ovreta/connection.dat), so an installed program finds its file too.
QStringList DefaultConnectionFiles();

// Reads the first line of the first candidate that exists. When none exists, or the one that
// exists cannot be read, ok is false and error says why.
ConnectionRead ReadConnectionFile(const QStringList& candidates);

}  // namespace ovreta
