#pragma once
// The literal rule: the one place that knows how a value is written into a statement.
// Outside text never reaches a statement any other way.
#include <QDateTime>
#include <QString>
#include <optional>

namespace ovreta::Sql {

// 'O''Hara', with every quote and every backslash doubled.
QString Text(const QString& value);
// Plain decimal digits, "-" in front when negative.
QString Int(qint64 value);
// "." as decimal point, no thousands separator, up to 15 significant digits: 12.5, 3, -0.25.
QString Decimal(double value);
// For LIKE used as an equality lookup: backslash, % and _ escaped, then quoted as Text.
QString LikeText(const QString& value);

// 'yyyy-mm-dd hh:mm:ss' of the given moment (local time), quoted.
QString DateTime(const QDateTime& when);
// The same text without quotes ("yyyy-mm-dd hh:mm:ss").
QString DateTimeText(const QDateTime& when);

// Outside input (a WhatsApp message, an edit box) read as a whole number; nullopt when it
// is not one. Blanks around the digits are not accepted.
std::optional<qint64> ParseWholeNumber(const QString& text);
// Outside input in the regional format (thousands ".", decimal ","): "2,5" -> 2.5,
// "1.234,50" -> 1234.5; nullopt when it is not a number.
std::optional<double> ParseRegionalNumber(const QString& text);

}  // namespace ovreta::Sql
