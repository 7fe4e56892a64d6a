#pragma once
// The login sequence, without a window: it runs in the login's background task and hands back
// everything the desk keeps for the session.
#include "data/TContexto.h"
#include "data/TDataset.h"
#include "data/TTabelas.h"

#include <QString>
#include <memory>

namespace ovreta {

struct LoginInput {
    QString merchant;  // as typed in edtMerchant
    QString user;      // as typed in edtUsuario
    QString password;  // as typed in edtSenha
};

struct LoginOutcome {
    // kSqlErro, kSqlVazio, or empty when every step succeeded.
    QString reply;
    qint64 operatorId = 0;
    // Every operator of the establishment, the current row on the one who logged in.
    TDataset operators = Tables::mt_operator();
    // Set only when reply is empty.
    std::shared_ptr<const TContexto> contexto;
};

// The operator check: user and password digest compared as exact byte strings (no letter-case
// folding, no pattern characters) within the merchant.
QString OperatorCheckSql(qint64 merchantId, const QString& user, const QString& password);
QString VersionUpdateSql(qint64 merchantId, const QString& version);

// Runs the whole login against the server. Never throws: a failure of any kind is the reply
// "sql_erro"; a wrong user or password, or a merchant without settings or establishment row,
// is "sql_vazio". version is what lbVersao shows, without "Versão ".
LoginOutcome ExecutaLogin(const TTabelas& db, const LoginInput& input, const QString& version);

}  // namespace ovreta
