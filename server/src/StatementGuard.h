#pragma once
#include <string>
#include <string_view>

namespace ovreta::server {

enum class StatementKind { Select, Insert, Update, Delete, Call };

struct GuardVerdict {
    bool allowed = false;
    StatementKind kind = StatementKind::Select;
    std::string statement;  // what to run: the text without its trailing ";"
    std::string reason;     // why it was refused (for the log, never for the reply)
};

// The endpoint runs what clients send, so only the shapes the desk and the bot use get through:
// exactly one statement beginning with SELECT, INSERT, UPDATE or DELETE, or CALL UPT_PROD_QTY(...).
// Quotes, backticks and comments are followed as MariaDB reads them, so a ";" inside a literal is
// data, not a second statement. Executable comments (/*! ... */) are refused outright: they are
// how text hidden from a scanner reaches the parser. The database account behind the endpoint has
// DML rights only; this guard is the first of two walls, not the only one.
GuardVerdict checkStatement(std::string_view sql);

}  // namespace ovreta::server
