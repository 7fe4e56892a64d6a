#pragma once
// What goes over the wire to the endpoint and how its answer becomes a reply. Kept apart
// from the transport so both rules can be checked without a server.
#include <QByteArray>
#include <QString>

namespace ovreta {

// The request body: "sql=" and the statement form-encoded from UTF-8 (blank as "+",
// letters, digits and *-._ as they are, every other byte as %XX).
QByteArray EncodeSqlForm(const QString& sql);

// The reply for a completed request: "sql_erro" for a status other than 200; the body
// itself when it is a JSON array (even "[]", and whatever the rows contain); "sql_vazio"
// for any other body holding "nothing"; otherwise the body unchanged.
QString ClassifyReply(long status, const QString& body);

// The user agent every request carries.
inline constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";

}  // namespace ovreta
