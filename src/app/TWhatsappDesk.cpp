#include "app/TWhatsappDesk.h"

#include "app/TfrmPrincipal.h"
#include "bot/TBotService.h"
#include "bot/TWhatsappGateway.h"
#include "simulator/TfrmSimuladorWhatsapp.h"
#include "whatsapp/TWhatsappWebGateway.h"

namespace ovreta {

TWhatsappDesk::TWhatsappDesk(TfrmPrincipal& principal, std::unique_ptr<TWhatsappGateway> gateway)
    : QObject(&principal), m_principal(principal), m_gateway(std::move(gateway)) {
    m_principal.setGateway(m_gateway.get());
    connect(&m_principal, &TfrmPrincipal::contextoChanged, this, &TWhatsappDesk::AoMudarContexto);
    connect(&m_principal, &TfrmPrincipal::simuladorRequested, this, &TWhatsappDesk::AbreSimulador);
}

// Members go in reverse order: the bot's worker stops before the gateway it sends through.
TWhatsappDesk::~TWhatsappDesk() = default;

void TWhatsappDesk::setGreetingDelayMs(int ms) {
    m_greetingDelayMs = ms;
    if (m_bot) m_bot->setGreetingDelayMs(ms);
    if (m_simulador) m_simulador->setGreetingDelayMs(ms);
}

void TWhatsappDesk::AoMudarContexto(const ContextSnapshot& contexto) {
    if (!contexto) return;
    if (m_bot) {
        // A settings save: the bot reads the new snapshot from its next message on.
        m_bot->setContext(contexto);
    } else {
        m_bot = std::make_unique<TBotService>(m_principal.tabelas().FURLServidor(), m_gateway.get(), contexto);
        m_bot->setGreetingDelayMs(m_greetingDelayMs);
        // WhatsApp Web comes up with the establishment: the operator sees the browser window and,
        // when the phone is not paired yet, the QR code in it.
        if (auto* web = qobject_cast<TWhatsappWebGateway*>(m_gateway.get())) web->Start();
    }
    if (m_simulador) m_simulador->setContext(contexto);
}

void TWhatsappDesk::AbreSimulador() {
    const ContextSnapshot contexto = m_principal.contexto();
    if (!contexto) return;
    if (!m_simulador) {
        m_simulador = new TfrmSimuladorWhatsapp(m_principal.tabelas().FURLServidor(), contexto, &m_principal);
        m_simulador->setAttribute(Qt::WA_DeleteOnClose);
        m_simulador->setGreetingDelayMs(m_greetingDelayMs);
    }
    m_simulador->show();
    m_simulador->raise();
    m_simulador->activateWindow();
}

}  // namespace ovreta
