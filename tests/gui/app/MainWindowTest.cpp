// The main window after login: where the tiles, the logo and the status bar stand, the WhatsApp
// status and the simulator button.
#include "DeskHarness.h"
#include "TestServer.h"
#include "app/TilesLayout.h"
#include "bot/TWhatsappGateway.h"
#include "ui/Prompter.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ovreta;
using ovreta::test::Desk;
using ovreta::test::TestServer;

namespace {

// The gateway seen from the desk: only its signals and the connect call matter here.
class RecordingGateway : public TWhatsappGateway {
  public:
    // Counts calls to Connect, so the test can see whether the window's button reaches the
    // gateway.
    int connects = 0;
    // The remaining overrides do nothing; this test has no use for them.
    void Send(const QString&, const QString&) override {}
    void ReadMessages(const QString&) override {}
    bool Auth(bool) override { return false; }
    void FormQrCodeStart(bool) override {}
    bool FormQrCodeShowing() const override { return false; }
    void Connect() override { ++connects; }
};

// Each test gets a fresh desk already logged in as admin at merchant 1.
class MainWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<TestServer>();
        server->addMerchant(1, "Pizzaria Bella", "admin", "segredo");
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        Prompter::clearShown();
        desk = std::make_unique<Desk>(server->url());
        ASSERT_EQ(desk->login(QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("segredo")),
                  QString());
    }
    // showNormal() leaves any maximised state so the new size can take effect. processEvents()
    // lets the layout follow, and the width assertion stops the test early if the size was not
    // applied.
    void resizeTo(int width, int height) {
        TfrmPrincipal& w = desk->window();
        w.showNormal();
        w.resize(width, height);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.width(), width);
    }
    // The rectangles come in the order Tiles() lists them.
    QVector<QRect> tiles() {
        QVector<QRect> r;
        for (const TileInfo& t : Tiles()) r << desk->find<QToolButton>(t.objectName)->geometry();
        return r;
    }

    static std::unique_ptr<TestServer> server;
    std::unique_ptr<Desk> desk;
};
std::unique_ptr<TestServer> MainWindowTest::server;

// TileLefts starts at 20 and adds one pixel of gap per 8 pixels of width over 870, on top of a
// base gap of 1. At 877 the extra is (877-870)/8 = 0, so the second tile sits at 20+100+1 = 121.
// At 878 the extra is 1, so it sits at 122. The divisor stays 8 even with two tiles.
TEST_F(MainWindowTest, TilesSpreadWithTheWindowWidth) {
    // 870 pixels is below the working minimum, so that width is checked on the formula itself.
    const QVector<int> lefts870 = TileLefts(870, QVector<int>(8, 100));
    for (int i = 1; i < lefts870.size(); ++i) EXPECT_EQ(lefts870[i] - (lefts870[i - 1] + 100), 1) << i;
    EXPECT_EQ(TileLefts(877, {100, 100}), (QVector<int>{20, 121}));
    EXPECT_EQ(TileLefts(878, {100, 100}), (QVector<int>{20, 122}));

    // At 1200 wide the gap is (1200-870)/8+1 = 41+1 = 42 pixels between all eight tiles.
    resizeTo(1200, 700);
    const QVector<QRect> r = tiles();
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(r[0].left(), 20);
    for (int i = 1; i < r.size(); ++i) {
        EXPECT_EQ(r[i].left() - (r[i - 1].left() + r[i - 1].width()), (1200 - 870) / 8 + 1) << i;
        EXPECT_EQ(r[i].top(), r[0].top());
        EXPECT_EQ(r[i].width(), r[i].height()) << "square tiles";
    }

    // Narrower than the minimum is not possible after the login.
    desk->window().resize(870, 500);
    // Once logged in, a resize below the minimum is clamped to 900 x 600.
    EXPECT_EQ(desk->window().size(), QSize(900, 600));
}

// At 1000 x 700 the logo is centred. The status bar ends on the last pixel row, 699, and the
// version label sits 5 pixels in from the right edge and 5 pixels above the status bar.
// geometry().right() and bottom() are inclusive, hence the +1.
TEST_F(MainWindowTest, LogoVersionAndStatusBarStandWhereTheyBelong) {
    resizeTo(1000, 700);
    auto* logo = desk->find<QLabel>(QStringLiteral("imgLogo"));
    EXPECT_EQ(logo->x(), 1000 / 2 - logo->width() / 2);
    EXPECT_EQ(logo->y(), 700 / 2 - logo->height() / 2);
    auto* status = desk->find<QWidget>(QStringLiteral("pnStatus"));
    EXPECT_EQ(status->geometry().bottom(), 699);
    auto* versao = desk->find<QLabel>(QStringLiteral("lbVersao"));
    EXPECT_EQ(versao->geometry().right() + 1, 1000 - 5);
    EXPECT_EQ(versao->geometry().bottom() + 1, status->y() - 5);
    auto* estado = desk->find<QLabel>(QStringLiteral("lbStatusWhatsapp"));
    auto* rotulo = desk->find<QLabel>(QStringLiteral("lbWhatsapp"));
    EXPECT_EQ(estado->text(), QStringLiteral("Desconectado"));
    EXPECT_EQ(rotulo->text(), QStringLiteral("Whatsapp:"));
    EXPECT_EQ(estado->geometry().right() + 1, 1000 - 10);
    EXPECT_EQ(rotulo->geometry().right() + 1, estado->x() - 5);
    EXPECT_EQ(desk->find<QLabel>(QStringLiteral("lbUsuario"))->text(), QStringLiteral("Usuário:"));
    // The WhatsApp connect button is hidden.
    EXPECT_FALSE(desk->find<QPushButton>(QStringLiteral("btConectarWhatsapp"))->isVisible());
    // The file the address came from is told, the address itself (with its password) is not.
    EXPECT_EQ(versao->toolTip(), QStringLiteral("connection.dat: ") + desk->connectionPath());
}

// OnConnected sets both the flag and the label, OnIsConnected sets only the flag, and
// OnDisconnectedBrute clears both.
TEST_F(MainWindowTest, WhatsappStatusFollowsTheGateway) {
    RecordingGateway gateway;
    TfrmPrincipal& w = desk->window();
    w.setGateway(&gateway);
    auto* estado = desk->find<QLabel>(QStringLiteral("lbStatusWhatsapp"));
    EXPECT_FALSE(w.FWhatsappConectado());

    Q_EMIT gateway.OnConnected();
    EXPECT_TRUE(w.FWhatsappConectado());
    EXPECT_EQ(estado->text(), QStringLiteral("Conectado"));
    Q_EMIT gateway.OnIsConnected(false);
    EXPECT_FALSE(w.FWhatsappConectado());
    EXPECT_EQ(estado->text(), QStringLiteral("Conectado")) << "OnIsConnected leaves the label alone";
    Q_EMIT gateway.OnIsConnected(true);
    EXPECT_TRUE(w.FWhatsappConectado());
    Q_EMIT gateway.OnDisconnectedBrute();
    EXPECT_FALSE(w.FWhatsappConectado());
    EXPECT_EQ(estado->text(), QStringLiteral("Desconectado"));

    // click() works on the hidden button and reaches the gateway's Connect.
    desk->find<QPushButton>(QStringLiteral("btConectarWhatsapp"))->click();
    EXPECT_EQ(gateway.connects, 1);

    // Unwired: the old gateway no longer moves the label.
    w.setGateway(nullptr);
    // Once the gateway is unset, its signals no longer reach the flag and the button no longer
    // calls it.
    Q_EMIT gateway.OnConnected();
    EXPECT_FALSE(w.FWhatsappConectado());
    desk->find<QPushButton>(QStringLiteral("btConectarWhatsapp"))->click();
    EXPECT_EQ(gateway.connects, 1);
}

// The simulator button is enabled only while something is connected to simuladorRequested. After
// the disconnect the test polls, because the button may not turn disabled at once.
TEST_F(MainWindowTest, SimulatorButtonWorksOnlyWhenSomebodyListens) {
    auto* bt = desk->find<QPushButton>(QStringLiteral("btSimulador"));
    ASSERT_NE(bt, nullptr);
    EXPECT_TRUE(bt->isVisible());
    EXPECT_FALSE(bt->isEnabled());
    int asked = 0;
    auto c = QObject::connect(&desk->window(), &TfrmPrincipal::simuladorRequested, [&asked] { ++asked; });
    EXPECT_TRUE(bt->isEnabled());
    QTest::mouseClick(bt, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    QObject::disconnect(c);
    EXPECT_TRUE(QTest::qWaitFor([bt] { return !bt->isEnabled(); }, 5000));
}

// setContexto installs a new shared snapshot, emits contextoChanged once and updates the data
// module's rows too.
TEST_F(MainWindowTest, SettingsSaveReplacesTheContextSnapshot) {
    TfrmPrincipal& w = desk->window();
    const ContextSnapshot before = w.contexto();
    ASSERT_TRUE(before);
    QSignalSpy changed(&w, &TfrmPrincipal::contextoChanged);
    // The new context is a copy of the current snapshot with only the merchant name changed.
    auto next = std::make_shared<TContexto>(*before);
    next->mt_merchant.setField(QStringLiteral("name"), QStringLiteral("Pizzaria Nova"));
    w.setContexto(next);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(w.contexto()->merchant(QStringLiteral("name")), QStringLiteral("Pizzaria Nova"));
    EXPECT_EQ(desk->tabelas().mt_merchant.asString(QStringLiteral("name")), QStringLiteral("Pizzaria Nova"));
    // A reader holding the old snapshot still sees the old one, whole.
    EXPECT_EQ(before->merchant(QStringLiteral("name")), QStringLiteral("Pizzaria Bella"));
}

TEST_F(MainWindowTest, Screenshot) {
    // Not a check: a picture of the window for the developer, when asked for.
    const QString dir = qEnvironmentVariable("OVRETA_SCREENSHOT_DIR");
    // Without the variable the test is skipped, so normal runs save no files.
    if (dir.isEmpty()) GTEST_SKIP() << "set OVRETA_SCREENSHOT_DIR to save pictures";
    resizeTo(1280, 720);
    Q_EMIT desk->window().simuladorRequested();
    ASSERT_TRUE(desk->window().grab().save(QDir(dir).filePath(QStringLiteral("desk-main.png"))));
    // Each tile gets an empty action, giving the second picture its tiles in their "on" state.
    for (const TileInfo& t : Tiles()) desk->window().setTileAction(t.tile, [] {});
    ASSERT_TRUE(desk->window().grab().save(QDir(dir).filePath(QStringLiteral("desk-main-tiles-on.png"))));
    // A second desk left unlogged supplies the login, prompt and loading pictures.
    Desk login(server->url());
    QTest::keyClicks(login.edit(QStringLiteral("edtMerchant")), QStringLiteral("1"));
    QTest::keyClicks(login.edit(QStringLiteral("edtUsuario")), QStringLiteral("admin"));
    ASSERT_TRUE(login.window().grab().save(QDir(dir).filePath(QStringLiteral("desk-login.png"))));
    login.acesso().show();
    ASSERT_TRUE(login.acesso().grab().save(QDir(dir).filePath(QStringLiteral("desk-prompt.png"))));
    login.acesso().close();
    login.loading().showOver(&login.window());
    ASSERT_TRUE(login.loading().grab().save(QDir(dir).filePath(QStringLiteral("desk-loading.png"))));
    // finish() takes down the overlay shown over the login window for the last picture.
    login.loading().finish();
}

}  // namespace
