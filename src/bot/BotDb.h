#pragma once
// The bot's road to the endpoint. Every failure (transport, "sql_erro", a reply that does not
// parse) is raised as SqlError, so a handler stops right there and the dispatcher drops the
// message silently, keeping the stage stored before.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include "data/TTabelas.h"

namespace ovreta::bot {

// Called after every statement with its text and how long the round trip took (ns).
using StatementObserver = std::function<void(const QString& sql, qint64 elapsedNs)>;

class BotDb {
  public:
    explicit BotDb(const TTabelas& db) : m_db(db) {}

    void setObserver(StatementObserver o) { m_observer = std::move(o); }

    // A reply with rows or "sql_vazio"; "sql_erro" throws.
    QString select(const QString& sql) const;
    // The rows of a select; an empty array for "sql_vazio".
    QJsonArray rows(const QString& sql) const;
    // The first row; "sql_vazio" throws, because the handler cannot go on without it.
    QJsonObject firstRow(const QString& sql) const;
    // The raw reply, "sql_erro" included (for the few look-ups that treat it as a value).
    QString raw(const QString& sql) const;
    // A write; "sql_erro" throws. Returns the new key from X-Insert-Id, or -1 when the
    // endpoint sent none.
    qint64 write(const QString& sql) const;
    // A write whose failure is not worth stopping for (undo steps); true when it went through.
    bool tryWrite(const QString& sql) const noexcept;

  private:
    SqlResult execute(const QString& sql) const;

    const TTabelas& m_db;
    StatementObserver m_observer;
};

}  // namespace ovreta::bot
