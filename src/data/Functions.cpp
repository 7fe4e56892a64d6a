/*
 * Plain text helpers with no shared state: trimming, decimal commas, phone and chat-id conversion,
 * and regional number and date display. FormatMoney and FormatQuantity both go through
 * regionalFixed, which lets Qt round the number and then regroups the integer digits.
 * PhoneToChatId reports bad input as SqlError, so callers can handle it like a failed statement.
 */
#include "data/Functions.h"

#include "data/SqlReply.h"

#include <QRegularExpression>
#include <cmath>

namespace ovreta {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// value rounded to decimals places, regional: "." between thousands, "," before decimals.
QString regionalFixed(double value, int decimals) {
    // NaN and infinities skip the grouping and come back as Qt writes them.
    if (!std::isfinite(value)) return QString::number(value);
    QString text = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A point goes before each digit that has a multiple of three digits to its right. For
        // example, 1234.5 with 2 decimals gives whole "1234", so the result is "1.234,50".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += QLatin1Char('.');
        grouped += whole[i];
    }
    // -0,001 rounds to zero: no minus in front of "0,00".
    const bool zero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // The text was built from the absolute value, so the minus is added back only here, and only
    // for a negative input that is not zero after rounding.
    QString out = (value < 0 && !zero) ? QStringLiteral("-") : QString();
    out += grouped;
    if (!fraction.isEmpty()) out += QLatin1Char(',') + fraction;
    return out;
}

}  // namespace

QString TrimVisible(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() < 33) ++begin;
    while (end > begin && text[end - 1].unicode() < 33) --end;
    // The cap counts UTF-16 code units, not visible symbols, so a text of emoji keeps fewer than
    // 255 of them.
    qsizetype length = std::min<qsizetype>(end - begin, 255);
    // Never cut an emoji in half: a lone surrogate would be stored as garbage.
    if (length > 0 && length < end - begin && text[begin + length - 1].isHighSurrogate()) --length;
    return text.mid(begin, length);
}

QString DecimalPointToComma(const QString& text) {
    QString out = text;
    // Neighbours are read from the unchanged text. The first and last positions are skipped
    // because they cannot sit between two digits, so "1.5" becomes "1,5" while "a.5" and ".5" stay
    // as they are.
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        if (out[i] == QLatin1Char('.') && isAsciiDigit(text[i - 1]) && isAsciiDigit(text[i + 1]))
            out[i] = QLatin1Char(',');
    }
    return out;
}

bool IsMobilePhone(const QString& text) {
    qsizetype kept = 0;
    for (QChar c : text) {
        // Every character outside the four separators counts, whether or not it is a digit.
        if (c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('-') && c != QLatin1Char(' '))
            ++kept;
    }
    return kept == 11;
}

QString ChatIdToPhone(const QString& chatId) {
    QString phone = chatId;
    const qsizetype at = phone.indexOf(QLatin1Char('@'));
    // Five characters are cut from the "@", the length of the "@c.us" that PhoneToChatId appends.
    // An id without "@" is left whole.
    if (at >= 0) phone.remove(at, 5);
    if (phone.startsWith(QLatin1String("55"))) phone.remove(0, 2);
    if (phone.size() == 10) phone.insert(2, QLatin1Char('9'));
    return phone;
}

QString PhoneToChatId(const QString& phone) {
    QString digits;
    digits.reserve(phone.size());
    for (QChar c : phone) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('-'))
            digits += c;
    }
    // Only the first two kept characters are checked; the rest are used as they are. The message
    // quotes at most 40 characters of the input.
    if (digits.size() < 2 || !isAsciiDigit(digits[0]) || !isAsciiDigit(digits[1]))
        throw SqlError(QStringLiteral("not a phone number: %1").arg(phone.left(40)).toStdString());
    const int areaCode = digits.left(2).toInt();
    if (areaCode >= 30)
        return QStringLiteral("55") + digits.left(2) + digits.mid(3) + QStringLiteral("@c.us");
    return QStringLiteral("55") + digits + QStringLiteral("@c.us");
}

QString FormatMoney(double value) { return regionalFixed(value, 2); }

QString FormatQuantity(double value) { return regionalFixed(value, 3); }

QString FormatDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString FormatDateTime(const QDateTime& when) { return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

}  // namespace ovreta
