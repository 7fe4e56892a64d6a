// The simulator window's wiring: phone and message in, the real bot's answers shown.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include "bot/TSimulatedGateway.h"
#include "data/TContexto.h"
#include "data/TTabelas.h"
#include "simulator/TfrmSimuladorWhatsapp.h"
#include "support/TestServer.h"

using namespace ovreta;

TEST(SimuladorWhatsapp, ShowsTextsAsWhatsappDoes) {
    // Text between single asterisks becomes bold, and both a written "\n" and a real newline
    // become `<br>`. Markup typed in the text is escaped.
    EXPECT_EQ(WhatsappHtml("*Meu carrinho* 🛒\\n\\n*[1]* X <b>\n2 x 1,00"),
              QStringLiteral("<b>Meu carrinho</b> 🛒<br><br><b>[1]</b> X &lt;b&gt;<br>2 x 1,00"));
    // Asterisks set apart by spaces are left as they are.
    EXPECT_EQ(WhatsappHtml("5 * 3 = 15"), QStringLiteral("5 * 3 = 15"));
}

// Drives the simulator window end to end against a server seeded as a demo establishment.
TEST(SimuladorWhatsapp, ConversationWithTheRealBot) {
    test::TestServer server;
    server.addMerchant(1, "Cantina Sim", "admin", "senha123", /*demo*/ true);
    TTabelas db(QString::fromStdString(server.url()));
    auto ctx = std::make_shared<TContexto>();
    // An empty string from `LoadMerchantContext` means the context loaded.
    ASSERT_EQ(LoadMerchantContext(db, 1, *ctx).toStdString(), "");

    TfrmSimuladorWhatsapp w(QString::fromStdString(server.url()), ctx);
    w.setGreetingDelayMs(0);
    w.show();
    auto* telefone = w.findChild<QLineEdit*>("edtTelefone");
    auto* mensagem = w.findChild<QLineEdit*>("edtMensagem");
    auto* enviar = w.findChild<QPushButton*>("btEnviar");
    auto* conversa = w.findChild<QTextBrowser*>("mmConversa");
    auto* erro = w.findChild<QLabel*>("lbErro");
    auto* aviso = w.findChild<QLabel*>("lbAviso");
    ASSERT_TRUE(telefone && mensagem && enviar && conversa && erro && aviso);
    // The notice warns that orders placed here are real.
    EXPECT_TRUE(aviso->text().contains("pedidos reais"));

    telefone->clear();
    QTest::keyClicks(telefone, "1234");
    QTest::keyClicks(mensagem, "oi");
    QTest::mouseClick(enviar, Qt::LeftButton);
    // A four-digit phone is rejected before anything reaches the gateway.
    EXPECT_EQ(erro->text().toStdString(), "Informe o TELEFONE!");
    EXPECT_EQ(w.gateway()->sentCount(), 0);

    telefone->clear();
    QTest::keyClicks(telefone, "(11) 97777-1234");
    QTest::mouseClick(enviar, Qt::LeftButton);
    EXPECT_TRUE(erro->text().isEmpty());
    EXPECT_TRUE(mensagem->text().isEmpty());
    // Waits for at least the greeting and the initial menu.
    QTRY_VERIFY_WITH_TIMEOUT(w.gateway()->sentCount() >= 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(conversa->toPlainText().contains("Fazer um pedido"), 5000);
    EXPECT_TRUE(conversa->toPlainText().contains("Cantina Sim"));
    // The name shows in bold, without the asterisks around it.
    EXPECT_FALSE(conversa->toPlainText().contains("*Cantina Sim*"));  // shown bold, not with asterisks
    EXPECT_TRUE(conversa->toHtml().contains("font-weight"));

    // Option 1 from the initial menu leads to the categories, and the stored stage becomes
    // menu_categoria.
    QTest::keyClicks(mensagem, "1");
    QTest::keyClick(mensagem, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(conversa->toPlainText().contains("Lanches"), 15000);
    const auto rows = server.query(
        "SELECT stage FROM mt_bot_interaction WHERE merchant_id = 1 AND number_whatsapp = "
        "'5511977771234@c.us'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*rows[0].at("stage"), "menu_categoria");
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
