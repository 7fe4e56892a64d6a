/*
 * Runs a MariaDB server owned by one data folder as a child process. start() makes the folder
 * private and picks the socket path: inside the folder, or in a mkdtemp folder recorded in
 * socket-path when that path would be too long. If a server already answers there, start()
 * attaches to it. Otherwise it runs the install tool once to create the data directory, spawns
 * mariadbd, polls answers() until a connection succeeds or the child fails, and then creates
 * database ovreta. stop() ends only a child this object spawned.
 */
#include "PrivateMariaDb.h"

#include "Database.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace ovreta::server {
namespace {

// PATH entries are tried before the fixed system folders, and names in their given order, so
// earlier names are preferred. Throws when nothing is executable; names must not be empty because
// front() is used.
std::string findProgram(const std::vector<std::string>& names) {
    std::vector<std::string> dirs;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream ss(path);
        std::string d;
        while (std::getline(ss, d, ':')) dirs.push_back(d);
    }
    for (const char* d : {"/usr/sbin", "/usr/bin", "/usr/libexec", "/usr/local/sbin", "/usr/local/bin"})
        dirs.push_back(d);
    for (const auto& n : names) {
        for (const auto& d : dirs) {
            const std::string p = d + "/" + n;
            if (::access(p.c_str(), X_OK) == 0) return p;
        }
    }
    throw std::runtime_error("cannot find " + names.front() + " (install mariadb-server)");
}

std::string tail(const std::string& path, size_t lines = 20) {
    std::ifstream in(path);
    std::vector<std::string> all;
    std::string l;
    while (std::getline(in, l)) all.push_back(l);
    std::string out;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += all[i] + "\n";
    return out;
}

// args[0] must be a full path because execv does no PATH search; start() passes the result of
// findProgram.
pid_t spawn(const std::vector<std::string>& args, const std::string& logFile, bool dieWithParent) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The pid is taken before fork so the child can tell whether the parent died before prctl took
    // effect: getppid then differs and the child exits.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (dieWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
        }
        // The child inherits the parent's signal mask across fork and exec; clearing it lets the
        // server receive the SIGTERM sent by stop().
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        setpgid(0, 0);  // a Ctrl-C meant for us must not reach mariadbd before we shut it down
        // The log is opened for appending. If it cannot be opened, the child keeps the parent's
        // stdout and stderr.
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execv(argv[0], argv.data());
        // Reached only if execv fails; start() sees this as the child exiting before it answers.
        _exit(127);
    }
    return pid;
}

bool isRoot() { return geteuid() == 0; }

// Falls back to "mysql" when USER is unset.
std::string userName() {
    if (const char* u = std::getenv("USER")) return u;
    return "mysql";
}

}  // namespace

PrivateMariaDb::PrivateMariaDb(std::string dir) : dir_(std::move(dir)) {}

// stop() runs from the destructor, so any exception is swallowed rather than escaping it.
PrivateMariaDb::~PrivateMariaDb() {
    try {
        stop();
    } catch (...) {
    }
}

std::string PrivateMariaDb::defaultDir() {
    // An empty variable counts as unset.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ovreta";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ovreta";
    throw std::runtime_error("no --datadir given and neither XDG_DATA_HOME nor HOME is set");
}

std::string PrivateMariaDb::socketPath() const {
    // sun_path holds 108 bytes. A deep folder gets its socket in a private temp folder instead,
    // whose name is remembered in the data folder so helpers (merchant add) find it.
    const std::string inside = dir_ + "/mysqld.sock";
    // 100 leaves a margin under the 108-byte limit.
    if (inside.size() < 100) return inside;
    std::ifstream in(dir_ + "/socket-path");
    std::string remembered;
    // Returns empty when the path is too long and nothing was remembered; start() then chooses a
    // path.
    if (std::getline(in, remembered) && !remembered.empty()) return remembered;
    return {};
}

bool PrivateMariaDb::answers() const {
    // A missing socket file fails fast without a connection attempt; any DbError from connecting
    // counts as not answering.
    if (socket_.empty() || !fs::exists(socket_)) return false;
    DbTarget t;
    t.user = "root";
    t.socket = socket_;
    try {
        openConnection(t, false, false, 2);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void PrivateMariaDb::start() {
    fs::create_directories(dir_);
    // Canonicalised after creation, since canonical needs an existing path. The length checks
    // below then use the resolved path.
    dir_ = fs::canonical(dir_).string();
    ::chmod(dir_.c_str(), 0700);
    socket_ = socketPath();
    if (answers()) {
        std::cerr << "ovreta-server: using the MariaDB already running on " << socket_ << "\n";
        return;
    }
    // The value 12 is the length of "/mysqld.sock", matching socketPath's rule. A 90-character
    // folder gives 102, so a temp folder is used and its name recorded. A remembered temp path
    // that does not answer is replaced here too.
    if (socket_.empty() || socket_ != dir_ + "/mysqld.sock") {
        if (dir_.size() + 12 >= 100) {
            char tmpl[] = "/tmp/ovreta-db.XXXXXX";
            if (!mkdtemp(tmpl)) throw std::runtime_error("cannot create a folder for the MariaDB socket");
            socket_ = std::string(tmpl) + "/mysqld.sock";
            std::ofstream(dir_ + "/socket-path") << socket_ << "\n";
        } else {
            socket_ = dir_ + "/mysqld.sock";
        }
    }
    const std::string data = dir_ + "/mysql-data";
    const std::string log = dir_ + "/mariadb.log";
    // The mysql subfolder marks an initialised data directory. A failed install removes the data
    // folder, so the next start tries again from scratch.
    if (!fs::exists(data + "/mysql")) {
        fs::create_directories(data);
        std::cerr << "ovreta-server: initialising a private MariaDB in " << data << "\n";
        const std::string install = findProgram({"mariadb-install-db", "mysql_install_db"});
        const pid_t pid =
            spawn({install, "--no-defaults", "--datadir=" + data, "--auth-root-authentication-method=normal",
                   "--skip-test-db", "--user=" + (isRoot() ? std::string("root") : userName())},
                  dir_ + "/install.log", true);
        int status = 0;
        // Blocks until the install tool ends; its exit status decides success.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fs::remove_all(data);
            throw std::runtime_error("mariadb-install-db failed; its log:\n" + tail(dir_ + "/install.log"));
        }
    }
    std::vector<std::string> args = {findProgram({"mariadbd", "mysqld"}),
                                     "--no-defaults",
                                     "--datadir=" + data,
                                     "--socket=" + socket_,
                                     "--skip-networking",
                                     "--pid-file=" + dir_ + "/mariadb.pid",
                                     "--log-error=" + log,
                                     "--character-set-server=utf8mb4",
                                     "--collation-server=utf8mb4_unicode_ci",
                                     "--innodb-buffer-pool-size=128M",
                                     "--max-connections=500"};
    if (isRoot()) args.push_back("--user=root");  // mariadbd refuses to run as root otherwise
    // A stale socket file is removed so that answers() can only pass once the new server creates
    // its own socket.
    fs::remove(socket_);
    child_ = spawn(args, log, true);
    // Polls every 200 ms for up to 120 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!answers()) {
        int status = 0;
        // The child exited without answering, so it is reaped here; child_ is reset so stop() and
        // the destructor never signal that pid again.
        if (waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            throw std::runtime_error("MariaDB did not start; the end of " + log + ":\n" + tail(log));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Kills the unresponsive child before throwing, so no server is left running.
            stop();
            throw std::runtime_error("MariaDB did not answer within 120 s; see " + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    DbTarget root;
    root.user = "root";
    root.socket = socket_;
    // This connection has no database selected, so it can create ovreta, which adminTarget()
    // names.
    auto conn = openConnection(root, false, false);
    execAll(conn.get(),
            "CREATE DATABASE IF NOT EXISTS ovreta CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
}

void PrivateMariaDb::stop() {
    // Nothing happens when start() attached to an existing server or the child is already gone, so
    // an attached server keeps running.
    if (child_ <= 0) return;
    ::kill(child_, SIGTERM);  // mariadbd shuts down cleanly on SIGTERM
    int status = 0;
    // 600 polls at 100 ms give the server 60 s to shut down before SIGKILL.
    for (int i = 0; i < 600; ++i) {
        if (waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(child_, SIGKILL);
    waitpid(child_, &status, 0);
    child_ = -1;
}

// socket_ is only set by start(), so this is meaningful only after start().
DbTarget PrivateMariaDb::adminTarget() const {
    DbTarget t;
    t.user = "root";
    t.socket = socket_;
    t.database = "ovreta";
    return t;
}

}  // namespace ovreta::server
