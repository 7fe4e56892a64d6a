// 32 clients x 200 statements at once, every reply checked.
#include "HttpClient.h"
#include "MiniJson.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ovreta::test;

namespace {

// Thirty-two threads run at once, each with its own HttpClient, and step through four statement
// kinds chosen by i % 4: an insert, a count of that client's own rows, a procedure call and an
// echo. Each thread writes only to its own slot in failures, so the slots need no lock, while the
// shared tally of correct steps is atomic.
TEST(Concurrency, ThirtyTwoClientsTimesTwoHundredStatementsAllAnsweredCorrectly) {
    TestServer server;
    // Product 1 starts at qtd 0, so the final check can expect qtd to equal the number of
    // procedure calls.
    server.exec("INSERT INTO mt_product (id, name, qtd, value, merchant_id) VALUES (1, 'Estoque', 0, 1, 1)");
    constexpr int kClients = 32;
    constexpr int kStatements = 200;
    std::atomic<int> correct{0};
    // One message per client, empty while that client has had no failure. Each slot is written
    // only by its own thread and read only after every join.
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // Everything is captured by reference except c, which is copied so that each thread keeps
        // its own client number.
        threads.emplace_back([&, c] {
            HttpClient http;
            std::string& fail = failures[c];
            // The loop stops at a client's first failure, so a single failure also leaves correct
            // below 6400.
            for (int i = 0; i < kStatements && fail.empty(); ++i) {
                HttpReply r;
                switch (i % 4) {
                    case 0:  // a write with its key
                        // merchant_id = c + 1 keeps each client's rows apart from the others,
                        // which lets the count step check an exact number while the other clients
                        // are still inserting.
                        r = http.postSql(
                            server.url(),
                            "INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, 'c" +
                                std::to_string(c) + "-" + std::to_string(i) + "', '', " +
                                std::to_string(c + 1) + ")");
                        // A write has to answer with the body "nothing", report one affected row
                        // and return a non-empty insert id.
                        if (r.status != 200 || r.body != "nothing" || r.header("x-affected-rows") != "1" ||
                            r.header("x-insert-id").empty())
                            fail = "insert " + std::to_string(i) + ": " + std::to_string(r.status) + " " +
                                   r.body + r.error;
                        break;
                    case 1: {  // reads back only what this client wrote
                        r = http.postSql(
                            server.url(),
                            "SELECT COUNT(*) AS n, MAX(name) AS last FROM mt_client WHERE merchant_id = " +
                                std::to_string(c + 1));
                        // An insert runs at every i where i % 4 == 0, so at i = 1 one row exists,
                        // and at i = 5 two rows exist (i = 0 and i = 4). In general that gives i /
                        // 4 + 1.
                        const int expected = i / 4 + 1;
                        if (r.status != 200) {
                            fail = "count: " + r.body + r.error;
                            break;
                        }
                        const JsonValue v = parseJson(r.body);
                        // Only n is compared. The MAX(name) column is fetched but never checked.
                        if (v.items.at(0)["n"].text != std::to_string(expected))
                            fail = "count " + v.items.at(0)["n"].text;
                        break;
                    }
                    case 2:
                        r = http.postSql(server.url(), "CALL UPT_PROD_QTY(1, 1, '+')");
                        if (r.status != 200 || r.body != "nothing") fail = "call: " + r.body + r.error;
                        break;
                    default:
                        // c * 1000 + i is unique per client and step because i stays below 1000.
                        // Client 3 at step 7 sends 3007, so a reply that comes back on the wrong
                        // connection would not match.
                        r = http.postSql(server.url(), "SELECT " + std::to_string(c * 1000 + i) + " AS v");
                        if (r.body != "[{\"v\":\"" + std::to_string(c * 1000 + i) + "\"}]")
                            fail = "echo: " + r.body + r.error;
                }
                // A step counts only if this client has had no failure up to and including this
                // step.
                if (fail.empty()) ++correct;
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int c = 0; c < kClients; ++c) EXPECT_EQ(failures[c], "") << "client " << c;
    EXPECT_EQ(correct.load(), kClients * kStatements);
    // 32 clients × 200 steps / 4 gives 1600 procedure calls, and the test expects qtd to rise by
    // one for each call.
    EXPECT_EQ(server.query("SELECT qtd FROM mt_product WHERE id = 1").at(0).at("qtd").value(),
              std::to_string(kClients * kStatements / 4));
    // The same 1600 is the number of inserts, summed over all clients.
    EXPECT_EQ(server.query("SELECT COUNT(*) AS n FROM mt_client").at(0).at("n").value(),
              std::to_string(kClients * kStatements / 4));
}

}  // namespace
