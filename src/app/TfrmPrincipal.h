#pragma once
// The main window: the login panel first, then the row of tiles that open the program's screens,
// the logo and the status bar. It holds the logged-in context for everyone else.
#include "app/TLogin.h"
#include "app/TilesLayout.h"
#include "data/TContexto.h"
#include "data/TTabelas.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ovreta {

class TBackgroundTask;
class TfrmLoading;
class TfrmPermissaoAcesso;
class TWhatsappGateway;

class TfrmPrincipal : public QWidget {
    Q_OBJECT
  public:
    // connectionFiles: where connection.dat is looked for, in order; version: what lbVersao shows
    // after "Versão " and what the login stores in mt_settings.version.
    TfrmPrincipal(TTabelas& db, TfrmLoading& loading, TfrmPermissaoAcesso& acesso,
                  QStringList connectionFiles, QString version, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // The logged-in context; null before the login. A settings save replaces it with setContexto.
    ContextSnapshot contexto() const { return m_contexto; }
    void setContexto(ContextSnapshot contexto);
    qint64 FMerchantID() const { return m_merchantId; }
    bool FWhatsappConectado() const { return m_whatsappConectado; }
    // id of the logged-in operator (0 before the login).
    qint64 FOperadorLogado() const { return m_operadorLogado; }

    TTabelas& tabelas() { return m_db; }
    TfrmLoading& loading() { return m_loading; }
    TfrmPermissaoAcesso& acesso() { return m_acesso; }
    TBackgroundTask& tarefa() { return *m_tarefa; }
    // The connection file read at the first show ("" when none could be read).
    const QString& connectionFile() const { return m_connectionFile; }

    // Wires the WhatsApp status label and the hidden connect button to a gateway (null unwires).
    void setGateway(TWhatsappGateway* gateway);

    // Makes a tile usable: its action runs after the tile's right was granted. Tiles without an
    // action stay disabled ("Disponível em breve").
    void setTileAction(Tile tile, std::function<void()> action);
    // What a click on the tile does: the right check, then the action.
    void ExecutaTile(Tile tile);

    // Starts the login with what the three boxes hold (the "ENTRAR" button).
    void btEntrarClick();

  Q_SIGNALS:
    void contextoChanged(ovreta::ContextSnapshot contexto);
    // After each login attempt's completion step: empty reply on success, else the sentinel.
    void loginConcluido(const QString& reply);
    // The "Simulador" button of the status bar.
    void simuladorRequested();
    // The window was closed: the program ends.
    void fechado();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

  private:
    void criaLogin();
    void criaPrincipal();
    void criaStatus();
    void leConexao();
    void concluiLogin(LoginOutcome outcome);
    void entraNoModoPrincipal();
    void posicionaLogin();
    void posicionaPrincipal();
    void posicionaStatus();
    void atualizaSimulador();

    TTabelas& m_db;
    TfrmLoading& m_loading;
    TfrmPermissaoAcesso& m_acesso;
    TBackgroundTask* m_tarefa;
    QStringList m_connectionFiles;
    QString m_version;
    QString m_connectionFile;
    bool m_shownOnce = false;

    ContextSnapshot m_contexto;
    qint64 m_merchantId = 0;
    qint64 m_operadorLogado = 0;
    bool m_whatsappConectado = false;
    QPointer<TWhatsappGateway> m_gateway;
    QHash<int, std::function<void()>> m_tileActions;

    // Login panel.
    QWidget* pnLogin;
    QLabel* imgFundoLogin;
    QLabel* imgLoginLogo;
    QLineEdit* edtMerchant;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QPushButton* btEntrar;
    // Main panel.
    QWidget* pnPrincipal;
    QWidget* pnTopo;
    QVector<QToolButton*> m_tiles;
    QLabel* imgLogo;
    QLabel* lbVersao;
    QWidget* pnStatus;
    QLabel* lbUsuario;
    QLabel* lbUser;
    QLabel* lbWhatsapp;
    QLabel* lbStatusWhatsapp;
    QPushButton* btSimulador;
    QPushButton* btConectarWhatsapp;
};

}  // namespace ovreta
