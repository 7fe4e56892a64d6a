// ovreta-bot-bench: what one bot conversation costs.
//
// On a fresh database with the demo restaurant it walks a whole order (greeting to confirmed
// order, 19 messages) on a fresh chat, again and again, with the greeting pause at 0. It prints
// messages/s, statements per message, and the ratio of the engine's time to the sum of the
// HTTP round trips of its own statements (1.0 would mean the engine costs nothing beyond them).
//
//   . scripts/lib/mariadb.sh && mariadb_start build/bench-mariadb
//   build/bin/ovreta-bot-bench [--conversations N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "bot/TBotEngine.h"
#include "data/TContexto.h"
#include "data/TTabelas.h"
#include "support/TestServer.h"

using namespace ovreta;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int conversations = 40;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--conversations") == 0 && i + 1 < argc)
            conversations = std::max(1, std::atoi(argv[++i]));
    }
    try {
        test::TestServer server;
        server.addMerchant(1, "Cantina Bench", "admin", "senha123", /*demo*/ true);
        TTabelas db(QString::fromStdString(server.url()));
        auto ctx = std::make_shared<TContexto>();
        if (!LoadMerchantContext(db, 1, *ctx).isEmpty()) {
            std::fprintf(stderr, "ovreta-bot-bench: cannot load the demo merchant's context\n");
            return 2;
        }

        qint64 statements = 0, roundTripNs = 0, sent = 0;
        bot::TBotEngine engine(
            db, [&sent](const QString&, const QString&) { ++sent; }, ctx, {}, 0);
        engine.setStatementObserver([&](const QString&, qint64 ns) {
            ++statements;
            roundTripNs += ns;
        });

        // Two products, one seen in the cart, a delivery with fee, cash with change, no remark.
        const std::vector<QString> script = {
            "oi", "1",   "1", "1", "2", "C", "4", "11", "2", "V", "F", "João", "1", "1", "Rua das Flores, 10",
            "1",  "100", "n", "1"};
        auto botOrders = [&server] {
            const auto r = server.query(
                "SELECT COUNT(*) AS n FROM mt_order WHERE merchant_id = 1 AND input_type = 'Bot'");
            return std::stoll(r.at(0).at("n").value_or("0"));
        };
        const long long ordersBefore = botOrders();
        qint64 messages = 0, failures = 0;
        QElapsedTimer total;
        total.start();
        for (int c = 0; c < conversations; ++c) {
            const QString chat = QStringLiteral("55119%1@c.us").arg(70000000 + c, 8, 10, QLatin1Char('0'));
            qint64 t = 1700000000;
            for (const QString& m : script) {
                const bot::BotOutcome o = engine.AutoResposta(chat, m, QString::number(++t));
                ++messages;
                if (o.kind != bot::BotOutcome::Kind::Stored) ++failures;
            }
            if (engine.StoredStage(chat) != QLatin1String("neutro")) ++failures;
        }
        const double seconds = double(total.nsecsElapsed()) / 1e9;
        // StoredStage's own look-up (one per conversation) is counted in statements and time alike.
        const long long ordersMade = botOrders() - ordersBefore;
        std::printf("conversations           %d (%zu messages each, greeting pause 0)\n", conversations,
                    script.size());
        std::printf("messages                %lld in %.2f s = %.1f messages/s\n", (long long)messages,
                    seconds, double(messages) / seconds);
        std::printf("statements              %lld = %.2f per message\n", (long long)statements,
                    double(statements) / double(messages));
        std::printf("texts sent              %lld = %.2f per message\n", (long long)sent,
                    double(sent) / double(messages));
        std::printf("round trips             %.2f s total, %.3f ms per statement\n",
                    double(roundTripNs) / 1e9, double(roundTripNs) / 1e6 / double(statements));
        std::printf("time / round trips      %.3f\n", double(total.nsecsElapsed()) / double(roundTripNs));
        std::printf("failed messages         %lld\n", (long long)failures);
        std::printf("orders confirmed        %lld\n", ordersMade);
        return failures == 0 && ordersMade == conversations ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ovreta-bot-bench: %s\n", e.what());
        return 2;
    }
}
