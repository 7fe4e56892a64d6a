#pragma once
// What one statement sent to ovreta-server gives back.
#include <QString>
#include <stdexcept>

namespace ovreta {

// The two reply sentinels every caller compares with before reading rows.
inline const QString kSqlErro = QStringLiteral("sql_erro");
inline const QString kSqlVazio = QStringLiteral("sql_vazio");

// Raised for a transport failure (no connection, bad URL, timeout) and for a reply or value
// that does not convert. Callers treat it exactly like the reply "sql_erro".
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reply with the endpoint's write headers. insertId/affectedRows are -1 when the server
// did not send them (SELECT, or an older endpoint).
struct SqlResult {
    QString reply;  // JSON array text, kSqlVazio or kSqlErro
    qint64 insertId = -1;
    qint64 affectedRows = -1;

    bool isError() const { return reply == kSqlErro; }
    bool isEmpty() const { return reply == kSqlVazio; }
    bool hasRows() const { return !isError() && !isEmpty(); }
};

}  // namespace ovreta
