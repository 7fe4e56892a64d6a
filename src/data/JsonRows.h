#pragma once
// Reading a reply row by row: parse once, then the getters of each row object.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace ovreta {

// Parses a reply that is neither sentinel as a JSON array; throws SqlError otherwise.
QJsonArray ParseRows(const QString& reply);
// The first row of a reply with rows (throws SqlError when there is none).
QJsonObject FirstRow(const QString& reply);

// Getters. A missing or null member gives the default; a value that does not convert
// ("abc" as an integer, "12,5" as a float) throws SqlError.
qint64 JsonInt(const QJsonObject& row, const QString& name, qint64 def);
QString JsonStr(const QJsonObject& row, const QString& name, const QString& def);
double JsonFloat(const QJsonObject& row, const QString& name, double def);
// Text without default: a missing member throws SqlError; null gives the empty text.
QString JsonStr(const QJsonObject& row, const QString& name);

}  // namespace ovreta
