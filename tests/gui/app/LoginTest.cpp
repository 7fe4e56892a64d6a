// The login against a real server: what a successful login leaves behind, what each refusal says,
// and that nothing is left half logged in.
#include "DeskHarness.h"
#include "TestServer.h"
#include "ui/Prompter.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ovreta;
using ovreta::test::Desk;
using ovreta::test::TestServer;

namespace {

// The exact texts the prompt must show for a refused login and for a connection failure.
const QString kErroConexao = QStringLiteral("Ocorreu um erro de conexão");
const QString kInvalidos = QStringLiteral("Dados de acesso inválidos");

// One server per suite, shared by all its tests. Merchants 1 and 2 share credentials, and
// merchants 3 to 5 each lack one row the login needs.
class LoginTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<TestServer>();
        server->addMerchant(1, "Pizzaria Bella", "admin", "segredo");
        // Same user and password at another establishment.
        server->addMerchant(2, "Lanchonete Dois", "admin", "segredo");
        // Patterns: only "axb" exists; "a_b" and "a%" must not find it.
        server->exec(
            "INSERT INTO mt_operator (name, user, password, level, merchant_id) "
            "VALUES ('Operador X', 'axb', MD5('pw'), 'Operador', 1)");
        // An establishment without its settings row cannot log in.
        server->addMerchant(3, "Sem Ajustes", "admin", "segredo");
        // addMerchant created this settings row; deleting it afterwards leaves the merchant
        // without one.
        server->exec("DELETE FROM mt_settings WHERE merchant_id = 3");
        // Nor one without its establishment row; one without bot texts is a broken context.
        server->addMerchant(4, "Sem Cadastro", "admin", "segredo");
        server->exec("DELETE FROM mt_merchant WHERE id = 4");
        server->addMerchant(5, "Sem Textos", "admin", "segredo");
        server->exec("DELETE FROM mt_bot_message_default WHERE merchant_id = 5");
    }
    // Prompter's record is cleared before each test, so counts and last texts only cover that
    // test.
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { Prompter::clearShown(); }

    static std::unique_ptr<TestServer> server;
};
std::unique_ptr<TestServer> LoginTest::server;

// "<null>" stands for both a missing row and a NULL version, so a failed comparison still prints a
// readable value.
std::string versionStored(TestServer& s, int merchant) {
    auto rows = s.query("SELECT version FROM mt_settings WHERE merchant_id = " + std::to_string(merchant));
    return rows.empty() || !rows[0]["version"] ? std::string("<null>") : *rows[0]["version"];
}

TEST_F(LoginTest, SuccessfulLoginShowsTilesUserAndVersionAndStoresTheVersion) {
    // Both merchants start from an old version, so the test can see that only the merchant who
    // logged in gets the new one.
    server->exec("UPDATE mt_settings SET version = 'velha' WHERE merchant_id IN (1, 2)");
    Desk desk(server->url(), QStringLiteral("2.0.0"));
    // Before login the window has its fixed login size and no merchant.
    EXPECT_EQ(desk.window().size(), QSize(380, 340));
    EXPECT_EQ(desk.window().FMerchantID(), 0);

    // The last prompt text is printed with the failure to show why the login was refused.
    ASSERT_EQ(desk.login("1", "admin", "segredo"), QString()) << Prompter::lastText().toStdString();
    EXPECT_TRUE(Prompter::shown().isEmpty()) << Prompter::lastText().toStdString();
    EXPECT_TRUE(desk.loggedIn());
    for (const char* tile : {"btClientes", "btBairros", "btCategorias", "btProdutos", "btPedidos",
                             "btPagamentos", "btAjustes", "btRelatorios"}) {
        auto* t = desk.find<QToolButton>(QString::fromLatin1(tile));
        ASSERT_NE(t, nullptr) << tile;
        EXPECT_TRUE(t->isVisible()) << tile;
    }
    EXPECT_EQ(desk.find<QLabel>(QStringLiteral("lbUser"))->text(), QStringLiteral("Administrador"));
    EXPECT_EQ(desk.find<QLabel>(QStringLiteral("lbVersao"))->text(), QStringLiteral("Versão 2.0.0"));
    EXPECT_EQ(versionStored(*server, 1), "2.0.0");
    EXPECT_EQ(versionStored(*server, 2), "velha") << "only merchant 1 logged in";

    // The logged-in context.
    TfrmPrincipal& w = desk.window();
    EXPECT_EQ(w.FMerchantID(), 1);
    ASSERT_TRUE(w.contexto());
    EXPECT_EQ(w.contexto()->merchant(QStringLiteral("name")), QStringLiteral("Pizzaria Bella"));
    EXPECT_FALSE(w.contexto()->texts.FMsgMenuInicial.isEmpty());
    // The divider text is 30 '=' characters.
    EXPECT_EQ(w.contexto()->texts.FMsgDivisor, QString(30, QLatin1Char('=')));
    EXPECT_EQ(desk.tabelas().mt_settings.rowCount(), 1);
    EXPECT_EQ(desk.tabelas().mt_merchant.asInt(QStringLiteral("id")), 1);
    // All operators of the merchant, the current row on the one who logged in.
    EXPECT_EQ(desk.tabelas().mt_operator.rowCount(), 2);
    EXPECT_EQ(desk.tabelas().mt_operator.asString(QStringLiteral("user")), QStringLiteral("admin"));
    // The current row of mt_operator is the operator who logged in.
    EXPECT_EQ(desk.tabelas().mt_operator.asInt(QStringLiteral("id")), w.FOperadorLogado());

    // Working state: resizable, at least 900 x 600.
    EXPECT_EQ(w.minimumSize(), QSize(900, 600));
    // A maximum width above 900 shows the window is no longer fixed at its login size.
    EXPECT_GT(w.maximumWidth(), 900);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(desk.loading().isVisible());
}

// Each refusal must leave the desk exactly as before the attempt. That means one prompt titled
// "Atenção!", the login panel, no merchant, no context, an enabled window and the login size.
TEST_F(LoginTest, WrongCredentialsAndConnectionFailuresKeepTheLoginPanel) {
    struct Case {
        const char* what;
        const char* merchant;
        const char* user;
        const char* password;
        QString message;
    };
    // Missing or wrong data is reported as invalid credentials. A merchant without bot texts, a
    // merchant code that is not a number and an empty code are reported as connection errors
    // instead. User matching is exact: case, a trailing blank, the characters _ and %, and a quote
    // all get no special treatment.
    const Case cases[] = {
        {"wrong password", "1", "admin", "Segredo", kInvalidos},
        {"user in other letter case", "1", "Admin", "segredo", kInvalidos},
        {"user with trailing blank", "1", "admin ", "segredo", kInvalidos},
        {"_ is no wildcard", "1", "a_b", "pw", kInvalidos},
        {"% is no wildcard", "1", "a%", "pw", kInvalidos},
        {"user of another merchant's code", "2", "axb", "pw", kInvalidos},
        {"merchant that does not exist", "99", "admin", "segredo", kInvalidos},
        {"merchant without settings row", "3", "admin", "segredo", kInvalidos},
        {"merchant without establishment row", "4", "admin", "segredo", kInvalidos},
        {"merchant without bot texts", "5", "admin", "segredo", kErroConexao},
        {"merchant code not a number", "abc", "admin", "segredo", kErroConexao},
        {"merchant code empty", "", "admin", "segredo", kErroConexao},
        {"quote in the user name", "1", "x' OR '1'='1", "segredo", kInvalidos},
    };
    // A single desk runs every case, so each failure is also shown to leave nothing behind that
    // would spoil the next attempt.
    Desk desk(server->url());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prompter::clearShown();
        const QString reply = desk.login(QString::fromUtf8(c.merchant), QString::fromUtf8(c.user),
                                         QString::fromUtf8(c.password));
        EXPECT_FALSE(reply.isEmpty());
        // Exactly one prompt appears per failed attempt, never zero and never two.
        ASSERT_EQ(Prompter::shown().size(), 1);
        EXPECT_EQ(Prompter::lastText(), c.message);
        EXPECT_EQ(Prompter::shown().last().title, QStringLiteral("Atenção!"));
        EXPECT_FALSE(desk.loggedIn());
        EXPECT_EQ(desk.window().FMerchantID(), 0);
        EXPECT_FALSE(desk.window().contexto());
        EXPECT_TRUE(desk.window().isEnabled());
        EXPECT_EQ(desk.window().size(), QSize(380, 340));
    }
    // The exact operator name still logs in, at its own merchant only.
    Prompter::clearShown();
    // After all the refusals, "axb" logs in at merchant 1 and the user label shows that operator's
    // name.
    EXPECT_EQ(desk.login("1", "axb", "pw"), QString());
    EXPECT_EQ(desk.find<QLabel>(QStringLiteral("lbUser"))->text(), QStringLiteral("Operador X"));
}

// A fresh desk for each merchant, so nothing from the first login carries over into the second.
TEST_F(LoginTest, SameUserAndPasswordLogIntoEachMerchantOnly) {
    for (int merchant : {1, 2}) {
        SCOPED_TRACE(merchant);
        Desk desk(server->url());
        ASSERT_EQ(desk.login(QString::number(merchant), "admin", "segredo"), QString());
        EXPECT_EQ(desk.window().FMerchantID(), merchant);
        EXPECT_EQ(desk.tabelas().mt_merchant.asInt(QStringLiteral("id")), merchant);
        // Every operator row loaded into mt_operator is checked against the server to belong to
        // the merchant who logged in.
        for (int row = 0; row < desk.tabelas().mt_operator.rowCount(); ++row) {
            const qint64 id = desk.tabelas().mt_operator.value(row, QStringLiteral("id")).toLongLong();
            auto owner =
                server->query("SELECT merchant_id FROM mt_operator WHERE id = " + std::to_string(id));
            ASSERT_EQ(owner.size(), 1u);
            EXPECT_EQ(owner[0]["merchant_id"].value_or(""), std::to_string(merchant));
        }
        EXPECT_EQ(desk.window().contexto()->merchant(QStringLiteral("name")),
                  merchant == 1 ? QStringLiteral("Pizzaria Bella") : QStringLiteral("Lanchonete Dois"));
    }
}

TEST_F(LoginTest, SecondAttemptAfterAFailureWorks) {
    Desk desk(server->url());
    // A wrong password completes with the reply "sql_vazio".
    EXPECT_EQ(desk.login("1", "admin", "errada"), QStringLiteral("sql_vazio"));
    EXPECT_EQ(Prompter::lastText(), kInvalidos);
    // Boxes stay as typed; only the password is corrected.
    EXPECT_EQ(desk.edit(QStringLiteral("edtUsuario"))->text(), QStringLiteral("admin"));
    EXPECT_EQ(desk.login("1", "admin", "segredo"), QString());
    EXPECT_TRUE(desk.loggedIn());
    EXPECT_EQ(desk.window().FMerchantID(), 1);
}

TEST_F(LoginTest, EnterMovesThroughTheBoxesAndLogsIn) {
    Desk desk(server->url());
    QWidget& w = desk.window();
    w.activateWindow();
    // Key presses only reach the boxes once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit* merchant = desk.edit(QStringLiteral("edtMerchant"));
    QLineEdit* user = desk.edit(QStringLiteral("edtUsuario"));
    QLineEdit* password = desk.edit(QStringLiteral("edtSenha"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(merchant->placeholderText(), QStringLiteral("Código do estabelecimento"));

    merchant->setFocus();
    QTest::keyClicks(merchant, QStringLiteral("1"));
    QTest::keyClick(merchant, Qt::Key_Return);
    EXPECT_TRUE(user->hasFocus());
    EXPECT_EQ(merchant->text(), QStringLiteral("1"));
    QTest::keyClicks(user, QStringLiteral("admin"));
    // Key_Enter is the keypad key; Key_Return moves focus the same way.
    QTest::keyClick(user, Qt::Key_Enter);  // the keypad's Enter too
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClicks(password, QStringLiteral("segredo"));

    QSignalSpy done(&desk.window(), &TfrmPrincipal::loginConcluido);
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(done.first().at(0).toString(), QString());
    // One Enter on the password box starts exactly one login.
    EXPECT_EQ(done.size(), 1) << "one Enter, one login";
    EXPECT_TRUE(desk.loggedIn());
}

TEST_F(LoginTest, UnreachableServerIsAConnectionError) {
    Desk desk(server->url());
    // The server is started again right after the attempt, so the retry below, and the rest of the
    // suite, find it running.
    server->stopServer();
    const QString reply = desk.login("1", "admin", "segredo");
    server->startServer();
    EXPECT_EQ(reply, QStringLiteral("sql_erro"));
    EXPECT_EQ(Prompter::lastText(), kErroConexao);
    EXPECT_FALSE(desk.loggedIn());
    EXPECT_EQ(desk.window().FMerchantID(), 0);
    // The same window logs in once the server is back.
    EXPECT_EQ(desk.login("1", "admin", "segredo"), QString());
}

TEST_F(LoginTest, MissingConnectionFileIsReportedAndTheLoginFails) {
    // Without connection.dat the prompt is shown while the desk is being built, the server URL
    // stays empty, and a login then fails as a connection error.
    Desk desk(std::nullopt);
    ASSERT_EQ(Prompter::shown().size(), 1);
    EXPECT_TRUE(Prompter::lastText().contains(QStringLiteral("connection.dat")))
        << Prompter::lastText().toStdString();
    EXPECT_TRUE(desk.tabelas().FURLServidor().isEmpty());
    Prompter::clearShown();
    EXPECT_EQ(desk.login("1", "admin", "segredo"), QStringLiteral("sql_erro"));
    EXPECT_EQ(Prompter::lastText(), kErroConexao);
}

TEST_F(LoginTest, EndpointCredentialsComeFromTheUrl) {
    // Without the user part the endpoint refuses: the URL's credentials are what lets the desk in.
    Desk desk(server->urlNoAuth());
    // Logging in through the URL without its user part gives the connection-error reply, not an
    // invalid-credentials one.
    EXPECT_EQ(desk.login("1", "admin", "segredo"), QStringLiteral("sql_erro"));
    EXPECT_EQ(Prompter::lastText(), kErroConexao);
}

}  // namespace
