#include "app/ConnectionFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ovreta {

QStringList DefaultConnectionFiles() {
    const QString name = QStringLiteral("connection.dat");
    QStringList list{QDir(QCoreApplication::applicationDirPath()).filePath(name)};
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty()) list << QDir(config).filePath(QStringLiteral("ovreta/") + name);
    return list;
}

ConnectionRead ReadConnectionFile(const QStringList& candidates) {
    ConnectionRead r;
    QString chosen;
    for (const QString& c : candidates) {
        if (QFileInfo::exists(c)) {
            chosen = c;
            break;
        }
    }
    if (chosen.isEmpty()) {
        r.path = candidates.value(0);
        QFile missing(r.path);
        // Opening it gives the system's own wording ("No such file or directory").
        if (!missing.open(QIODevice::ReadOnly))
            r.error = missing.errorString();
        else
            r.error = QStringLiteral("No such file or directory");
        return r;
    }
    r.path = chosen;
    QFile f(chosen);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    QByteArray line = f.readLine();
    if (line.endsWith('\n')) line.chop(1);
    // A file saved on Windows ends its line with CR LF; the CR belongs to the line break.
    if (line.endsWith('\r')) line.chop(1);
    r.url = QString::fromUtf8(line);
    r.ok = true;
    return r;
}

}  // namespace ovreta
