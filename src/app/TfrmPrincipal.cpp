/*
 * Builds the main window as two panels over the same rectangle: the login panel, shown first, and
 * the main panel with the tiles, logo and status bar. On the first show it reads the connection
 * file to set the server URL. ENTRAR runs ExecutaLogin through the background task, and
 * concluiLogin then swaps the loaded tables into TTabelas, switches to the maximised main mode and
 * emits contextoChanged. Tiles stay disabled until setTileAction gives them an action, and a click
 * passes through the access prompt's right check before that action runs. The status bar follows
 * the gateway's connection signals.
 */
#include "app/TfrmPrincipal.h"

#include "app/ConnectionFile.h"
#include "app/Pictures.h"
#include "app/TfrmPermissaoAcesso.h"
#include "bot/TWhatsappGateway.h"
#include "data/SqlReply.h"
#include "ui/EnterKey.h"
#include "ui/Prompter.h"
#include "ui/TBackgroundTask.h"
#include "ui/TfrmLoading.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>

namespace ovreta {

namespace {

// Fixed size of the login state, also used to centre the window and to size the background
// picture.
constexpr int kLoginWidth = 380;
constexpr int kLoginHeight = 340;
// With kTopoHeight this sets where the tiles sit vertically: (132 - 100) / 2 = 16 px from the top
// of the bar.
constexpr int kTileSize = 100;
constexpr int kTopoHeight = 132;
constexpr int kStatusHeight = 28;
const QSize kLogoSize(360, 140);

const char* const kTileStyle =
    "QToolButton { background: #ffffff; border: 1px solid #dde3ea; border-radius: 10px;"
    " color: #1f2933; font-size: 12px; padding-top: 6px; }"
    "QToolButton:hover { background: #fff4ec; border-color: #e8590c; }"
    "QToolButton:pressed { background: #ffe8d6; }"
    "QToolButton:disabled { background: #f1f3f5; border-color: #e4e8ec; color: #9aa5b1; }";

const char* const kLoginEditStyle =
    "QLineEdit { background: #ffffff; border: 1px solid #cfd8e3; border-radius: 6px; padding-left: 10px;"
    " color: #1f2933; font-size: 13px; }"
    "QLineEdit:focus { border: 2px solid #e8590c; padding-left: 9px; }";

const char* const kEntrarStyle =
    "QPushButton { background: #e8590c; color: #ffffff; border: none; border-radius: 6px;"
    " font-size: 14px; font-weight: bold; letter-spacing: 1px; }"
    "QPushButton:hover { background: #f76707; }"
    "QPushButton:pressed { background: #d9480f; }";

QLineEdit* loginEdit(QWidget* parent, const QString& name, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    e->setStyleSheet(QString::fromLatin1(kLoginEditStyle));
    return e;
}

// adjustSize sizes the label to its text, because posicionaStatus places each label by the width
// of its neighbour.
QLabel* statusLabel(QWidget* parent, const QString& name, const QString& text, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    l->adjustSize();
    return l;
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(TTabelas& db, TfrmLoading& loading, TfrmPermissaoAcesso& acesso,
                             QStringList connectionFiles, QString version, QWidget* parent)
    : QWidget(parent),
      m_db(db),
      m_loading(loading),
      m_acesso(acesso),
      m_tarefa(new TBackgroundTask(this, &loading)),
      m_connectionFiles(std::move(connectionFiles)),
      m_version(std::move(version)) {
    setObjectName(QStringLiteral("TfrmPrincipal"));
    setWindowTitle(QStringLiteral("Ovreta"));
    setWindowIcon(SvgIcon(QStringLiteral(":/app/icons/logo_mark.svg"), QSize(64, 64)));
    // Login state: small and fixed, only the system menu and the minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kLoginWidth, kLoginHeight);
    // Centres the login window on the available area. For example, with 1920x1040 at (0,0): x =
    // (1920 - 380) / 2 = 770 and y = (1040 - 340) / 2 = 350.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        move(a.x() + (a.width() - kLoginWidth) / 2, a.y() + (a.height() - kLoginHeight) / 2);
    }

    // Both panels are built up front; the main panel stays hidden until a login succeeds.
    criaLogin();
    criaPrincipal();
    pnPrincipal->hide();
    pnLogin->show();
    posicionaLogin();
}

TfrmPrincipal::~TfrmPrincipal() = default;

void TfrmPrincipal::criaLogin() {
    pnLogin = new QWidget(this);
    pnLogin->setObjectName(QStringLiteral("pnLogin"));

    imgFundoLogin = new QLabel(pnLogin);
    imgFundoLogin->setObjectName(QStringLiteral("imgFundoLogin"));
    imgFundoLogin->setPixmap(SvgPixmap(QStringLiteral(":/app/icons/login_fundo.svg"),
                                       QSize(kLoginWidth, kLoginHeight), devicePixelRatioF()));

    imgLoginLogo = new QLabel(pnLogin);
    imgLoginLogo->setObjectName(QStringLiteral("imgLoginLogo"));
    imgLoginLogo->setPixmap(
        SvgPixmap(QStringLiteral(":/app/icons/logo_claro.svg"), QSize(220, 64), devicePixelRatioF()));

    edtMerchant =
        loginEdit(pnLogin, QStringLiteral("edtMerchant"), QStringLiteral("Código do estabelecimento"));
    edtUsuario = loginEdit(pnLogin, QStringLiteral("edtUsuario"), QStringLiteral("Usuário"));
    edtSenha = loginEdit(pnLogin, QStringLiteral("edtSenha"), QStringLiteral("Senha"));
    edtSenha->setEchoMode(QLineEdit::Password);

    btEntrar = new QPushButton(QStringLiteral("ENTRAR"), pnLogin);
    btEntrar->setObjectName(QStringLiteral("btEntrar"));
    btEntrar->setCursor(Qt::PointingHandCursor);
    btEntrar->setStyleSheet(QString::fromLatin1(kEntrarStyle));
    btEntrar->setAutoDefault(false);

    setTabOrder(edtMerchant, edtUsuario);
    setTabOrder(edtUsuario, edtSenha);
    setTabOrder(edtSenha, btEntrar);
    // Enter moves merchant to user, user to password, and in the password box it starts the login
    // just like the button.
    EnterKey::moveTo(edtMerchant, edtUsuario);
    EnterKey::moveTo(edtUsuario, edtSenha);
    EnterKey::onEnter(edtSenha, [this] { btEntrarClick(); });
    connect(btEntrar, &QPushButton::clicked, this, &TfrmPrincipal::btEntrarClick);
}

void TfrmPrincipal::criaPrincipal() {
    pnPrincipal = new QWidget(this);
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    pnPrincipal->setAttribute(Qt::WA_StyledBackground);
    pnPrincipal->setStyleSheet(QStringLiteral("#pnPrincipal { background: #f4f6f8; }"));

    pnTopo = new QWidget(pnPrincipal);
    pnTopo->setObjectName(QStringLiteral("pnTopo"));
    pnTopo->setAttribute(Qt::WA_StyledBackground);
    pnTopo->setStyleSheet(
        QStringLiteral("#pnTopo { background: #ffffff; border-bottom: 1px solid #e1e6eb; }"));

    // setTileAction addresses a tile by int(tile) as its position in m_tiles, so Tiles() must list
    // the tiles in the order of their enum values.
    for (const TileInfo& info : Tiles()) {
        auto* tile = new QToolButton(pnTopo);
        tile->setObjectName(info.objectName);
        tile->setText(info.caption);
        tile->setIcon(SvgIcon(info.icon, QSize(52, 52)));
        tile->setIconSize(QSize(52, 52));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setFixedSize(kTileSize, kTileSize);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(QString::fromLatin1(kTileStyle));
        // No screen behind the tile yet: say so rather than open something that is not there.
        tile->setEnabled(false);
        tile->setToolTip(QStringLiteral("Disponível em breve"));
        const Tile which = info.tile;
        connect(tile, &QToolButton::clicked, this, [this, which] { ExecutaTile(which); });
        m_tiles.append(tile);
    }

    imgLogo = new QLabel(pnPrincipal);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(SvgPixmap(QStringLiteral(":/app/icons/logo.svg"), kLogoSize, devicePixelRatioF()));
    imgLogo->setFixedSize(kLogoSize);

    lbVersao = new QLabel(QStringLiteral("Versão"), pnPrincipal);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));
    lbVersao->setStyleSheet(QStringLiteral("color: #7b8794;"));
    lbVersao->adjustSize();

    criaStatus();

    // Pressed by the settings screen to start the WhatsApp connection; not shown to the user.
    btConectarWhatsapp = new QPushButton(QStringLiteral("Conectar"), pnPrincipal);
    btConectarWhatsapp->setObjectName(QStringLiteral("btConectarWhatsapp"));
    btConectarWhatsapp->hide();
    // m_gateway is a QPointer, so the click does nothing when no gateway was set or the gateway is
    // gone.
    connect(btConectarWhatsapp, &QPushButton::clicked, this, [this] {
        if (m_gateway) m_gateway->Connect();
    });
}

void TfrmPrincipal::criaStatus() {
    pnStatus = new QWidget(pnPrincipal);
    pnStatus->setObjectName(QStringLiteral("pnStatus"));
    pnStatus->setAttribute(Qt::WA_StyledBackground);
    pnStatus->setStyleSheet(QStringLiteral(
        "#pnStatus { background: #e9edf1; border-top: 1px solid #d5dbe1; } QLabel { color: #1f2933; }"));

    lbUsuario = statusLabel(pnStatus, QStringLiteral("lbUsuario"), QStringLiteral("Usuário:"), true);
    lbUser = statusLabel(pnStatus, QStringLiteral("lbUser"), QString(), false);
    lbWhatsapp = statusLabel(pnStatus, QStringLiteral("lbWhatsapp"), QStringLiteral("Whatsapp:"), true);
    lbStatusWhatsapp =
        statusLabel(pnStatus, QStringLiteral("lbStatusWhatsapp"), QStringLiteral("Desconectado"), false);

    btSimulador = new QPushButton(QStringLiteral("Simulador"), pnStatus);
    btSimulador->setObjectName(QStringLiteral("btSimulador"));
    btSimulador->setFlat(true);
    btSimulador->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #b8c2cc; border-radius: 4px; padding: 1px 8px;"
        " background: #ffffff; color: #1f2933; }"
        "QPushButton:disabled { color: #a0aab4; background: #eef1f4; border-color: #d5dbe1; }"));
    btSimulador->adjustSize();
    connect(btSimulador, &QPushButton::clicked, this, &TfrmPrincipal::simuladorRequested);
    // Sets the starting state (normally disabled); connectNotify and disconnectNotify keep it up
    // to date afterwards.
    atualizaSimulador();
}

void TfrmPrincipal::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&TfrmPrincipal::simuladorRequested)) atualizaSimulador();
    QWidget::connectNotify(signal);
}

void TfrmPrincipal::disconnectNotify(const QMetaMethod& signal) {
    // Called with the connection lock held: ask again once it is released.
    if (signal == QMetaMethod::fromSignal(&TfrmPrincipal::simuladorRequested))
        QMetaObject::invokeMethod(this, &TfrmPrincipal::atualizaSimulador, Qt::QueuedConnection);
    QWidget::disconnectNotify(signal);
}

void TfrmPrincipal::atualizaSimulador() {
    // The button's own clicked -> simuladorRequested connection does not count: somebody must
    // listen to simuladorRequested itself.
    const bool listened = isSignalConnected(QMetaMethod::fromSignal(&TfrmPrincipal::simuladorRequested));
    btSimulador->setEnabled(listened);
    btSimulador->setToolTip(listened ? QStringLiteral("Conversar com o robô sem o WhatsApp")
                                     : QStringLiteral("Disponível em breve"));
}

void TfrmPrincipal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // entraNoModoPrincipal changes the window flags and shows the window again, which triggers
    // another showEvent; the flag keeps the connection file from being read a second time.
    if (m_shownOnce) return;
    m_shownOnce = true;
    leConexao();
}

void TfrmPrincipal::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // fechado is emitted only when nothing vetoed the close.
    if (event->isAccepted()) Q_EMIT fechado();
}

void TfrmPrincipal::leConexao() {
    // Tries the files of m_connectionFiles in order.
    const ConnectionRead r = ReadConnectionFile(m_connectionFiles);
    if (!r.ok) {
        // Left empty, every statement then fails and the login says "Ocorreu um erro de conexão".
        m_db.setURLServidor(QString());
        m_connectionFile.clear();
        lbVersao->setToolTip(QStringLiteral("connection.dat: não encontrado"));
        Prompter::warning(
            this, QStringLiteral("Não foi possível abrir o arquivo \"%1\".\n%2").arg(r.path, r.error));
        return;
    }
    m_db.setURLServidor(r.url);
    m_connectionFile = r.path;
    // The path only: the URL carries the endpoint's password.
    lbVersao->setToolTip(QStringLiteral("connection.dat: ") + r.path);
}

void TfrmPrincipal::btEntrarClick() {
    // Ignores further clicks or Enter presses while a login is still running.
    if (m_tarefa->isRunning()) return;
    const LoginInput input{edtMerchant->text(), edtUsuario->text(), edtSenha->text()};
    // The work function receives only copies of the three texts and the version, plus a const
    // pointer to the tables; it never touches the widgets.
    const TTabelas* db = &m_db;
    const QString version = m_version;
    m_tarefa->run([db, input, version] { return ExecutaLogin(*db, input, version); },
                  [this](LoginOutcome outcome) { concluiLogin(std::move(outcome)); });
}

void TfrmPrincipal::concluiLogin(LoginOutcome outcome) {
    if (outcome.reply == kSqlErro) {
        Prompter::warning(this, QStringLiteral("Ocorreu um erro de conexão"));
        Q_EMIT loginConcluido(outcome.reply);
        return;
    }
    // A missing context counts as invalid credentials even when the reply was not the empty
    // sentinel, so kSqlVazio is emitted rather than the reply.
    if (outcome.reply == kSqlVazio || !outcome.contexto) {
        Prompter::warning(this, QStringLiteral("Dados de acesso inválidos"));
        Q_EMIT loginConcluido(kSqlVazio);
        return;
    }
    // Swapped in whole, on the UI thread: nobody reads these tables half loaded.
    m_db.mt_operator = std::move(outcome.operators);
    m_db.mt_settings = outcome.contexto->mt_settings;
    m_db.mt_merchant = outcome.contexto->mt_merchant;
    m_merchantId = outcome.contexto->FMerchantID;
    m_operadorLogado = outcome.operatorId;
    m_contexto = std::move(outcome.contexto);

    lbVersao->setText(QStringLiteral("Versão ") + m_version);
    lbVersao->adjustSize();
    // Reads the name of mt_operator's current row, the same row the right checks treat as the
    // logged-in operator.
    lbUser->setText(m_db.mt_operator.asString(QStringLiteral("name")));
    lbUser->adjustSize();
    entraNoModoPrincipal();
    // Emitted after the switch to main mode and before loginConcluido. A listener such as
    // TWhatsappDesk creates its bot on this signal.
    Q_EMIT contextoChanged(m_contexto);
    Q_EMIT loginConcluido(QString());
}

void TfrmPrincipal::entraNoModoPrincipal() {
    pnLogin->hide();
    pnPrincipal->show();
    // Drops CustomizeWindowHint and adds the maximise button. Changing the flags hides the window,
    // which is why showMaximized follows.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // setFixedSize had set the minimum and maximum to 380x340; both are replaced here so that the
    // window can grow.
    setMinimumSize(900, 600);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    showMaximized();
    posicionaPrincipal();
}

void TfrmPrincipal::setContexto(ContextSnapshot contexto) {
    m_contexto = std::move(contexto);
    // A null context keeps the tables as they are but is still announced; TWhatsappDesk ignores a
    // null one.
    if (m_contexto) {
        m_db.mt_settings = m_contexto->mt_settings;
        m_db.mt_merchant = m_contexto->mt_merchant;
    }
    Q_EMIT contextoChanged(m_contexto);
}

void TfrmPrincipal::setGateway(TWhatsappGateway* gateway) {
    // Removes every connection from the previous gateway to this window, so its lambdas stop
    // updating the label after a switch.
    if (m_gateway) disconnect(m_gateway, nullptr, this, nullptr);
    m_gateway = gateway;
    if (!gateway) return;
    connect(gateway, &TWhatsappGateway::OnConnected, this, [this] {
        m_whatsappConectado = true;
        lbStatusWhatsapp->setText(QStringLiteral("Conectado"));
        posicionaStatus();
    });
    connect(gateway, &TWhatsappGateway::OnDisconnectedBrute, this, [this] {
        m_whatsappConectado = false;
        lbStatusWhatsapp->setText(QStringLiteral("Desconectado"));
        posicionaStatus();
    });
    // Only updates the flag; the label changes only on OnConnected and OnDisconnectedBrute.
    connect(gateway, &TWhatsappGateway::OnIsConnected, this,
            [this](bool connected) { m_whatsappConectado = connected; });
}

void TfrmPrincipal::setTileAction(Tile tile, std::function<void()> action) {
    // A second call for the same tile replaces the earlier action.
    m_tileActions.insert(int(tile), std::move(action));
    const int index = int(tile);
    if (index >= 0 && index < m_tiles.size()) {
        m_tiles[index]->setEnabled(true);
        m_tiles[index]->setToolTip(QString());
    }
}

void TfrmPrincipal::ExecutaTile(Tile tile) {
    const auto it = m_tileActions.constFind(int(tile));
    // An unknown tile, or one whose action is empty, does nothing.
    if (it == m_tileActions.constEnd() || !*it) return;
    // Copied so that the pending check keeps its own action even if setTileAction replaces the
    // stored one while the prompt is open.
    const std::function<void()> action = *it;
    const QString right = TileOf(tile).right;
    if (right.isEmpty()) {
        action();
        return;
    }
    // This window is passed as the context, so the action is dropped if the window is destroyed
    // before the prompt is answered.
    m_acesso.CheckRight(right, this, action);
}

// Both panels always cover the whole window, but only the visible one is laid out again;
// isVisibleTo also works before the window itself has been shown.
void TfrmPrincipal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pnLogin->setGeometry(rect());
    pnPrincipal->setGeometry(rect());
    if (pnLogin->isVisibleTo(this)) posicionaLogin();
    if (pnPrincipal->isVisibleTo(this)) posicionaPrincipal();
}

void TfrmPrincipal::posicionaLogin() {
    pnLogin->setGeometry(rect());
    const int w = pnLogin->width();
    imgFundoLogin->setGeometry(0, 0, w, pnLogin->height());
    // Everything centred on the background picture.
    imgLoginLogo->setGeometry((w - 220) / 2, 30, 220, 64);
    const int editWidth = 260;
    const int x = (w - editWidth) / 2;
    edtMerchant->setGeometry(x, 116, editWidth, 34);
    edtUsuario->setGeometry(x, 158, editWidth, 34);
    edtSenha->setGeometry(x, 200, editWidth, 34);
    btEntrar->setGeometry(x, 256, editWidth, 40);
}

void TfrmPrincipal::posicionaPrincipal() {
    pnPrincipal->setGeometry(rect());
    const int w = width();
    const int h = height();
    pnTopo->setGeometry(0, 0, w, kTopoHeight);
    QVector<int> widths;
    for (QToolButton* t : m_tiles) widths.append(t->width());
    // TileLefts gives each tile's left edge from the window width and the tile widths; every tile
    // sits at y = 16.
    const QVector<int> lefts = TileLefts(w, widths);
    for (int i = 0; i < m_tiles.size(); ++i) m_tiles[i]->move(lefts.at(i), (kTopoHeight - kTileSize) / 2);

    imgLogo->move(w / 2 - imgLogo->width() / 2, h / 2 - imgLogo->height() / 2);
    pnStatus->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    // Keeps the version label 5 px from the right edge and 5 px above the status bar.
    lbVersao->move(w - 5 - lbVersao->width(), pnStatus->y() - 5 - lbVersao->height());
    posicionaStatus();
}

void TfrmPrincipal::posicionaStatus() {
    const int w = pnStatus->width();
    const int h = pnStatus->height();
    auto centreY = [h](QWidget* widget) { return (h - widget->height()) / 2; };
    // The user group runs left to right from x = 10.
    lbUsuario->move(10, centreY(lbUsuario));
    lbUser->move(lbUsuario->x() + lbUsuario->width() + 5, centreY(lbUser));
    // Resized because the text alternates between "Conectado" and "Desconectado". The right group
    // is then built leftwards from 10 px before the right edge: status, then "Whatsapp:" 5 px
    // before it, then Simulador 16 px before that.
    lbStatusWhatsapp->adjustSize();
    lbStatusWhatsapp->move(w - 10 - lbStatusWhatsapp->width(), centreY(lbStatusWhatsapp));
    lbWhatsapp->move(lbStatusWhatsapp->x() - 5 - lbWhatsapp->width(), centreY(lbWhatsapp));
    // In the 28 px bar this gives a 22 px button at y = 3, centred with 3 px above and below.
    btSimulador->setFixedHeight(h - 6);
    btSimulador->move(lbWhatsapp->x() - 16 - btSimulador->width(), 3);
}

}  // namespace ovreta
