// tests/support/TestServer.h -- plain C++ (no Qt), links libmariadb
#pragma once
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovreta::test {

using Row = std::map<std::string, std::optional<std::string>>;

// A real ovreta-server on a fresh database of the test MariaDB, for one test.
class TestServer {
  public:
    // A fresh database (unique name) on the MariaDB whose unix socket is in the environment
    // variable OVRETA_TEST_MYSQL_SOCKET (scripts/test sets it; throws std::runtime_error with a
    // clear message when unset), schema created, ovreta-server started as a child process on a
    // free loopback port with generated credentials; returns when it answers. Throws
    // std::runtime_error on failure.
    TestServer();
    ~TestServer();  // stops the server, drops the database
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string url() const;        // http://user:pass@127.0.0.1:PORT/sql
    std::string urlNoAuth() const;  // http://127.0.0.1:PORT/sql (same server, no credentials)
    std::string user() const;
    std::string password() const;
    int port() const;

    // `ovreta-server merchant add ...` on this database (adminPassword written to a temp file).
    void addMerchant(int id, const std::string& name, const std::string& adminUser,
                     const std::string& adminPassword, bool demo = false);

    // Direct SQL as the admin account, bypassing the endpoint (test set-up, checks, fault
    // injection such as triggers). query returns rows with column labels; NULL as nullopt.
    std::vector<Row> query(const std::string& sql);
    void exec(const std::string& sql);

    void stopServer();   // the endpoint goes away (for "unreachable server" tests); database stays
    void startServer();  // again, same port and credentials

    // Beyond the agreed API, for diagnostics.
    std::string database() const { return database_; }
    std::string serverLog() const;  // what ovreta-server wrote so far

  private:
    void connectAdmin();
    void cleanup();
    bool launch();  // false when the port was taken by someone else in the meantime
    std::string dbUrl() const;

    std::string socket_;
    std::string database_;
    std::string user_;
    std::string password_;
    std::string dir_;  // temp folder: credentials, password files, server log
    int port_ = 0;
    int pid_ = -1;
    void* admin_ = nullptr;  // MYSQL*
};

// A port nobody listens on right now (another process may still take it before it is bound).
int FreeLoopbackPort();

// Starts a program (args[0] is its path) with stdout and stderr appended to logFile; the child
// gets deathSignal when the test process dies, so no child outlives a crashed test.
pid_t SpawnLogged(const std::vector<std::string>& args, const std::string& logFile, int deathSignal);

}  // namespace ovreta::test
