#include "Database.h"

#include "Json.h"

#include <errmsg.h>

#include <cstdlib>

namespace ovreta::server {
namespace {

DbError lastError(MYSQL* db, const std::string& context) {
    return DbError(context + ": " + mysql_error(db), mysql_errno(db));
}

// Drops every further result of the last query (CALL returns a status result after its own).
void drainResults(MYSQL* db) {
    while (mysql_more_results(db)) {
        const int rc = mysql_next_result(db);
        if (rc > 0) throw lastError(db, "statement failed");
        if (rc < 0) break;
        if (MYSQL_RES* r = mysql_store_result(db))
            mysql_free_result(r);
        else if (mysql_field_count(db) != 0)
            throw lastError(db, "reading a result");
    }
}

bool isFloatType(enum_field_types t) { return t == MYSQL_TYPE_DOUBLE || t == MYSQL_TYPE_FLOAT; }

}  // namespace

MysqlPtr openConnection(const DbTarget& t, bool multiStatements, bool selectDatabase,
                        unsigned connectTimeoutSeconds) {
    MysqlPtr db(mysql_init(nullptr));
    if (!db) throw DbError("out of memory opening a database connection");
    mysql_optionsv(db.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(db.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeoutSeconds);
    const std::string names = std::string("SET NAMES utf8mb4 COLLATE ") + kSessionCollation;
    const std::string mode = std::string("SET SESSION sql_mode = '") + kSessionSqlMode + "'";
    mysql_optionsv(db.get(), MYSQL_INIT_COMMAND, names.c_str());
    mysql_optionsv(db.get(), MYSQL_INIT_COMMAND, mode.c_str());
    unsigned long flags = CLIENT_MULTI_RESULTS;  // CALL needs it; multi-statements stay off
    if (multiStatements) flags |= CLIENT_MULTI_STATEMENTS;
    const char* host = t.socket.empty() ? t.host.c_str() : "localhost";
    if (!mysql_real_connect(db.get(), host, t.user.c_str(), t.password.c_str(),
                            selectDatabase ? t.database.c_str() : nullptr, t.port,
                            t.socket.empty() ? nullptr : t.socket.c_str(), flags))
        throw lastError(db.get(), "cannot connect to " + t.describe());
    return db;
}

void execAll(MYSQL* db, const std::string& sql) {
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) throw lastError(db, "statement failed");
    if (MYSQL_RES* r = mysql_store_result(db)) mysql_free_result(r);
    drainResults(db);
}

std::vector<AdminRow> queryRows(MYSQL* db, const std::string& sql) {
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) throw lastError(db, "query failed");
    std::vector<AdminRow> rows;
    MYSQL_RES* res = mysql_store_result(db);
    if (res) {
        const unsigned n = mysql_num_fields(res);
        MYSQL_FIELD* fields = mysql_fetch_fields(res);
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            unsigned long* lengths = mysql_fetch_lengths(res);
            AdminRow r;
            for (unsigned i = 0; i < n; ++i) {
                if (row[i])
                    r[fields[i].name] = std::string(row[i], lengths[i]);
                else
                    r[fields[i].name] = std::nullopt;
            }
            rows.push_back(std::move(r));
        }
        mysql_free_result(res);
    } else if (mysql_field_count(db) != 0) {
        throw lastError(db, "reading a result");
    }
    drainResults(db);
    return rows;
}

std::string quoteText(MYSQL* db, const std::string& text) {
    std::string out(text.size() * 2 + 3, '\0');
    out[0] = '\'';
    const unsigned long n = mysql_real_escape_string(db, out.data() + 1, text.data(), text.size());
    out.resize(n + 1);
    out.push_back('\'');
    return out;
}

std::string quoteName(const std::string& name) {
    std::string out = "`";
    for (char c : name) {
        if (c == '`') out.push_back('`');
        out.push_back(c);
    }
    out.push_back('`');
    return out;
}

StatementReply runStatement(MYSQL* db, const GuardVerdict& verdict) {
    const std::string& sql = verdict.statement;
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) throw lastError(db, "statement failed");
    StatementReply reply;
    MYSQL_RES* res = mysql_store_result(db);
    if (!res && mysql_field_count(db) != 0) throw lastError(db, "reading the result");
    if (!res) {
        reply.body = "nothing";
        if (verdict.kind != StatementKind::Select) {
            reply.hasCounts = true;
            reply.insertId = mysql_insert_id(db);
            const my_ulonglong affected = mysql_affected_rows(db);
            reply.affectedRows = affected == static_cast<my_ulonglong>(-1) ? 0 : affected;
        }
        drainResults(db);
        return reply;
    }

    const unsigned n = mysql_num_fields(res);
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    // A label that occurs twice (the order list names client_id twice) gives one member: the
    // first. Member names are rendered once, not per row.
    std::vector<unsigned> columns;
    std::vector<std::string> keys;
    for (unsigned i = 0; i < n; ++i) {
        const std::string label(fields[i].name, fields[i].name_length);
        bool seen = false;
        for (unsigned c : columns) seen = seen || std::string(fields[c].name, fields[c].name_length) == label;
        if (seen) continue;
        columns.push_back(i);
        std::string key;
        appendJsonString(key, label);
        key.push_back(':');
        keys.push_back(std::move(key));
    }

    std::string& out = reply.body;
    out.push_back('[');
    bool firstRow = true;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        unsigned long* lengths = mysql_fetch_lengths(res);
        out += firstRow ? "{" : ",{";
        firstRow = false;
        for (size_t k = 0; k < columns.size(); ++k) {
            const unsigned i = columns[k];
            if (k) out.push_back(',');
            out += keys[k];
            if (!row[i]) {
                out += "null";
            } else if (isFloatType(fields[i].type)) {
                // The text protocol may write 1e21 or 17 digits; the desk wants plain decimals.
                const std::string text(row[i], lengths[i]);
                appendJsonString(out, formatDouble(std::strtod(text.c_str(), nullptr)));
            } else {
                appendJsonString(out, std::string_view(row[i], lengths[i]));
            }
        }
        out.push_back('}');
    }
    out.push_back(']');
    mysql_free_result(res);
    drainResults(db);
    if (firstRow) {
        out = "nothing";
    } else {
        reply.contentType = "application/json; charset=utf-8";
    }
    return reply;
}

ConnectionPool::ConnectionPool(DbTarget target, size_t maxSize)
    : target_(std::move(target)), maxSize_(maxSize ? maxSize : 1) {}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool::Lease::~Lease() {
    if (pool_) {
        pool_->release(std::move(conn_));
    }
}

ConnectionPool::Lease ConnectionPool::acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!idle_.empty()) {
            Idle idle = std::move(idle_.back());
            idle_.pop_back();
            lock.unlock();
            // A connection idle for long may have been closed by wait_timeout or a restart.
            if (std::chrono::steady_clock::now() - idle.since > std::chrono::seconds(30) &&
                mysql_ping(idle.conn.get()) != 0) {
                idle.conn.reset();
                try {
                    idle.conn = openConnection(target_, false);
                } catch (...) {
                    lock.lock();
                    --open_;
                    available_.notify_one();
                    throw;
                }
            }
            return Lease(this, std::move(idle.conn));
        }
        if (open_ < maxSize_) {
            ++open_;
            lock.unlock();
            try {
                return Lease(this, openConnection(target_, false));
            } catch (...) {
                lock.lock();
                --open_;
                available_.notify_one();
                throw;
            }
        }
        available_.wait(lock);
    }
}

void ConnectionPool::release(MysqlPtr conn) {
    std::lock_guard lock(mutex_);
    if (conn)
        idle_.push_back({std::move(conn), std::chrono::steady_clock::now()});
    else
        --open_;
    available_.notify_one();
}

}  // namespace ovreta::server
