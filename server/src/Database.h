#pragma once
#include "DbTarget.h"
#include "StatementGuard.h"

#include <mysql.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovreta::server {

struct DbError : std::runtime_error {
    unsigned code;
    DbError(const std::string& what, unsigned code_ = 0) : std::runtime_error(what), code(code_) {}
};

// Every session runs with these: utf8mb4, a case-insensitive collation (the desk's LIKE lookups
// rely on it), and a sql_mode without NO_BACKSLASH_ESCAPES (the literal rule doubles backslashes)
// and without ONLY_FULL_GROUP_BY (reports group by one column and select others).
inline constexpr const char* kSessionCollation = "utf8mb4_unicode_ci";
inline constexpr const char* kSessionSqlMode =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

struct MysqlCloser {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlCloser>;

// Opens a session with the settings above. multiStatements is for schema scripts run with the
// admin account only; client statements always run with it off. Throws DbError.
MysqlPtr openConnection(const DbTarget& target, bool multiStatements, bool selectDatabase = true,
                        unsigned connectTimeoutSeconds = 10);

using AdminRow = std::map<std::string, std::optional<std::string>>;
// Admin helpers (schema, provisioning): run everything, every result consumed; throw DbError.
void execAll(MYSQL* db, const std::string& sql);
std::vector<AdminRow> queryRows(MYSQL* db, const std::string& sql);
std::string quoteText(MYSQL* db, const std::string& text);  // 'escaped'
std::string quoteName(const std::string& name);             // `name`

// The reply of one client statement, ready for HTTP.
struct StatementReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    bool hasCounts = false;
    uint64_t insertId = 0;
    uint64_t affectedRows = 0;
};

// Runs one statement that passed the guard and renders the reply: rows as a JSON array of
// objects with every value a string or null, "nothing" when there are none. Throws DbError
// (with the server's code) when the statement fails.
StatementReply runStatement(MYSQL* db, const GuardVerdict& verdict);

// Client-statement connections, opened lazily up to maxSize and reused by the worker threads.
class ConnectionPool {
  public:
    ConnectionPool(DbTarget target, size_t maxSize);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    class Lease {
      public:
        Lease(ConnectionPool* pool, MysqlPtr conn) : pool_(pool), conn_(std::move(conn)) {}
        Lease(Lease&& o) noexcept : pool_(o.pool_), conn_(std::move(o.conn_)) { o.pool_ = nullptr; }
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        MYSQL* get() const { return conn_.get(); }
        void discard() { conn_.reset(); }  // broken: do not hand it out again
      private:
        ConnectionPool* pool_;
        MysqlPtr conn_;
    };
    Lease acquire();  // waits while every connection is busy; throws DbError if none can be opened
    const DbTarget& target() const { return target_; }

  private:
    friend class Lease;
    void release(MysqlPtr conn);
    struct Idle {
        MysqlPtr conn;
        std::chrono::steady_clock::time_point since;
    };
    DbTarget target_;
    size_t maxSize_;
    size_t open_ = 0;
    std::vector<Idle> idle_;
    std::mutex mutex_;
    std::condition_variable available_;
};

}  // namespace ovreta::server
