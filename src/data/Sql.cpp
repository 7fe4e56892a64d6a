#include "data/Sql.h"

#include "data/SqlReply.h"

#include <QRegularExpression>
#include <cmath>

namespace ovreta::Sql {

QString Text(const QString& value) {
    QString out;
    out.reserve(value.size() + 8);
    out += QLatin1Char('\'');
    for (QChar c : value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\')) out += c;
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString Int(qint64 value) { return QString::number(value); }

QString Decimal(double value) {
    // A NaN or an infinity has no literal; writing "nan" would change what the statement does.
    if (!std::isfinite(value))
        throw SqlError("a number that is not finite cannot be written into a statement");
    if (value == 0.0) return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e'))) return text;
    // Very large or very small values: keep the 15 significant digits without an exponent,
    // so every MySQL flavour reads the literal as an exact decimal.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, 14 - exponent);
    text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

QString LikeText(const QString& value) {
    QString escaped;
    escaped.reserve(value.size() + 4);
    for (QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return Text(escaped);
}

QString DateTimeText(const QDateTime& when) {
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DateTime(const QDateTime& when) { return QLatin1Char('\'') + DateTimeText(when) + QLatin1Char('\''); }

std::optional<qint64> ParseWholeNumber(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok) return std::nullopt;  // out of range
    return v;
}

std::optional<double> ParseRegionalNumber(const QString& text) {
    // Either plain digits or digits grouped by thousands points; an optional decimal comma.
    static const QRegularExpression regional(
        QStringLiteral("^(-?)([0-9]{1,3}(?:\\.[0-9]{3})+|[0-9]*)(?:,([0-9]+))?$"));
    const auto m = regional.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    whole.remove(QLatin1Char('.'));
    QString plain = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty()) plain += QLatin1Char('.') + fraction;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace ovreta::Sql
