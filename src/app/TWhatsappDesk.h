#pragma once
// Puts WhatsApp into the desk: the gateway (TInject1) behind the status bar, the bot that answers
// through it once an establishment is logged in, and the "Simulador WhatsApp" window.
#include "data/TContexto.h"
#include "simulator/TfrmSimuladorWhatsapp.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace ovreta {

class TBotService;
class TfrmPrincipal;
class TWhatsappGateway;

class TWhatsappDesk : public QObject {
    Q_OBJECT
public:
    TWhatsappDesk(TfrmPrincipal& principal, std::unique_ptr<TWhatsappGateway> gateway);
    ~TWhatsappDesk() override;

    TWhatsappGateway* TInject1() const { return m_gateway.get(); }
    // The bot answering the gateway; null before the login.
    TBotService* bot() const { return m_bot.get(); }
    TfrmSimuladorWhatsapp* simulador() const { return m_simulador; }
    // The pause before the initial menu (2000 ms); tests make it 0.
    void setGreetingDelayMs(int ms);

    // Opens (or raises) the simulator window; only after the login.
    void AbreSimulador();

private:
    void AoMudarContexto(const ContextSnapshot& contexto);

    TfrmPrincipal& m_principal;
    std::unique_ptr<TWhatsappGateway> m_gateway;
    std::unique_ptr<TBotService> m_bot;
    QPointer<TfrmSimuladorWhatsapp> m_simulador;
    int m_greetingDelayMs = 2000;
};

}  // namespace ovreta
