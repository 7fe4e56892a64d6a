/*
 * Runs the bot's SQL through the table module, times each statement for the observer, and turns
 * replies into values or SqlError. raw and execute are the only calls that reach m_db. select,
 * rows and firstRow build on raw, and write and tryWrite build on execute, each adding one check
 * that throws.
 */
#include "bot/BotDb.h"

#include <QElapsedTimer>
#include "data/JsonRows.h"
#include "data/SqlReply.h"

namespace ovreta::bot {

SqlResult BotDb::execute(const QString& sql) const {
    QElapsedTimer timer;
    timer.start();
    SqlResult r = m_db.Execute(sql);
    if (m_observer) m_observer(sql, timer.nsecsElapsed());
    return r;
}

QString BotDb::raw(const QString& sql) const {
    QElapsedTimer timer;
    timer.start();
    QString reply = m_db.InjectSQL(sql);
    if (m_observer) m_observer(sql, timer.nsecsElapsed());
    return reply;
}

QString BotDb::select(const QString& sql) const {
    QString reply = raw(sql);
    // Only the exact kSqlErro reply counts as refused; any other text passes through, kSqlVazio
    // included.
    if (reply == kSqlErro) throw SqlError("statement refused: " + sql.left(200).toStdString());
    return reply;
}

QJsonArray BotDb::rows(const QString& sql) const {
    QString reply = select(sql);
    if (reply == kSqlVazio) return {};
    return ParseRows(reply);
}

QJsonObject BotDb::firstRow(const QString& sql) const {
    QJsonArray r = rows(sql);
    if (r.isEmpty()) throw SqlError("no row: " + sql.left(200).toStdString());
    return r.first().toObject();
}

qint64 BotDb::write(const QString& sql) const {
    SqlResult r = execute(sql);
    if (r.isError()) throw SqlError("statement refused: " + sql.left(200).toStdString());
    return r.insertId;
}

bool BotDb::tryWrite(const QString& sql) const noexcept {
    try {
        // Anything thrown out of execute is caught here, which is what lets the method keep its
        // noexcept promise.
        return !execute(sql).isError();
    } catch (...) {
        return false;
    }
}

}  // namespace ovreta::bot
