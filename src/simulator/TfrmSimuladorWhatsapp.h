#pragma once
// "Simulador WhatsApp": staff write as a customer, with a phone of their choice, and see the
// bot's answers the way WhatsApp shows them. The real bot runs on the real server behind a
// simulated gateway, so an order confirmed here is a real order of the establishment.
#include <QDialog>
#include <QVector>
#include <memory>
#include "data/TContexto.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace ovreta {

class TBotService;
class TSimulatedGateway;

// A bot text as HTML the way WhatsApp renders it: line breaks (real or the two-character
// escape) and *bold*; everything else shown literally.
QString WhatsappHtml(const QString& text);

class TfrmSimuladorWhatsapp : public QDialog {
    Q_OBJECT
  public:
    TfrmSimuladorWhatsapp(const QString& urlServidor, ContextSnapshot ctx, QWidget* parent = nullptr);
    ~TfrmSimuladorWhatsapp() override;

    // A settings save hands the new snapshot over; used from the next message on.
    void setContext(ContextSnapshot ctx);
    void setGreetingDelayMs(int ms);

    TSimulatedGateway* gateway() const { return m_gateway; }

  private:
    struct Linha {
        QString chatId;
        bool doCliente = false;
        QString texto;
    };

    void btEnviarClick();
    void AoEnviarBot(const QString& chatId, const QString& text);
    void Redesenha();
    QString ChatAtual() const;  // "" when the phone is not a mobile number

    TSimulatedGateway* m_gateway = nullptr;
    std::unique_ptr<TBotService> m_service;
    QVector<Linha> m_linhas;
    qint64 m_ultimoT = 0;

    QLineEdit* edtTelefone = nullptr;
    QLineEdit* edtMensagem = nullptr;
    QPushButton* btEnviar = nullptr;
    QTextBrowser* mmConversa = nullptr;
    QLabel* lbAviso = nullptr;
    QLabel* lbErro = nullptr;
};

}  // namespace ovreta
