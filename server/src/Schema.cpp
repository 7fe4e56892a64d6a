/*
 * Applies the embedded SQL scripts as numbered schema migrations and sets up the restricted
 * account that client statements run under. migrateSchema takes a named lock per database and
 * reads the highest recorded version. It then runs, in ascending order, each embedded script with
 * a higher number and records it, releasing the lock on both success and failure.
 * ensureClientAccount creates or resets the client account with DML-only grants and returns a
 * target for it.
 */
#include "Schema.h"

#include "Crypto.h"
#include "EmbeddedSql.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace ovreta::server {
namespace {

// atoi reads the leading digits, so "12_x" gives 12. A name without leading digits gives 0, which
// migrateSchema always skips because current is at least 0.
int versionOf(const char* name) { return std::atoi(name); }

}  // namespace

int latestSchemaVersion() {
    int v = 0;
    for (size_t i = 0; i < kEmbeddedSqlCount; ++i) v = std::max(v, versionOf(kEmbeddedSql[i].name));
    return v;
}

int migrateSchema(MYSQL* admin) {
    // GET_LOCK returns 1 when the lock is obtained, 0 on timeout and NULL on error, and every
    // non-1 result throws. The lock name includes DATABASE(), so endpoints on other databases
    // never wait on each other.
    auto lock = queryRows(admin, "SELECT GET_LOCK(CONCAT('ovreta_migrate_', DATABASE()), 120) AS got");
    if (lock.empty() || lock[0]["got"].value_or("0") != "1")
        throw DbError("timed out waiting for another endpoint's schema migration");
    int reached = 0;
    try {
        execAll(admin,
                "CREATE TABLE IF NOT EXISTS ovreta_schema_version ("
                " version INT NOT NULL PRIMARY KEY, name VARCHAR(255) NOT NULL, applied_at DATETIME NOT NULL"
                ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
        const auto rows =
            queryRows(admin, "SELECT COALESCE(MAX(version), 0) AS v FROM ovreta_schema_version");
        // An empty version table gives 0 through COALESCE, so every script runs.
        const int current = std::atoi(rows.at(0).at("v").value_or("0").c_str());
        reached = current;
        std::vector<const EmbeddedSqlFile*> files;
        for (size_t i = 0; i < kEmbeddedSqlCount; ++i) files.push_back(&kEmbeddedSql[i]);
        // Sorting by number means version 10 follows 9 whatever the order of the embedded array.
        std::sort(files.begin(), files.end(),
                  [](auto* a, auto* b) { return versionOf(a->name) < versionOf(b->name); });
        for (const auto* f : files) {
            const int v = versionOf(f->name);
            if (v <= current) continue;
            try {
                execAll(admin, f->text);
            } catch (const DbError& e) {
                // Keeps the server's error code and adds the failing script's name; later scripts
                // wait for the next start.
                throw DbError(std::string("schema migration ") + f->name + " failed: " + e.what(), e.code);
            }
            // A version is recorded only after its script has run without error.
            execAll(admin, "INSERT INTO ovreta_schema_version (version, name, applied_at) VALUES (" +
                               std::to_string(v) + ", " + quoteText(admin, f->name) + ", NOW())");
            std::cerr << "ovreta-server: schema migrated to version " << v << " (" << f->name << ")\n";
            reached = v;
        }
    } catch (...) {
        try {
            // A failed release is swallowed so the original exception propagates.
            execAll(admin, "DO RELEASE_LOCK(CONCAT('ovreta_migrate_', DATABASE()))");
        } catch (...) {
        }
        throw;
    }
    execAll(admin, "DO RELEASE_LOCK(CONCAT('ovreta_migrate_', DATABASE()))");
    return reached;
}

std::string clientAccountName(const std::string& database) { return database + "_client"; }

DbTarget ensureClientAccount(MYSQL* admin, const DbTarget& adminTarget) {
    const auto who = queryRows(admin, "SELECT CURRENT_USER() AS u");
    const std::string current = who.at(0).at("u").value_or("");
    const auto at = current.rfind('@');
    // CURRENT_USER has the form user@host, and the part after the last '@' is the host pattern:
    // "root@%" gives "%". localhost is used when there is no '@'.
    const std::string host = at == std::string::npos ? "localhost" : current.substr(at + 1);

    DbTarget client = adminTarget;
    client.user = clientAccountName(adminTarget.database);
    // HMAC-SHA256 keyed with the admin password over the database name, cut to 40 hex characters.
    // The same admin password and database give the same client password on every endpoint.
    client.password =
        adminTarget.password.empty()
            ? randomPassword(32)
            : hmacSha256Hex(adminTarget.password, "ovreta-client:" + adminTarget.database).substr(0, 40);
    const std::string account = quoteText(admin, client.user) + "@" + quoteText(admin, host);
    const std::string pw = quoteText(admin, client.password);
    try {
        execAll(admin, "CREATE USER IF NOT EXISTS " + account + " IDENTIFIED BY " + pw);
        // CREATE USER IF NOT EXISTS leaves an existing account's password unchanged, so ALTER sets
        // it every time.
        execAll(admin, "ALTER USER " + account + " IDENTIFIED BY " + pw);
        // Whatever someone granted by hand goes: the endpoint's account has DML rights only.
        try {
            // A failed revoke is ignored and the grant below still runs.
            execAll(admin, "REVOKE ALL PRIVILEGES, GRANT OPTION FROM " + account);
        } catch (const DbError&) {
        }
        // The database name is quoted as an identifier, so the grant covers only that database.
        execAll(admin, "GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON " + quoteName(adminTarget.database) +
                           ".* TO " + account);
    } catch (const DbError& e) {
        throw DbError(
            std::string("cannot set up the restricted client account ") + client.user + "@" + host + ": " +
                e.what() +
                " (give the admin account CREATE USER and GRANT OPTION, or pass --db-client with an account "
                "that has only SELECT, INSERT, UPDATE, DELETE, EXECUTE on the database)",
            e.code);
    }
    return client;
}

}  // namespace ovreta::server
