// Background tasks and the bot send statements and load tables at the same time.
#include "ServerFixture.h"

#include "data/TDataset.h"

#include <thread>

using namespace ovreta;

using Threads = ServerTest;

// Sixteen threads each insert 15 products under their own merchant id 100 + t, then load them
// back. Odd threads share the fixture's client and even ones make their own, so shared and
// separate clients run at once.
TEST_F(Threads, SixteenThreadsSendAndLoadAtOnce) {
    constexpr int kThreads = 16;
    constexpr int kRows = 15;
    // Each thread writes only its own entry. The entries are read after all joins, so no test
    // macro runs on a worker thread.
    std::vector<std::string> problems(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            std::string& problem = problems[t];
            try {
                // Half share the one data module, half hold a client of their own.
                const TTabelas own(db.FURLServidor());
                const TTabelas& use = (t % 2) ? db : own;
                for (int i = 0; i < kRows; ++i) {
                    // Row i gets value i + 0.25 and qtd t, both exact in binary, so the exact
                    // comparisons below hold. ORDER BY value then puts row i at position i.
                    const SqlResult r = use.Execute(
                        "INSERT INTO mt_product (id, name, value, qtd, merchant_id) VALUES (NULL, " +
                        Sql::Text(QStringLiteral("T%1 'item' %2").arg(t).arg(i)) + ", " +
                        Sql::Decimal(i + 0.25) + ", " + Sql::Decimal(t) + ", " + Sql::Int(100 + t) + ")");
                    if (r.isError() || r.insertId <= 0 || r.affectedRows != 1) problem += "insert failed; ";
                }
                TDataset mine = Tables::mt_product();
                TTabelas::JsonToDataset(mine, use.InjectSQL("SELECT * FROM mt_product WHERE merchant_id = " +
                                                            Sql::Int(100 + t) + " ORDER BY value"));
                if (mine.rowCount() != kRows) problem += "rows " + std::to_string(mine.rowCount()) + "; ";
                int i = 0;
                for (mine.first(); !mine.eof(); mine.next(), ++i) {
                    if (mine.asString("name") != QStringLiteral("T%1 'item' %2").arg(t).arg(i) ||
                        mine.asFloat("value") != i + 0.25 || mine.asFloat("qtd") != double(t))
                        problem += "row " + std::to_string(i) + " wrong; ";
                }
            } catch (const std::exception& e) {
                // An exception such as SqlError becomes that thread's problem text instead of
                // escaping the thread.
                problem += e.what();
            }
        });
    }
    for (auto& w : workers) w.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(problems[t], "") << "thread " << t;
    // 240 rows and 240 distinct ids show that no insert was lost or given a key already used.
    EXPECT_EQ(one("SELECT COUNT(*) FROM mt_product"), std::to_string(kThreads * kRows));
    EXPECT_EQ(one("SELECT COUNT(DISTINCT id) FROM mt_product"), std::to_string(kThreads * kRows));
}
