/*
 * Runs a chat window in which each message typed for a mobile phone is pushed into a
 * TSimulatedGateway, and the bot's replies come back through the gateway's MessageSent signal.
 * Both directions go into one list of lines tagged with their chat id, so several phones can hold
 * conversations at once. The view only ever draws the lines of the chat that the phone box
 * currently maps to, and it redraws when that phone changes. The gateway is created before the
 * TBotService that is handed it.
 */
#include "simulator/TfrmSimuladorWhatsapp.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include "bot/TBotService.h"
#include "bot/TSimulatedGateway.h"
#include "data/Functions.h"
#include "data/SqlReply.h"

namespace ovreta {

// Order matters: the literal backslash-n escape becomes a real line break first, then HTML
// escaping makes any markup in the text show literally, then the bold tags are added, and line
// breaks become br tags last so that the bold pattern, which stops at line ends, never spans two
// lines. For example, *Oi* followed by the escape and Tudo becomes a bold Oi, a br tag, then Tudo.
QString WhatsappHtml(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    t = t.toHtmlEscaped();
    // WhatsApp bolds a run between two asterisks on one line.
    static const QRegularExpression bold(QStringLiteral("\\*([^*\\n]+)\\*"));
    t.replace(bold, QStringLiteral("<b>\\1</b>"));
    t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return t;
}

TfrmSimuladorWhatsapp::TfrmSimuladorWhatsapp(const QString& urlServidor, ContextSnapshot ctx, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmSimuladorWhatsapp"));
    setWindowTitle(QStringLiteral("Simulador WhatsApp"));
    resize(480, 640);

    lbAviso = new QLabel(
        QStringLiteral(
            "Atenção: este simulador usa o robô e o servidor de verdade. Pedidos confirmados aqui são "
            "pedidos reais do estabelecimento e aparecem no quadro de pedidos."),
        this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setWordWrap(true);
    lbAviso->setStyleSheet(QStringLiteral("QLabel { background: #fff3cd; color: #664d03; padding: 6px; }"));

    auto* lbTelefone = new QLabel(QStringLiteral("Telefone do cliente:"), this);
    edtTelefone = new QLineEdit(this);
    edtTelefone->setObjectName(QStringLiteral("edtTelefone"));
    edtTelefone->setPlaceholderText(QStringLiteral("(11) 98765-4321"));
    edtTelefone->setText(QStringLiteral("(11) 98765-4321"));

    mmConversa = new QTextBrowser(this);
    mmConversa->setObjectName(QStringLiteral("mmConversa"));
    mmConversa->setStyleSheet(QStringLiteral("QTextBrowser { background: #efeae2; }"));

    edtMensagem = new QLineEdit(this);
    edtMensagem->setObjectName(QStringLiteral("edtMensagem"));
    edtMensagem->setPlaceholderText(QStringLiteral("Mensagem"));
    btEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btEnviar->setObjectName(QStringLiteral("btEnviar"));
    btEnviar->setDefault(true);

    lbErro = new QLabel(this);
    lbErro->setObjectName(QStringLiteral("lbErro"));
    lbErro->setStyleSheet(QStringLiteral("QLabel { color: #b02a37; }"));

    auto* linhaTelefone = new QHBoxLayout;
    linhaTelefone->addWidget(lbTelefone);
    linhaTelefone->addWidget(edtTelefone, 1);
    auto* linhaMensagem = new QHBoxLayout;
    linhaMensagem->addWidget(edtMensagem, 1);
    linhaMensagem->addWidget(btEnviar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbAviso);
    layout->addLayout(linhaTelefone);
    layout->addWidget(mmConversa, 1);
    layout->addLayout(linhaMensagem);
    layout->addWidget(lbErro);

    m_gateway = new TSimulatedGateway(this);
    // The service is given the gateway pointer, so the gateway must outlive it; the destructor
    // sees to that.
    m_service = std::make_unique<TBotService>(urlServidor, m_gateway, std::move(ctx));
    connect(m_gateway, &TSimulatedGateway::MessageSent, this, &TfrmSimuladorWhatsapp::AoEnviarBot);
    connect(btEnviar, &QPushButton::clicked, this, &TfrmSimuladorWhatsapp::btEnviarClick);
    connect(edtMensagem, &QLineEdit::returnPressed, this, &TfrmSimuladorWhatsapp::btEnviarClick);
    // Changing the phone switches the view to that phone's conversation.
    connect(edtTelefone, &QLineEdit::textChanged, this, &TfrmSimuladorWhatsapp::Redesenha);
}

// The service goes first: its worker must stop before the gateway it talks to.
TfrmSimuladorWhatsapp::~TfrmSimuladorWhatsapp() { m_service.reset(); }

void TfrmSimuladorWhatsapp::setContext(ContextSnapshot ctx) { m_service->setContext(std::move(ctx)); }

void TfrmSimuladorWhatsapp::setGreetingDelayMs(int ms) { m_service->setGreetingDelayMs(ms); }

QString TfrmSimuladorWhatsapp::ChatAtual() const {
    const QString phone = edtTelefone->text();
    // A number that is not a mobile, or one that PhoneToChatId rejects with SqlError, yields an
    // empty chat id, which btEnviarClick reports as a missing phone.
    if (!IsMobilePhone(phone)) return {};
    try {
        return PhoneToChatId(phone);
    } catch (const SqlError&) {
        return {};
    }
}

void TfrmSimuladorWhatsapp::btEnviarClick() {
    const QString chat = ChatAtual();
    if (chat.isEmpty()) {
        lbErro->setText(QStringLiteral("Informe o TELEFONE!"));
        edtTelefone->setFocus();
        return;
    }
    const QString texto = edtMensagem->text();
    if (texto.isEmpty()) {
        edtMensagem->setFocus();
        return;
    }
    lbErro->clear();
    // The customer's line is stored and drawn before injection, so it is already in the list
    // whatever the gateway sends back.
    m_linhas.append(Linha{chat, true, texto});
    Redesenha();
    edtMensagem->clear();
    edtMensagem->setFocus();
    // Seconds that only go up, so two quick messages are never taken for the same one.
    m_ultimoT = qMax(QDateTime::currentSecsSinceEpoch(), m_ultimoT + 1);
    // With the clock at 1000 and m_ultimoT already at 1000, this message is stamped 1001.
    m_gateway->InjectMessage(chat, texto, m_ultimoT);
}

void TfrmSimuladorWhatsapp::AoEnviarBot(const QString& chatId, const QString& text) {
    // Replies for every chat are kept; they appear now only if they belong to the phone in the
    // box, and otherwise when that phone is entered again.
    m_linhas.append(Linha{chatId, false, text});
    if (chatId == ChatAtual()) Redesenha();
}

void TfrmSimuladorWhatsapp::Redesenha() {
    const QString chat = ChatAtual();
    QString html;
    // Each line becomes a one-cell table, aligned right on green for the customer and left on
    // white for the bot.
    for (const Linha& l : std::as_const(m_linhas)) {
        if (l.chatId != chat) continue;
        html += QStringLiteral(
                    "<table width=\"100%\" cellspacing=\"4\"><tr><td align=\"%1\">"
                    "<table cellpadding=\"6\" bgcolor=\"%2\"><tr><td>%3</td></tr></table></td></tr></table>")
                    .arg(l.doCliente ? QStringLiteral("right") : QStringLiteral("left"),
                         l.doCliente ? QStringLiteral("#d9fdd3") : QStringLiteral("#ffffff"),
                         WhatsappHtml(l.texto));
    }
    mmConversa->setHtml(html);
    // Scrolled to the bottom after each redraw, so the newest message is in view.
    mmConversa->verticalScrollBar()->setValue(mmConversa->verticalScrollBar()->maximum());
}

}  // namespace ovreta
