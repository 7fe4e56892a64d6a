/*
 * Runs a right check for the logged-in operator. CheckRight lets the caller through at once when
 * RightNeedsPrompt finds no prompt is needed; otherwise it stores the continuation and shows the
 * password dialog. Confirmar, reached by the button, by Enter in the box or by F9, accepts only an
 * administrator's password. However the dialog closes, finished reaches concluir, which emits
 * checked with FValido and runs the stored continuation only when access was granted and its
 * context object still exists.
 */
#include "app/TfrmPermissaoAcesso.h"

#include "app/TRights.h"
#include "ui/EnterKey.h"
#include "ui/Prompter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovreta {

TfrmPermissaoAcesso::TfrmPermissaoAcesso(TTabelas& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_db(db),
      edtSenha(new QLineEdit(this)),
      btConfirmar(new QPushButton(QStringLiteral("Confirmar"), this)) {
    setObjectName(QStringLiteral("TfrmPermissaoAcesso"));
    setWindowTitle(QStringLiteral("Permissão"));
    setWindowModality(Qt::ApplicationModal);
    resize(320, 150);

    auto* lbSenha = new QLabel(QStringLiteral("Senha de Administrador"), this);
    lbSenha->setObjectName(QStringLiteral("lbSenha"));
    QFont f = lbSenha->font();
    f.setBold(true);
    lbSenha->setFont(f);

    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setPlaceholderText(QStringLiteral("Senha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setMinimumHeight(30);

    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btConfirmar->setToolTip(QStringLiteral("Confirmar (F9)"));
    // Not a default button: Enter is handled by the password box, once.
    btConfirmar->setAutoDefault(false);
    btConfirmar->setDefault(false);
    btConfirmar->setMinimumSize(130, 32);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btConfirmar);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(lbSenha);
    layout->addWidget(edtSenha);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(btConfirmar, &QPushButton::clicked, this, &TfrmPermissaoAcesso::Confirmar);
    EnterKey::onEnter(edtSenha, [this] { Confirmar(); });
    connect(this, &QDialog::finished, this, &TfrmPermissaoAcesso::concluir);
}

void TfrmPermissaoAcesso::CheckRight(const QString& right, QObject* context, std::function<void()> proceed) {
    // Starts as granted so that the no-prompt path reports true; showEvent turns it back to false
    // as soon as the prompt opens.
    FValido = true;
    if (!RightNeedsPrompt(m_db.mt_operator, right)) {
        Q_EMIT checked(true);
        if (proceed) proceed();
        return;
    }
    if (isVisible()) {
        // A check is already waiting for its answer; a second one cannot share the prompt.
        FValido = false;
        Q_EMIT checked(false);
        return;
    }
    m_context = context;
    // Kept apart from m_context because the QPointer reads null both when no context was given and
    // when the given one was destroyed; only the second case must drop proceed.
    m_hasContext = context != nullptr;
    m_proceed = std::move(proceed);
    show();
}

void TfrmPermissaoAcesso::showEvent(QShowEvent* event) {
    // Reset on every show so that closing the prompt by its close button or Escape, without a
    // confirmed password, ends the check as refused.
    FValido = false;
    edtSenha->clear();
    edtSenha->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void TfrmPermissaoAcesso::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F9) {
        event->accept();
        Confirmar();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPermissaoAcesso::Confirmar() {
    // Remembered before the password search so that it can be put back afterwards.
    const int current = m_db.mt_operator.currentRow();
    if (!IsAdministratorPassword(m_db.mt_operator, edtSenha->text())) {
        Prompter::warning(this, QStringLiteral("Senha inválida!"));
        edtSenha->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The logged-in operator stays the current row whatever the search did.
    m_db.mt_operator.setCurrentRow(current);
    FValido = true;
    accept();
}

void TfrmPermissaoAcesso::concluir(int) {
    // Taken out before checked is emitted, so that a slot on checked that starts a new CheckRight
    // stores its own continuation without losing this one. The member is cleared explicitly
    // because a moved-from std::function is left in an unspecified state.
    std::function<void()> proceed = std::move(m_proceed);
    m_proceed = nullptr;
    // Alive when no context was given, or when the given context still exists.
    const bool alive = !m_hasContext || m_context;
    Q_EMIT checked(FValido);
    if (FValido && alive && proceed) proceed();
}

}  // namespace ovreta
