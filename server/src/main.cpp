// ovreta-server: the SQL endpoint of Ovreta, its schema and merchant provisioning.
#include "Credentials.h"
#include "Crypto.h"
#include "Database.h"
#include "DbTarget.h"
#include "Endpoint.h"
#include "PrivateMariaDb.h"
#include "Provisioning.h"
#include "Schema.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ovreta::server;

namespace {

const char* kUsage = R"(ovreta-server: the SQL endpoint of Ovreta

Usage:
  ovreta-server [serve] [options]
  ovreta-server merchant add --id N --name NAME --admin-user USER
                             [--admin-password-file FILE] [--demo] [--db URL | --datadir DIR]
  ovreta-server user add --user NAME [--password-file FILE] [--credentials FILE | --datadir DIR]
  ovreta-server --help

serve: answers POST /sql (form field "sql", one statement) with the rows as JSON, "nothing"
when there are none. Options:
  --listen HOST:PORT     address to listen on (default 127.0.0.1:8765); any address other than
                         loopback needs --tls-cert and --tls-key
  --db URL               an existing MariaDB/MySQL: mysql://user:pass@host:port/name, or
                         mysql://user@localhost/name?socket=/path/to/socket. The account creates
                         and migrates the schema and a restricted account for client statements.
  --datadir DIR          without --db: a private MariaDB kept in DIR, initialised on first start,
                         run on a unix socket inside DIR and stopped with the server
                         (default $XDG_DATA_HOME/ovreta or ~/.local/share/ovreta)
  --db-client URL        run client statements with this account instead of the managed one
                         (it should have only SELECT, INSERT, UPDATE, DELETE, EXECUTE)
  --credentials FILE     HTTP Basic users, hashed (default DIR/credentials with the private
                         database, ~/.config/ovreta/credentials with --db). Without users, the
                         first start on a loopback address generates one and prints the URL once.
  --no-auth              no credentials required; allowed on a loopback address only
  --tls-cert FILE        serve HTTPS with this certificate (PEM) ...
  --tls-key FILE         ... and this private key (PEM)
  --threads N            worker threads and database connections (default 32)

merchant add: provisions a merchant (settings, bot texts, administrator, walk-in customer,
payment methods "Dinheiro" and "A prazo"); --demo adds a demo restaurant. The administrator's
password is read from the first line of --admin-password-file, or generated and printed once.

user add: adds or replaces an endpoint user in the credentials file; the password is read from
the first line of --password-file, or generated and printed once.
)";

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
};

const std::set<std::string> kValueOptions = {
    "--listen",  "--db",           "--db-client", "--datadir", "--credentials", "--tls-cert",
    "--tls-key", "--threads",      "--id",        "--name",    "--admin-user",  "--admin-password-file",
    "--user",    "--password-file"};
const std::set<std::string> kFlagOptions = {"--no-auth", "--demo", "--help", "-h"};

Args parseArgs(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        std::string value;
        bool hasValue = false;
        if (s.rfind("--", 0) == 0) {
            if (const auto eq = s.find('='); eq != std::string::npos) {
                value = s.substr(eq + 1);
                s.erase(eq);
                hasValue = true;
            }
        }
        if (kValueOptions.count(s)) {
            if (!hasValue) {
                if (i + 1 >= argc) throw std::invalid_argument(s + " needs a value");
                value = argv[++i];
            }
            a.values[s] = value;
        } else if (kFlagOptions.count(s)) {
            a.flags.insert(s);
        } else if (!s.empty() && s[0] == '-') {
            throw std::invalid_argument("unknown option " + s + " (see --help)");
        } else {
            a.positional.push_back(s);
        }
    }
    return a;
}

std::string value(const Args& a, const std::string& key, const std::string& fallback = {}) {
    const auto it = a.values.find(key);
    return it == a.values.end() ? fallback : it->second;
}

std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) throw std::runtime_error(path + " holds no password on its first line");
    return line;
}

std::string defaultConfigCredentials() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/ovreta/credentials";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/ovreta/credentials";
    return "credentials";
}

// The database to use: --db, or the private one in --datadir (started on demand).
struct DatabaseChoice {
    DbTarget admin;
    std::unique_ptr<PrivateMariaDb> privateDb;
    std::string credentialsDefault;
};

DatabaseChoice chooseDatabase(const Args& a) {
    DatabaseChoice c;
    if (a.values.count("--db")) {
        if (a.values.count("--datadir")) throw std::invalid_argument("--db and --datadir exclude each other");
        c.admin = DbTarget::parse(value(a, "--db"));
        c.credentialsDefault = defaultConfigCredentials();
        // The database may not exist yet on a fresh server: create it when the account may.
        auto conn = openConnection(c.admin, false, false);
        try {
            execAll(conn.get(), "CREATE DATABASE IF NOT EXISTS " + quoteName(c.admin.database) +
                                    " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
        } catch (const DbError&) {
        }
    } else {
        const std::string dir = value(a, "--datadir", PrivateMariaDb::defaultDir());
        c.privateDb = std::make_unique<PrivateMariaDb>(dir);
        c.privateDb->start();
        c.admin = c.privateDb->adminTarget();
        c.credentialsDefault = c.privateDb->dir() + "/credentials";
    }
    return c;
}

std::pair<std::string, int> parseListen(const std::string& s) {
    const auto colon = s.rfind(':');
    if (colon == std::string::npos) throw std::invalid_argument("--listen wants HOST:PORT");
    std::string host = s.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const int port = std::atoi(s.substr(colon + 1).c_str());
    if (host.empty() || port <= 0 || port > 65535)
        throw std::invalid_argument("--listen wants HOST:PORT, got " + s);
    return {host, port};
}

int serve(const Args& a) {
    EndpointConfig cfg;
    std::tie(cfg.host, cfg.port) = parseListen(value(a, "--listen", "127.0.0.1:8765"));
    cfg.threads = std::atoi(value(a, "--threads", "32").c_str());
    if (cfg.threads < 1 || cfg.threads > 1024)
        throw std::invalid_argument("--threads wants a number from 1 to 1024");
    cfg.noAuth = a.flags.count("--no-auth") > 0;
    cfg.tlsCert = value(a, "--tls-cert");
    cfg.tlsKey = value(a, "--tls-key");
    const bool loopback = isLoopbackHost(cfg.host);
    if (cfg.tlsCert.empty() != cfg.tlsKey.empty())
        throw std::invalid_argument("--tls-cert and --tls-key go together");
    if (cfg.noAuth && !loopback)
        throw std::invalid_argument("--no-auth is allowed on a loopback address only");
    if (!loopback && cfg.tlsCert.empty())
        throw std::invalid_argument(
            "the address " + cfg.host +
            " is not loopback: it needs --tls-cert and --tls-key (plain HTTP is for loopback only)");

    // Signals go to one waiting thread; every other thread starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    DatabaseChoice db = chooseDatabase(a);
    DbTarget client;
    {
        auto admin = openConnection(db.admin, true);
        migrateSchema(admin.get());
        client = a.values.count("--db-client") ? DbTarget::parse(value(a, "--db-client"))
                                               : ensureClientAccount(admin.get(), db.admin);
    }
    ConnectionPool pool(client, static_cast<size_t>(cfg.threads));
    { auto probe = pool.acquire(); }  // fail now, not at the first request, if the account cannot log in

    std::optional<Credentials> credentials;
    std::string printedUrl;
    const std::string scheme = cfg.tlsCert.empty() ? "http" : "https";
    const std::string hostPart = cfg.host.find(':') != std::string::npos ? "[" + cfg.host + "]" : cfg.host;
    const std::string base = hostPart + ":" + std::to_string(cfg.port) + "/sql";
    if (!cfg.noAuth) {
        const std::string path = value(a, "--credentials", db.credentialsDefault);
        credentials.emplace(Credentials::load(path));
        if (credentials->empty()) {
            if (!loopback)
                throw std::runtime_error("no users in " + path +
                                         "; add one with: ovreta-server user add --credentials " + path +
                                         " --user NAME");
            const std::string password = randomPassword();
            std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
            Credentials::setUser(path, "ovreta", password);
            credentials.emplace(Credentials::load(path));
            printedUrl = scheme + "://ovreta:" + password + "@" + base;
            std::cout << "ovreta-server: generated the endpoint user \"ovreta\" (kept hashed in " << path
                      << "); its URL, shown this once:\n  " << printedUrl << "\n";
        }
    }

    Endpoint endpoint(cfg, pool, credentials ? &*credentials : nullptr);
    std::thread signalThread([&endpoint, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (sig != 0) endpoint.stop();
    });
    const bool ok = endpoint.run([&] {
        std::cout << "ovreta-server: listening on " << scheme << "://" << base
                  << (cfg.noAuth ? " (no authentication)" : "") << std::endl;
    });
    if (!ok) {
        std::cerr << "ovreta-server: cannot listen on " << cfg.host << ":" << cfg.port << "\n";
        pthread_kill(signalThread.native_handle(), SIGTERM);
        signalThread.join();
        return 3;
    }
    pthread_kill(signalThread.native_handle(), SIGTERM);  // wakes it if stop came from elsewhere
    signalThread.join();
    std::cout << "ovreta-server: stopped" << std::endl;
    return 0;
}

int merchantAdd(const Args& a) {
    MerchantSpec spec;
    if (!a.values.count("--id") || !a.values.count("--name") || !a.values.count("--admin-user"))
        throw std::invalid_argument("merchant add needs --id, --name and --admin-user");
    spec.id = std::atoi(value(a, "--id").c_str());
    if (spec.id <= 0) throw std::invalid_argument("--id wants a positive number");
    spec.name = value(a, "--name");
    spec.adminUser = value(a, "--admin-user");
    spec.demo = a.flags.count("--demo") > 0;
    bool generated = false;
    if (a.values.count("--admin-password-file")) {
        spec.adminPassword = readFirstLine(value(a, "--admin-password-file"));
    } else {
        spec.adminPassword = randomPassword(12);
        generated = true;
    }
    DatabaseChoice db = chooseDatabase(a);
    auto admin = openConnection(db.admin, true);
    migrateSchema(admin.get());
    provisionMerchant(admin.get(), spec);
    std::cout << "ovreta-server: merchant " << spec.id << " \"" << spec.name << "\" provisioned"
              << (spec.demo ? " with the demo restaurant" : "") << "\n";
    if (generated)
        std::cout << "  administrator login: merchant " << spec.id << ", user " << spec.adminUser
                  << ", password " << spec.adminPassword << " (shown this once)\n";
    return 0;
}

int userAdd(const Args& a) {
    const std::string user = value(a, "--user");
    if (user.empty()) throw std::invalid_argument("user add needs --user");
    std::string path = value(a, "--credentials");
    if (path.empty())
        path = a.values.count("--datadir") ? value(a, "--datadir") + "/credentials"
                                           : PrivateMariaDb::defaultDir() + "/credentials";
    std::string password;
    bool generated = false;
    if (a.values.count("--password-file")) {
        password = readFirstLine(value(a, "--password-file"));
    } else {
        password = randomPassword();
        generated = true;
    }
    std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
    Credentials::setUser(path, user, password);
    std::cout << "ovreta-server: user \"" << user << "\" saved in " << path << "\n";
    if (generated) std::cout << "  password: " << password << " (shown this once)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Args a = parseArgs(argc, argv);
        if (a.flags.count("--help") || a.flags.count("-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (mysql_library_init(0, nullptr, nullptr) != 0)
            throw std::runtime_error("cannot initialise the MariaDB connector");
        int rc = 0;
        const auto& p = a.positional;
        if (p.empty() || (p.size() == 1 && p[0] == "serve"))
            rc = serve(a);
        else if (p.size() == 2 && p[0] == "merchant" && p[1] == "add")
            rc = merchantAdd(a);
        else if (p.size() == 2 && p[0] == "user" && p[1] == "add")
            rc = userAdd(a);
        else
            throw std::invalid_argument("unknown command (see --help)");
        mysql_library_end();
        return rc;
    } catch (const std::invalid_argument& e) {
        std::cerr << "ovreta-server: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "ovreta-server: " << e.what() << "\n";
        return 1;
    }
}
