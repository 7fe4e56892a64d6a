// ovreta-server-bench: what the endpoint costs on top of MariaDB.
//
// On a fresh database with the demo restaurant it runs two statements of the desk, a primary-key
// select and the orders board's list, at concurrency 1, 8 and 32: once through ovreta-server
// (HTTP keep-alive, Basic auth, JSON) and once as a plain libmariadb loop on the same MariaDB (the
// limit). It prints statements/s and p50/p99 latency of each, and the ratios.
//
//   . scripts/lib/mariadb.sh && mariadb_start build/bench-mariadb
//   build/bin/ovreta-server-bench [--seconds S]
#include "HttpClient.h"
#include "OrderListSql.h"
#include "TestServer.h"

#include <mysql.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ovreta::test;
using Clock = std::chrono::steady_clock;

namespace {

struct Result {
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    long errors = 0;
};

// Runs body(worker, i) on `workers` threads for `seconds` after a short warm-up; body returns
// false on a wrong reply.
Result measure(int workers, double seconds, const std::function<std::function<bool()>(int)>& makeWorker) {
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::vector<double>> latencies(workers);
    std::atomic<long> errors{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            auto step = makeWorker(w);
            auto& mine = latencies[w];
            mine.reserve(200000);
            while (!stop) {
                const auto t0 = Clock::now();
                const bool ok = step();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                if (measuring) {
                    mine.push_back(ms);
                    if (!ok) ++errors;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = Clock::now();
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Result r;
    r.errors = errors;
    if (all.empty()) return r;
    r.perSecond = static_cast<double>(all.size()) / elapsed;
    r.p50Ms = all[all.size() / 2];
    r.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return r;
}


std::string readFile(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}


MYSQL* connectDirect(const std::string& database) {
    MYSQL* m = mysql_init(nullptr);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MYSQL_INIT_COMMAND, "SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci");
    mysql_optionsv(
        m, MYSQL_INIT_COMMAND,
        "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'");
    if (!mysql_real_connect(m, "localhost", "root", "", database.c_str(), 0,
                            std::getenv("OVRETA_TEST_MYSQL_SOCKET"), 0)) {
        std::cerr << "bench: cannot connect: " << mysql_error(m) << "\n";
        std::exit(1);
    }
    return m;
}

// One statement the way a client library would: run, fetch every row and value.
bool runDirect(MYSQL* m, const std::string& sql, size_t expectedRows) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0) return false;
    MYSQL_RES* res = mysql_store_result(m);
    if (!res) return false;
    size_t rows = 0, bytes = 0;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        unsigned long* len = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < n; ++i) bytes += row[i] ? len[i] : 0;
        ++rows;
    }
    mysql_free_result(res);
    return rows == expectedRows && bytes > 0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);
    if (!std::getenv("OVRETA_TEST_MYSQL_SOCKET")) {
        std::cerr << "bench: start a MariaDB first:\n  . scripts/lib/mariadb.sh && mariadb_start "
                     "build/bench-mariadb\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    TestServer ts;
    ts.addMerchant(1, "Ovreta Demo", "admin", "bench", true);
    ts.stopServer();  // the bench runs its own endpoint with enough workers for 32 keep-alive clients

    char tmpl[] = "/tmp/ovreta-bench.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::ofstream(dir + "/pw") << "bench-password\n";
    if (std::system((std::string(OVRETA_SERVER_BINARY) + " user add --credentials " + dir +
                     "/creds --user bench --password-file " + dir + "/pw >/dev/null")
                        .c_str()) != 0)
        return 1;
    const int port = ovreta::test::FreeLoopbackPort();
    const std::string dbUrl =
        "mysql://root@localhost/" + ts.database() + "?socket=" + std::getenv("OVRETA_TEST_MYSQL_SOCKET");
    const pid_t server =
        ovreta::test::SpawnLogged({OVRETA_SERVER_BINARY, "--db", dbUrl, "--listen", "127.0.0.1:" + std::to_string(port),
               "--credentials", dir + "/creds", "--threads", "64"},
              dir + "/server.log", SIGTERM);
    for (int i = 0; i < 600 && readFile(dir + "/server.log").find("listening on") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string url = "http://bench:bench-password@127.0.0.1:" + std::to_string(port) + "/sql";

    const std::string today = ts.query("SELECT CURDATE() AS d").at(0).at("d").value();
    std::vector<std::string> productIds;
    for (const auto& r : ts.query("SELECT id FROM mt_product WHERE merchant_id = 1"))
        productIds.push_back(r.at("id").value());
    const std::string listSql = ovreta::test::OrderListSql(today);
    const size_t listRows = ts.query(listSql).size();

    struct Statement {
        std::string name;
        std::function<std::string(long)> sql;
        size_t rows;
    };
    const std::vector<Statement> statements = {
        {"PK select",
         [&](long i) { return "SELECT * FROM mt_product WHERE id = " + productIds[i % productIds.size()]; },
         1},
        {"order list (" + std::to_string(listRows) + " rows)", [&](long) { return listSql; },
         listRows},
    };

    std::printf(
        "ovreta-server-bench: %.1f s per cell, demo data, %u cores; server: HTTP keep-alive + Basic auth + "
        "JSON\n\n",
        seconds, std::thread::hardware_concurrency());
    std::printf("| %-30s | %4s | %10s | %8s | %8s | %10s | %8s | %8s | %9s | %9s |\n", "statement", "conc",
                "server/s", "p50 ms", "p99 ms", "direct/s", "p50 ms", "p99 ms", "thru ratio", "p50 ratio");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(32, '-').c_str(),
                std::string(6, '-').c_str(), std::string(12, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(12, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(11, '-').c_str(), std::string(11, '-').c_str());
    for (const auto& st : statements) {
        for (int conc : {1, 8, 32}) {
            const Result viaServer = measure(conc, seconds, [&](int w) {
                auto http = std::make_shared<HttpClient>();
                auto i = std::make_shared<long>(w);
                return [&, http, i]() {
                    const HttpReply r = http->postSql(url, st.sql((*i)++));
                    return r.status == 200 && r.body.size() > 2 && r.body[0] == '[';
                };
            });
            const Result direct = measure(conc, seconds, [&](int w) {
                auto conn = std::shared_ptr<MYSQL>(connectDirect(ts.database()), mysql_close);
                auto i = std::make_shared<long>(w);
                return [&, conn, i]() { return runDirect(conn.get(), st.sql((*i)++), st.rows); };
            });
            std::printf(
                "| %-30s | %4d | %10.0f | %8.3f | %8.3f | %10.0f | %8.3f | %8.3f | %8.2fx | %8.2fx |\n",
                st.name.c_str(), conc, viaServer.perSecond, viaServer.p50Ms, viaServer.p99Ms,
                direct.perSecond, direct.p50Ms, direct.p99Ms,
                direct.perSecond > 0 ? viaServer.perSecond / direct.perSecond : 0,
                direct.p50Ms > 0 ? viaServer.p50Ms / direct.p50Ms : 0);
            if (viaServer.errors || direct.errors)
                std::printf("  (wrong replies: server %ld, direct %ld)\n", viaServer.errors, direct.errors);
            std::fflush(stdout);
        }
    }
    std::printf(
        "\nthru ratio = server statements/s over direct; p50 ratio = server p50 latency over direct.\n");
    ::kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
