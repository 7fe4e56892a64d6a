#pragma once
// A desk as the program builds it (data module, overlay, access prompt, main window), pointed at
// a test server through its own connection.dat, plus the steps tests repeat.
#include "app/TfrmPermissaoAcesso.h"
#include "app/TfrmPrincipal.h"
#include "data/TTabelas.h"
#include "ui/TfrmLoading.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

namespace ovreta::test {

class Desk {
  public:
    // url: written as the first line of connection.dat; nullopt: no connection.dat at all.
    explicit Desk(const std::optional<std::string>& url, const QString& version = QStringLiteral("2.0.0"));
    ~Desk();

    TfrmPrincipal& window() { return *m_window; }
    TTabelas& tabelas() { return m_db; }
    TfrmLoading& loading() { return m_loading; }
    TfrmPermissaoAcesso& acesso() { return *m_acesso; }
    QString connectionPath() const;

    template <class T>
    T* find(const QString& name) {
        return m_window->findChild<T*>(name);
    }
    QLineEdit* edit(const QString& name) { return find<QLineEdit>(name); }

    // Types into the three boxes (replacing what they hold) and clicks "ENTRAR"; returns the
    // completion's reply ("" on success) once the login's task has completed.
    QString login(const QString& merchant, const QString& user, const QString& password);
    // Types merchant and user, then waits for the completion started by whatever the caller does.
    void fill(const QString& merchant, const QString& user, const QString& password);
    bool loggedIn();

  private:
    QTemporaryDir m_dir;
    TTabelas m_db;
    TfrmLoading m_loading;
    std::unique_ptr<TfrmPermissaoAcesso> m_acesso;
    std::unique_ptr<TfrmPrincipal> m_window;
};

}  // namespace ovreta::test
