#pragma once
#include "Database.h"
#include "DbTarget.h"

namespace ovreta::server {

// Brings the schema of the admin connection's database up to the newest version: the numbered
// scripts of server/sql, each applied once and recorded in ovreta_schema_version. Several
// endpoints starting at once serialise on a named lock. Returns the version reached.
int migrateSchema(MYSQL* admin);
int latestSchemaVersion();

// The account that runs client statements: SELECT, INSERT, UPDATE, DELETE and EXECUTE on this
// database only. Created (or its password reset) through the admin connection, named after the
// database, at the host pattern of the admin account. Its password is derived from the admin
// password, so several endpoints sharing one database agree on it; with an empty admin password
// it is random per start.
DbTarget ensureClientAccount(MYSQL* admin, const DbTarget& adminTarget);
std::string clientAccountName(const std::string& database);

}  // namespace ovreta::server
