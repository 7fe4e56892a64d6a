/*
 * Strict readers for the texts the endpoint writes. Each reader first matches the whole text
 * against a regular expression and only then lets Qt convert it, so blanks, commas or trailing
 * text give nullopt instead of a partial value. MemberText turns a non-string JSON member into
 * text that these readers accept.
 */
#include "data/ServerText.h"

#include <QRegularExpression>
#include <cmath>

namespace ovreta {

std::optional<qint64> ServerInt(const QString& text) {
    // Only the integer part is captured, so "12.000" gives 12, while "12.5", "+3" and " 12" do not
    // match.
    static const QRegularExpression pattern(QStringLiteral("^(-?[0-9]+)(?:\\.0+)?$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 v = m.captured(1).toLongLong(&ok);
    // Digits that overflow qint64, such as twenty 9s, fail here.
    if (!ok) return std::nullopt;
    return v;
}

std::optional<double> ServerFloat(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // An exponent beyond the double range, such as "1e400", ends in nullopt.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<QDateTime> ServerDateTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,6}))?)?$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Calendar check: "2021-02-30" matches the pattern but gives nullopt.
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        int msec = 0;
        // Fraction digits become milliseconds: "7" becomes "700", which is 700 ms, and "123456"
        // becomes 123 ms because the rest is cut, not rounded.
        if (m.hasCaptured(7)) msec = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
        if (!time.isValid()) return std::nullopt;
    }
    return QDateTime(date, time);
}

std::optional<QString> MemberText(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double: {
            const double d = value.toDouble();
            // Whole numbers below 9e15 in magnitude become plain digits (12.0 gives "12"), so
            // ServerInt accepts them. Other numbers use 17 significant digits, so 0.1 gives
            // "0.10000000000000001".
            if (d == std::floor(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
            return QString::number(d, 'g', 17);
        }
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return std::nullopt;
    }
}

}  // namespace ovreta
