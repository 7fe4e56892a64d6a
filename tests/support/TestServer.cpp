#include "TestServer.h"

#include "Database.h"

#include <mysql.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef OVRETA_SERVER_BINARY
#error "OVRETA_SERVER_BINARY must name the ovreta-server executable"
#endif

namespace ovreta::test {
namespace {

std::atomic<int> counter{0};

std::string randomHex(size_t n) {
    static std::mutex m;
    static std::random_device rd;
    static std::mt19937_64 gen(
        rd() ^ (static_cast<uint64_t>(getpid()) << 32) ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::lock_guard lock(m);
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(digits[gen() % 16]);
    return s;
}

MYSQL* db(void* p) { return static_cast<MYSQL*>(p); }

std::runtime_error dbError(void* p, const std::string& what) {
    return std::runtime_error("TestServer: " + what + ": " + mysql_error(db(p)));
}


// Our own /health request: answers "ok" only when our server (not a stranger) is up.
bool healthy(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    timeval tv{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    const std::string req = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
        ::close(fd);
        return false;
    }
    std::string reply;
    char buf[512];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return reply.rfind("HTTP/1.1 200", 0) == 0;
}

int runAndWait(const std::vector<std::string>& args, const std::string& logFile) {
    // A provisioning run has nothing to leave behind: it dies with the test.
    const pid_t pid = SpawnLogged(args, logFile, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text << "\n";
}

}  // namespace

TestServer::TestServer() {
    const char* sock = std::getenv("OVRETA_TEST_MYSQL_SOCKET");
    if (!sock || !*sock)
        throw std::runtime_error(
            "TestServer: OVRETA_TEST_MYSQL_SOCKET is not set. Run the tests through scripts/test, which "
            "starts a private "
            "MariaDB and sets it (or start one with scripts/lib/mariadb.sh: mariadb_start DIR).");
    socket_ = sock;
    // Unique across parallel test processes and within one: PID, counter and random bits.
    database_ = "ovt_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + randomHex(8);
    user_ = "test" + randomHex(4);
    password_ = randomHex(24);
    char tmpl[] = "/tmp/ovreta-test.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("TestServer: cannot create a temp folder");
    dir_ = tmpl;

    try {
        connectAdmin();
        exec("CREATE DATABASE `" + database_ + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
        exec("USE `" + database_ + "`");
        writeFile(dir_ + "/endpoint-password", password_);
        if (runAndWait({OVRETA_SERVER_BINARY, "user", "add", "--credentials", dir_ + "/credentials", "--user",
                        user_, "--password-file", dir_ + "/endpoint-password"},
                       dir_ + "/user-add.log") != 0)
            throw std::runtime_error("TestServer: `ovreta-server user add` failed:\n" +
                                     readFile(dir_ + "/user-add.log"));
        bool up = false;
        for (int attempt = 0; attempt < 5 && !up; ++attempt) {
            port_ = FreeLoopbackPort();
            up = launch();
        }
        if (!up)
            throw std::runtime_error("TestServer: no free port for ovreta-server after 5 attempts:\n" +
                                     serverLog());
    } catch (...) {
        cleanup();
        throw;
    }
}

TestServer::~TestServer() { cleanup(); }

void TestServer::cleanup() {
    stopServer();
    if (admin_) {
        try {
            exec("DROP DATABASE IF EXISTS `" + database_ + "`");
            // The restricted account ovreta-server made for this database.
            exec("DROP USER IF EXISTS '" + database_ + "_client'@'localhost'");
        } catch (...) {
        }
        mysql_close(db(admin_));
        admin_ = nullptr;
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

void TestServer::connectAdmin() {
    MYSQL* m = mysql_init(nullptr);
    if (!m) throw std::runtime_error("TestServer: mysql_init failed");
    admin_ = m;
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MYSQL_INIT_COMMAND, "SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci");
    mysql_optionsv(
        m, MYSQL_INIT_COMMAND,
        "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'");
    if (!mysql_real_connect(m, "localhost", "root", "", nullptr, 0, socket_.c_str(),
                            CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS))
        throw dbError(admin_, "cannot connect to the test MariaDB at " + socket_);
}

std::string TestServer::dbUrl() const { return "mysql://root@localhost/" + database_ + "?socket=" + socket_; }

bool TestServer::launch() {
    std::vector<std::string> args = {OVRETA_SERVER_BINARY,
                                     "serve",
                                     "--db",
                                     dbUrl(),
                                     "--listen",
                                     "127.0.0.1:" + std::to_string(port_),
                                     "--credentials",
                                     dir_ + "/credentials",
                                     "--threads",
                                     "16"};
    // A crashed test must not leave servers behind.
    const pid_t pid = SpawnLogged(args, dir_ + "/server.log", SIGTERM);
    pid_ = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            const std::string text = serverLog();
            if (text.find("cannot listen") != std::string::npos) return false;  // port taken: try another
            throw std::runtime_error("TestServer: ovreta-server exited at start:\n" + text);
        }
        if (healthy(port_)) {
            // Someone else could own the port; our child is alive and its log says where it listens.
            if (serverLog().find("listening on") != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stopServer();
    throw std::runtime_error("TestServer: ovreta-server did not answer within 60 s:\n" + serverLog());
}

std::string TestServer::url() const {
    return "http://" + user_ + ":" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/sql";
}
std::string TestServer::urlNoAuth() const { return "http://127.0.0.1:" + std::to_string(port_) + "/sql"; }
std::string TestServer::user() const { return user_; }
std::string TestServer::password() const { return password_; }
int TestServer::port() const { return port_; }
std::string TestServer::serverLog() const {
    return dir_.empty() ? std::string() : readFile(dir_ + "/server.log");
}

void TestServer::addMerchant(int id, const std::string& name, const std::string& adminUser,
                             const std::string& adminPassword, bool demo) {
    const std::string pwFile = dir_ + "/admin-password-" + std::to_string(id);
    writeFile(pwFile, adminPassword);
    std::vector<std::string> args = {OVRETA_SERVER_BINARY,
                                     "merchant",
                                     "add",
                                     "--db",
                                     dbUrl(),
                                     "--id",
                                     std::to_string(id),
                                     "--name",
                                     name,
                                     "--admin-user",
                                     adminUser,
                                     "--admin-password-file",
                                     pwFile};
    if (demo) args.push_back("--demo");
    const std::string log = dir_ + "/merchant-add.log";
    std::filesystem::remove(log);
    if (runAndWait(args, log) != 0)
        throw std::runtime_error("TestServer: `ovreta-server merchant add` failed:\n" + readFile(log));
}

// The server's own admin helpers, with the statement added to the error so a failing set-up
// says which line of the test broke.
std::vector<Row> TestServer::query(const std::string& sql) {
    try {
        return server::queryRows(db(admin_), sql);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("TestServer: ") + e.what() + " (" + sql + ")");
    }
}

void TestServer::exec(const std::string& sql) {
    try {
        server::execAll(db(admin_), sql);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("TestServer: ") + e.what() + " (" + sql + ")");
    }
}

void TestServer::stopServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void TestServer::startServer() {
    if (pid_ > 0) return;
    // Same port and credentials: a client that keeps its URL must find the server again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::remove(dir_ + "/server.log");
        if (launch()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the old socket may linger
    }
    throw std::runtime_error("TestServer: port " + std::to_string(port_) +
                             " stayed busy; cannot restart ovreta-server");
}

// A port nobody listens on right now. Another process may take it before the server binds;
// launch() notices and the constructor tries another one.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("TestServer: cannot find a free port");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

pid_t SpawnLogged(const std::vector<std::string>& args, const std::string& logFile, int deathSignal) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("TestServer: fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, deathSignal);
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            ::close(fd);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace ovreta::test
