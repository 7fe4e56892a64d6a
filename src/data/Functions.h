#pragma once
// Text, number and phone helpers shared by the desk and the bot. No state, no server.
#include <QDateTime>
#include <QString>

namespace ovreta {

// Removes characters with codes below 33 from both ends and keeps at most 255 characters.
// Letters beyond ASCII ("José", "Conceição") are kept.
QString TrimVisible(const QString& text);
// Every "." between two digits becomes ",". Applying it twice changes nothing more.
QString DecimalPointToComma(const QString& text);
// True when exactly 11 characters remain after removing "(", ")", "-" and blanks.
bool IsMobilePhone(const QString& text);
// "5531987654321@c.us" -> "31987654321"; a 10-digit rest gets the mobile "9" inserted.
QString ChatIdToPhone(const QString& chatId);
// "(31) 98765-4321" -> "553187654321@c.us" (area code >= 30 drops the third digit).
// Throws SqlError when the first two characters are not digits ("S/T").
QString PhoneToChatId(const QString& phone);

// Regional display texts: 1.234,50 / 1,500 / 07/03/2021 / 07/03/2021 10:20:30.
QString FormatMoney(double value);     // "#,0.00"
QString FormatQuantity(double value);  // "#,0.000"
QString FormatDate(const QDate& date);
QString FormatDateTime(const QDateTime& when);

}  // namespace ovreta
