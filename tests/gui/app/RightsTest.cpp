// Rights at the tiles and the access prompt, with operators loaded by a real login.
#include "DeskHarness.h"
#include "TestServer.h"
#include "app/TRights.h"
#include "ui/Prompter.h"
#include "ui/TBackgroundTask.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ovreta;
using ovreta::test::Desk;
using ovreta::test::TestServer;

namespace {

// One server serves the whole suite. Merchant 1 holds the admin and three operators, and merchant
// 2 exists only so its admin's password can be tried here.
class RightsTest : public ::testing::Test {
  protected:
    // Runs once before the suite. Every test logs into these same rows, so tests must not change
    // them.
    static void SetUpTestSuite() {
        server = std::make_unique<TestServer>();
        // The admin's password "segredo" is the one the prompt later accepts.
        server->addMerchant(1, "Pizzaria Bella", "admin", "segredo");
        // An administrator holding no right at all.
        server->exec(
            "INSERT INTO mt_operator (name, user, password, level, merchant_id) "
            "VALUES ('Chefe', 'chefe', MD5('chefe1'), 'Administrador', 1)");
        // An administrator whose digest was stored in capitals.
        server->exec(
            "INSERT INTO mt_operator (name, user, password, level, merchant_id) "
            "VALUES ('Gerente', 'gerente', UPPER(MD5('Gerente9')), 'Administrador', 1)");
        // An operator: products refused, customers empty, categories granted, districts null.
        server->exec(
            "INSERT INTO mt_operator (name, user, password, level, product_view, client_view, "
            "category_view, district_view, merchant_id) "
            "VALUES ('João', 'joao', MD5('joao1'), 'Operador', 'n', '', 's', NULL, 1)");
        // An administrator of another establishment: his password opens nothing here.
        server->addMerchant(2, "Outra", "outro", "outra1");
    }
    static void TearDownTestSuite() { server.reset(); }
    // Clearing the recorded messages means each test's checks on `shown()` see only its own
    // messages.
    void SetUp() override { Prompter::clearShown(); }

    // Builds a fresh Desk and logs into establishment "1". An empty reply means success; otherwise
    // the failure prints the last prompter text. The desk is returned either way.
    static std::unique_ptr<Desk> loggedInAs(const QString& user, const QString& password) {
        auto desk = std::make_unique<Desk>(server->url());
        const QString reply = desk->login(QStringLiteral("1"), user, password);
        EXPECT_EQ(reply, QString()) << Prompter::lastText().toStdString();
        return desk;
    }
    // Asks for a right; true when the caller went on at once (no prompt).
    static bool wentOnAtOnce(Desk& desk, const QString& right, int& proceeded) {
        // The callback holds `proceeded` by reference and may run later, when the prompt is
        // confirmed, so the counter must outlive the prompt.
        desk.acesso().CheckRight(right, &desk.window(), [&proceeded] { ++proceeded; });
        // True only if the prompt stayed hidden and the callback already ran inside `CheckRight`.
        return !desk.acesso().isVisible() && proceeded > 0;
    }
    static QLineEdit* promptPassword(Desk& desk) {
        // Null if the prompt has no child named `edtSenha`.
        return desk.acesso().findChild<QLineEdit*>(QStringLiteral("edtSenha"));
    }

    static std::unique_ptr<TestServer> server;
};
std::unique_ptr<TestServer> RightsTest::server;

// Each case logs in on a new Desk, so the rights loaded at one login cannot leak into the next
// case.
TEST_F(RightsTest, WhoGoesOnWithoutThePrompt) {
    struct Case {
        const char* user;
        const char* password;
        const char* right;
        bool atOnce;
    };
    // For example, joao with product_view reads 'n': the prompt shows, `FValido` stays false and
    // the callback does not run.
    const Case cases[] = {
        {"chefe", "chefe1", "product_view", true},  // administrators are never prompted
        {"chefe", "chefe1", "admin", true},
        {"chefe", "chefe1", "report_sale", true},
        {"joao", "joao1", "client_view", true},    // empty column grants
        {"joao", "joao1", "category_view", true},  // "s" grants
        {"joao", "joao1", "district_view", true},  // null grants
        {"joao", "joao1", "product_view", false},  // only "n" refuses
        {"joao", "joao1", "admin", false},
        {"joao", "joao1", "payment_view", false},  // the table's default is "n"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.right);
        auto desk = loggedInAs(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        int proceeded = 0;
        EXPECT_EQ(wentOnAtOnce(*desk, QString::fromUtf8(c.right), proceeded), c.atOnce);
        // `FValido` is true exactly when the right was granted without the prompt.
        EXPECT_EQ(desk->acesso().FValido, c.atOnce);
        if (!c.atOnce) {
            EXPECT_EQ(proceeded, 0);
            EXPECT_TRUE(desk->acesso().isVisible());
            // The prompt is closed before this desk is destroyed.
            desk->acesso().close();
        }
        // A refusal opens the prompt but shows no message box.
        EXPECT_TRUE(Prompter::shown().isEmpty());
    }
}

TEST_F(RightsTest, OwnPasswordIsRefusedAdministratorPasswordLetsThroughAndTheOperatorStays) {
    auto desk = loggedInAs(QStringLiteral("joao"), QStringLiteral("joao1"));
    TfrmPermissaoAcesso& prompt = desk->acesso();
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Permissão"));
    // Kept to check that an administrator's confirmation does not replace the logged-in operator.
    const qint64 joao = desk->window().FOperadorLogado();
    int proceeded = 0;
    ASSERT_FALSE(wentOnAtOnce(*desk, QStringLiteral("product_view"), proceeded));
    ASSERT_TRUE(prompt.isVisible());
    QLineEdit* senha = promptPassword(*desk);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);

    struct Try {
        const char* what;
        const char* typed;
    };
    // Each wrong password is refused with the same message and the prompt stays open for another
    // try. Case matters for the password itself: "SEGREDO" fails.
    for (const Try& t : {Try{"his own password", "joao1"}, Try{"another establishment's admin", "outra1"},
                         Try{"admin password in other case", "SEGREDO"}, Try{"empty", ""}}) {
        SCOPED_TRACE(t.what);
        // Cleared so the size check counts only this try's message.
        Prompter::clearShown();
        senha->clear();
        QTest::keyClicks(senha, QString::fromUtf8(t.typed));
        QTest::keyClick(senha, Qt::Key_Return);
        ASSERT_EQ(Prompter::shown().size(), 1);
        EXPECT_EQ(Prompter::lastText(), QStringLiteral("Senha inválida!"));
        EXPECT_TRUE(prompt.isVisible()) << "another try";
        EXPECT_EQ(proceeded, 0);
    }

    Prompter::clearShown();
    senha->clear();
    QTest::keyClicks(senha, QStringLiteral("segredo"));
    // F9 confirms the prompt just as Return does.
    QTest::keyClick(&prompt, Qt::Key_F9);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(proceeded, 1);
    EXPECT_TRUE(prompt.FValido);
    EXPECT_TRUE(Prompter::shown().isEmpty());
    // The current operator row is still joao's after the administrator's password was accepted.
    EXPECT_EQ(desk->tabelas().mt_operator.asInt(QStringLiteral("id")), joao);
    EXPECT_EQ(desk->find<QLabel>(QStringLiteral("lbUser"))->text(), QStringLiteral("João"));

    // Each check starts afresh: the box is empty again; an administrator whose digest is stored
    // in capitals is accepted through the button.
    ASSERT_FALSE(wentOnAtOnce(*desk, QStringLiteral("admin"), proceeded));
    // A new check empties the box and resets `FValido` before asking again.
    EXPECT_TRUE(senha->text().isEmpty());
    EXPECT_FALSE(prompt.FValido);
    // Gerente's digest is stored in capitals, yet the password is accepted, so the digest
    // comparison does not depend on its case.
    QTest::keyClicks(senha, QStringLiteral("Gerente9"));
    QTest::mouseClick(prompt.findChild<QPushButton*>(QStringLiteral("btConfirmar")), Qt::LeftButton);
    // The count goes to 2: this check's callback runs on top of the first one.
    EXPECT_EQ(proceeded, 2);
    EXPECT_EQ(desk->tabelas().mt_operator.asInt(QStringLiteral("id")), joao);
}

TEST_F(RightsTest, ClosingThePromptRefusesSilently) {
    auto desk = loggedInAs(QStringLiteral("joao"), QStringLiteral("joao1"));
    int proceeded = 0;
    ASSERT_FALSE(wentOnAtOnce(*desk, QStringLiteral("product_view"), proceeded));
    QTest::keyClicks(promptPassword(*desk), QStringLiteral("segredo"));  // typed, never confirmed
    // `close()` returns true when the window accepts the close.
    EXPECT_TRUE(desk->acesso().close());
    EXPECT_FALSE(desk->acesso().isVisible());
    EXPECT_FALSE(desk->acesso().FValido);
    EXPECT_EQ(proceeded, 0);
    EXPECT_TRUE(Prompter::shown().isEmpty());
    // Escape is the same as closing.
    ASSERT_FALSE(wentOnAtOnce(*desk, QStringLiteral("product_view"), proceeded));
    // The prompt is open again from the check just above.
    QTest::keyClick(&desk->acesso(), Qt::Key_Escape);
    EXPECT_FALSE(desk->acesso().isVisible());
    EXPECT_EQ(proceeded, 0);
}

// A tile is disabled until it gets an action. The guarded Produtos tile asks for its right before
// running.
TEST_F(RightsTest, TilesAskTheirRightFirst) {
    auto desk = loggedInAs(QStringLiteral("joao"), QStringLiteral("joao1"));
    TfrmPrincipal& w = desk->window();
    auto* produtos = desk->find<QToolButton>(QStringLiteral("btProdutos"));
    // No screen behind any tile yet.
    for (const TileInfo& t : Tiles()) {
        // Before any `setTileAction`, every tile is disabled and shows the "coming soon" tooltip.
        auto* tile = desk->find<QToolButton>(t.objectName);
        EXPECT_FALSE(tile->isEnabled()) << t.objectName.toStdString();
        EXPECT_EQ(tile->toolTip(), QStringLiteral("Disponível em breve"));
    }

    int opened = 0;
    int pedidos = 0;
    // Giving a tile an action enables it and clears its tooltip, as the checks below show.
    w.setTileAction(Tile::Produtos, [&opened] { ++opened; });
    w.setTileAction(Tile::Pedidos, [&pedidos] { ++pedidos; });
    EXPECT_TRUE(produtos->isEnabled());
    EXPECT_TRUE(produtos->toolTip().isEmpty());

    // Refused at the tile: nothing runs, the window stays enabled and no overlay shows.
    QTest::mouseClick(produtos, Qt::LeftButton);
    // joao lacks product_view, so clicking the tile opens the prompt.
    ASSERT_TRUE(desk->acesso().isVisible());
    desk->acesso().close();
    EXPECT_EQ(opened, 0);
    // A refusal leaves the window enabled, the loading overlay hidden and the background task
    // idle.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(desk->loading().isVisible());
    EXPECT_FALSE(w.tarefa().isRunning());

    // Let through by an administrator.
    QTest::mouseClick(produtos, Qt::LeftButton);
    // chefe is an administrator of merchant 1, so his password lets the action through.
    QTest::keyClicks(promptPassword(*desk), QStringLiteral("chefe1"));
    QTest::keyClick(promptPassword(*desk), Qt::Key_Return);
    EXPECT_EQ(opened, 1);

    // The orders tile is not guarded.
    QTest::mouseClick(desk->find<QToolButton>(QStringLiteral("btPedidos")), Qt::LeftButton);
    // The Pedidos action runs at once and no prompt opens.
    EXPECT_EQ(pedidos, 1);
    EXPECT_FALSE(desk->acesso().isVisible());
}

TEST_F(RightsTest, NobodyLoggedInIsNeverLetThroughAlone) {
    // Without a login nobody holds any right, so the check must prompt.
    Desk desk(server->url());
    int proceeded = 0;
    desk.acesso().CheckRight(QStringLiteral("product_view"), &desk.window(), [&proceeded] { ++proceeded; });
    EXPECT_EQ(proceeded, 0);
    EXPECT_TRUE(desk.acesso().isVisible());
    desk.acesso().close();
}

}  // namespace
