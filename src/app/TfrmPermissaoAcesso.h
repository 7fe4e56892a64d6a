#pragma once
// The access prompt: an operator without a right may still go on when an administrator types
// his password here. One instance lives for the whole run.
#include "data/TTabelas.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;
class QPushButton;

namespace ovreta {

class TfrmPermissaoAcesso : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmPermissaoAcesso(TTabelas& db, QWidget* parent = nullptr);

    // Runs proceed when the logged-in operator (current row of mt_operator) may go on: at once
    // when his level or right allows it, otherwise after an administrator's password was
    // confirmed in the prompt. When refused, nothing runs and nothing more is said (a wrong
    // password has already been answered with "Senha inválida!"). proceed is dropped when
    // context is destroyed first.
    void CheckRight(const QString& right, QObject* context, std::function<void()> proceed);

    // The outcome of the last check.
    bool FValido = false;

    // "Confirmar": accepts an administrator's password, or says "Senha inválida!".
    void Confirmar();

  Q_SIGNALS:
    // After each check, with its outcome (tests and callers that only need to know).
    void checked(bool granted);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void concluir(int result);

    TTabelas& m_db;
    QLineEdit* edtSenha;
    QPushButton* btConfirmar;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    std::function<void()> m_proceed;
};

}  // namespace ovreta
