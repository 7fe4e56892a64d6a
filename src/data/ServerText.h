#pragma once
// How the endpoint writes values (every value a JSON string): integers as plain digits,
// decimals with "." as decimal point, dates as yyyy-mm-dd and date-times as
// yyyy-mm-dd hh:mm:ss. These read such texts strictly; nullopt when a text is not one.
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace ovreta {

// "12", "-3"; also "12.000" (what SUM and friends give on integer columns).
std::optional<qint64> ServerInt(const QString& text);
// "12.5", "-0.25", "3", "1e-3". A comma is not a decimal point here.
std::optional<double> ServerFloat(const QString& text);
// "2021-03-07" (midnight) or "2021-03-07 10:20:30" (fractions of a second allowed), local time.
std::optional<QDateTime> ServerDateTime(const QString& text);

// The text of a JSON member as the server meant it (strings as they are, numbers written
// out, booleans as "1"/"0"). nullopt for null, undefined, arrays and objects.
std::optional<QString> MemberText(const QJsonValue& value);

}  // namespace ovreta
