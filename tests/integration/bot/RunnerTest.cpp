// ovreta-bot, the headless runner: a scripted demo order from standard input.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include "support/TestServer.h"

namespace ovreta::test {
namespace {

// Outcome of one bot run: the exit code, standard output cut into lines, and all of standard error
// kept whole for failure messages.
struct BotRun {
    int exitCode = -1;
    QList<QByteArray> lines;
    QByteArray err;
};

// Starts the binary named by the OVRETA_BOT_BINARY build macro, feeds it the whole input at once
// and waits up to 10 s to start and 60 s to end. A timeout only fails an expectation, so a result
// is still read and returned.
BotRun runBot(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral(OVRETA_BOT_BINARY), args);
    EXPECT_TRUE(p.waitForStarted(10000));
    p.write(input);
    // Closing standard input gives the bot end of input, which is what lets a scripted run finish
    // instead of waiting for more lines.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    BotRun r;
    r.exitCode = p.exitCode();
    // Output that ends in a newline splits into a trailing empty element, which is removed below.
    // So "a\nb\n" gives two lines, and empty output gives none.
    r.lines = p.readAllStandardOutput().split('\n');
    while (!r.lines.isEmpty() && r.lines.last().isEmpty()) r.lines.removeLast();
    r.err = p.readAllStandardError();
    return r;
}

TEST(Runner, JsonlWalksTheDemoToAConfirmedOrder) {
    TestServer server;
    server.addMerchant(1, "Cantina Demo", "admin", "senha123", /*demo*/ true);
    // Counted before the run, so the check below proves exactly one order was added.
    const auto before = server.query("SELECT COUNT(*) AS n FROM mt_order WHERE merchant_id = 1");
    const QStringList args = {"--url",
                              QString::fromStdString(server.url()),
                              "--merchant",
                              "1",
                              "--jsonl",
                              "--greeting-delay-ms",
                              "0",
                              "--chat",
                              "5511955550000@c.us"};
    // Eleven input lines, one per expected stage below, matched by index: "oi" opens the initial
    // menu, "F" leads to the name question, "João" is the name, and the last "1" leaves the chat
    // neutral.
    const BotRun r = runBot(args, "oi\n1\n1\n1\n2\nF\nJoão\n2\n3\nn\n1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), 11);
    const QStringList stages = {"menu_inicial",         "menu_categoria",  "menu_produto",
                                "quantidade",           "menu_pos_compra", "cadastra_nome_cliente",
                                "menu_tipo_retirada",   "menu_pagamento",  "menu_observacao",
                                "menu_confirma_pedido", "neutro"};
    for (int i = 0; i < r.lines.size(); ++i) {
        const QJsonObject o = QJsonDocument::fromJson(r.lines[i]).object();
        EXPECT_EQ(o.value("stage").toString(), stages[i]) << r.lines[i].toStdString();
        EXPECT_TRUE(o.value("sent").isArray());
    }
    EXPECT_TRUE(r.lines[0].startsWith("{\"in\":\"oi\",\"stage\":\"menu_inicial\",\"sent\":["));
    // Line breaks travel as the escape inside the JSON text, one output line per input line.
    EXPECT_TRUE(r.lines[1].contains("\\n*[1]* Lanches"));

    const auto after = server.query("SELECT COUNT(*) AS n FROM mt_order WHERE merchant_id = 1");
    EXPECT_EQ(std::stoi(*after[0].at("n")), std::stoi(*before[0].at("n")) + 1);
    const auto order = server.query(
        "SELECT o.tipo_saida, o.valor_total, d.client_name, d.phone FROM mt_order o JOIN "
        "mt_delivery_info d ON d.order_id = o.id WHERE o.merchant_id = 1 ORDER BY o.id DESC LIMIT 1");
    EXPECT_EQ(*order[0].at("tipo_saida"), "Retirada");
    EXPECT_EQ(*order[0].at("valor_total"), "45.80");
    EXPECT_EQ(*order[0].at("client_name"), "João");
    EXPECT_EQ(*order[0].at("phone"), "11955550000");

    // A second run on the same chat is a new conversation, never taken for repeated messages.
    const BotRun again = runBot(args, "oi\n");
    ASSERT_EQ(again.lines.size(), 1);
    EXPECT_TRUE(again.lines[0].contains("\"stage\":\"menu_inicial\""));
    // The greeting uses the name stored by the first run.
    EXPECT_TRUE(again.lines[0].contains("João, tudo bem?"));
}

// Merchant 77 is never added, so loading its context fails. The run exits with 2, gives the reason
// on standard error without the database password, and writes nothing to standard output.
TEST(Runner, ContextThatCannotBeLoadedExitsWith2) {
    TestServer server;
    const BotRun r = runBot({"--url", QString::fromStdString(server.url()), "--merchant", "77"}, "oi\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("cannot load the context of merchant 77")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QByteArray::fromStdString(server.password())));
    EXPECT_TRUE(r.lines.isEmpty());
}

}  // namespace
}  // namespace ovreta::test
