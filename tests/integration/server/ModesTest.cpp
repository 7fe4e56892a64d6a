// Ways to run the server: private MariaDB in a folder, first-start credentials, --no-auth, TLS,
// and the flags that must be refused.
#include "HttpClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace ovreta::test;
namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}


class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/ovreta-mt.XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// ovreta-server as a child with its output in a file.
class ServerProcess {
  public:
    ServerProcess(std::vector<std::string> args, const std::string& log) : log_(log) {
        args.insert(args.begin(), OVRETA_SERVER_BINARY);
        pid_ = ovreta::test::SpawnLogged(args, log, SIGTERM);
    }
    ~ServerProcess() { stop(); }
    // Waits for "listening on" (true) or for the process to end (false, exit code kept).
    bool waitListening(int seconds = 120) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (output().find("listening on") != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    int stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return exitCode_;
    }
    int exitCode() const { return exitCode_; }
    std::string output() const { return readFile(log_); }

  private:
    std::string log_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

std::string dbUrlOf(const TestServer& s) {
    return "mysql://root@localhost/" + s.database() + "?socket=" + std::getenv("OVRETA_TEST_MYSQL_SOCKET");
}

bool processAlive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

TEST(Modes, PrivateDatadirIsInitialisedServedWithGeneratedCredentialsAndStoppedWithTheServer) {
    TempDir dir;
    const std::string data = dir.path() + "/db";
    const int port = ovreta::test::FreeLoopbackPort();
    std::string url;
    pid_t mariadbPid = -1;
    {
        ServerProcess p(
            {"--datadir", data, "--listen", "127.0.0.1:" + std::to_string(port), "--threads", "4"},
            dir.path() + "/1.log");
        ASSERT_TRUE(p.waitListening()) << p.output();
        std::smatch m;
        const std::string out = p.output();
        ASSERT_TRUE(
            std::regex_search(out, m, std::regex("(http://ovreta:[A-Za-z0-9]+@127\\.0\\.0\\.1:[0-9]+/sql)")))
            << out;
        url = m[1];
        // The credentials file keeps the password hashed.
        const std::string password = url.substr(14, url.find('@') - 14);
        const std::string creds = readFile(data + "/credentials");
        EXPECT_NE(creds.find("ovreta:pbkdf2-sha256:"), std::string::npos);
        EXPECT_EQ(creds.find(password), std::string::npos);
        EXPECT_EQ(fs::status(data).permissions() & fs::perms::others_all, fs::perms::none);

        HttpClient http;
        EXPECT_EQ(http.postSql(url, "SELECT COUNT(*) AS n FROM mt_merchant").body, "[{\"n\":\"0\"}]")
            << "fresh schema, no merchant";
        EXPECT_EQ(http.postSql(url, "SELECT 1 AS one").body, "[{\"one\":\"1\"}]");
        mariadbPid = std::atoi(readFile(data + "/mariadb.pid").c_str());
        EXPECT_TRUE(processAlive(mariadbPid));
        EXPECT_TRUE(fs::exists(data + "/mysqld.sock"));
        EXPECT_EQ(p.stop(), 0) << p.output();
    }
    for (int i = 0; i < 100 && processAlive(mariadbPid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(processAlive(mariadbPid)) << "mariadbd must stop with the server";

    // A merchant added while the server is down, then a second start: same URL works, nothing printed again.
    {
        std::ofstream(dir.path() + "/pw") << "segredo\n";
        ServerProcess add({"merchant", "add", "--datadir", data, "--id", "1", "--name", "Casa",
                           "--admin-user", "admin", "--admin-password-file", dir.path() + "/pw"},
                          dir.path() + "/add.log");
        add.waitListening(120);
        EXPECT_EQ(add.exitCode(), 0) << add.output();
    }
    {
        ServerProcess p({"--datadir", data, "--listen", "127.0.0.1:" + std::to_string(port)},
                        dir.path() + "/2.log");
        ASSERT_TRUE(p.waitListening()) << p.output();
        EXPECT_EQ(p.output().find("ovreta:"), std::string::npos) << p.output();
        HttpClient http;
        EXPECT_EQ(http.postSql(url, "SELECT name FROM mt_merchant WHERE id = 1").body,
                  "[{\"name\":\"Casa\"}]");
        EXPECT_EQ(http.postSql(url, "DROP TABLE mt_order").status, 403);
        EXPECT_EQ(p.stop(), 0);
    }
}

TEST(Modes, NoAuthOnLoopbackAnswersWithoutCredentials) {
    TestServer s;
    TempDir dir;
    const int port = ovreta::test::FreeLoopbackPort();
    ServerProcess p({"--db", dbUrlOf(s), "--listen", "127.0.0.1:" + std::to_string(port), "--no-auth"},
                    dir.path() + "/log");
    ASSERT_TRUE(p.waitListening()) << p.output();
    HttpClient http;
    EXPECT_EQ(http.postSql("http://127.0.0.1:" + std::to_string(port) + "/sql", "SELECT 2 AS two").body,
              "[{\"two\":\"2\"}]");
}

struct BadFlags {
    const char* name;
    std::vector<std::string> args;
};

// Keeps ctest names short: gtest would otherwise print the parameter's bytes.
void PrintTo(const BadFlags& c, std::ostream* os) { *os << c.name; }

class RefusedFlags : public ::testing::TestWithParam<BadFlags> {};

TEST_P(RefusedFlags, ServerDoesNotStart) {
    TempDir dir;
    ServerProcess p(GetParam().args, dir.path() + "/log");
    EXPECT_FALSE(p.waitListening(30)) << p.output();
    EXPECT_EQ(p.exitCode(), 2) << p.output();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RefusedFlags,
    ::testing::Values(BadFlags{"NoAuthOnAnOpenAddress",
                               {"--listen", "0.0.0.0:18999", "--no-auth", "--db", "mysql://u@h/d"}},
                      BadFlags{"PlainHttpOnAnOpenAddress",
                               {"--listen", "0.0.0.0:18999", "--db", "mysql://u@h/d"}},
                      BadFlags{"CertWithoutKey", {"--tls-cert", "/nonexistent", "--db", "mysql://u@h/d"}},
                      BadFlags{"UnknownFlag", {"--frobnicate"}},
                      BadFlags{"BadThreads", {"--threads", "0", "--db", "mysql://u@h/d"}},
                      BadFlags{"BadDbUrl", {"--db", "postgres://u@h/d"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Modes, TlsServesHttps) {
    TestServer s;
    TempDir dir;
    const std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key + " -out " + cert +
                            " -days 1 -subj /CN=localhost >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const int port = ovreta::test::FreeLoopbackPort();
    ServerProcess p({"--db", dbUrlOf(s), "--listen", "127.0.0.1:" + std::to_string(port), "--no-auth",
                     "--tls-cert", cert, "--tls-key", key},
                    dir.path() + "/log");
    ASSERT_TRUE(p.waitListening()) << p.output();
    EXPECT_NE(p.output().find("https://"), std::string::npos);
    HttpClient http;
    http.setInsecureTls(true);  // self-signed
    EXPECT_EQ(http.postSql("https://127.0.0.1:" + std::to_string(port) + "/sql", "SELECT 3 AS three").body,
              "[{\"three\":\"3\"}]");
    HttpClient plain;
    EXPECT_NE(plain.postSql("http://127.0.0.1:" + std::to_string(port) + "/sql", "SELECT 3 AS three").status,
              200);
}

TEST(Modes, HelpNamesEveryFlag) {
    TempDir dir;
    ServerProcess p({"--help"}, dir.path() + "/log");
    p.waitListening(10);
    EXPECT_EQ(p.exitCode(), 0);
    for (const char* flag : {"--listen", "--datadir", "--db", "--credentials", "--no-auth", "--tls-cert",
                             "--tls-key", "--threads", "merchant add", "--demo", "--admin-password-file"})
        EXPECT_NE(p.output().find(flag), std::string::npos) << flag;
}

TEST(Modes, SchemaMigrationIsVersionedAndRunsOnce) {
    TestServer s;
    const auto versions = s.query("SELECT version FROM ovreta_schema_version ORDER BY version");
    ASSERT_GE(versions.size(), 2u);
    EXPECT_EQ(versions[0].at("version").value(), "1");
    s.exec("INSERT INTO mt_category (id, name) VALUES (NULL, 'fica')");
    s.stopServer();
    s.startServer();  // the same schema: nothing re-applied, data kept
    EXPECT_EQ(s.query("SELECT version FROM ovreta_schema_version").size(), versions.size());
    EXPECT_EQ(s.query("SELECT name FROM mt_category").size(), 1u);
}

}  // namespace
