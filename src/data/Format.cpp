/*
 * Turns digit strings into Brazilian display forms. FormatByKind strips the text down to its
 * digits with OnlyDigits and then chooses by kind: ApplyMask fills each '#' of a mask in turn, and
 * scaledDigits renders fixed decimals with a comma and thousands points. A partial input gives a
 * partial mask because filling stops when the digits run out, and surplus digits are dropped.
 */
#include "data/Format.h"

#include <QDate>
#include <QHash>

namespace ovreta {

namespace {

// An empty string counts as all digits.
bool allDigits(const QString& text) {
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

// digits / 10^decimals, regional with thousands points. Done on the digits themselves, so a
// long run of digits is never rounded through a double.
QString scaledDigits(const QString& digits, int decimals) {
    // Empty input counts as "0", and any non-digit character gives zero with the right number of
    // decimals, for example "0,00".
    QString d = digits.isEmpty() ? QStringLiteral("0") : digits;
    if (!allDigits(d)) return QStringLiteral("0,") + QString(decimals, QLatin1Char('0'));
    while (d.size() > 1 && d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
    // Padding keeps at least one whole digit. For example, "5" with 2 decimals becomes "005",
    // which gives "0,05", and "123456789" gives whole "1234567" and "1.234.567,89".
    d = d.rightJustified(decimals + 1, QLatin1Char('0'));
    const QString whole = d.left(d.size() - decimals);
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A point goes before every group of three digits counted from the right.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char('.');
        out += whole[i];
    }
    return out + QLatin1Char(',') + d.right(decimals);
}

}  // namespace

QString OnlyDigits(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    }
    return out;
}

QString FormatCents(const QString& digits) { return scaledDigits(digits, 2); }

QString FormatThousandths(const QString& digits) { return scaledDigits(digits, 3); }

// Stops as soon as the digits are used up, even before a literal. For example, mask "(##)
// ####-####" with "11" gives "(11". Digits beyond the mask's slots are ignored.
QString ApplyMask(const QString& mask, const QString& digits) {
    QString out;
    qsizetype next = 0;
    for (QChar m : mask) {
        if (next >= digits.size()) break;
        if (m == QLatin1Char('#'))
            out += digits[next++];
        else
            out += m;
    }
    return out;
}

QString StateRegistrationMask(const QString& digits, const QString& state) {
    static const QHash<QString, QString> masks = {
        {QStringLiteral("AC"), QStringLiteral("##.###.###/###-##")},
        {QStringLiteral("AL"), QStringLiteral("#########")},
        {QStringLiteral("AP"), QStringLiteral("#########")},
        {QStringLiteral("AM"), QStringLiteral("##.###.###-#")},
        {QStringLiteral("BA"), QStringLiteral("######-##")},
        {QStringLiteral("CE"), QStringLiteral("########-#")},
        {QStringLiteral("DF"), QStringLiteral("###########-##")},
        {QStringLiteral("ES"), QStringLiteral("#########")},
        {QStringLiteral("GO"), QStringLiteral("##.###.###-#")},
        {QStringLiteral("MA"), QStringLiteral("#########")},
        {QStringLiteral("MT"), QStringLiteral("##########-#")},
        {QStringLiteral("MS"), QStringLiteral("#########")},
        {QStringLiteral("MG"), QStringLiteral("###.###.###/####")},
        {QStringLiteral("PA"), QStringLiteral("##-######-#")},
        {QStringLiteral("PB"), QStringLiteral("########-#")},
        {QStringLiteral("PR"), QStringLiteral("########-##")},
        {QStringLiteral("PE"), QStringLiteral("##.#.###.#######-#")},
        {QStringLiteral("PI"), QStringLiteral("#########")},
        {QStringLiteral("RJ"), QStringLiteral("##.###.##-#")},
        {QStringLiteral("RN"), QStringLiteral("##.###.###-#")},
        {QStringLiteral("RS"), QStringLiteral("###/#######")},
        {QStringLiteral("RO"), QStringLiteral("###.#####-#")},
        {QStringLiteral("RR"), QStringLiteral("########-#")},
        {QStringLiteral("SC"), QStringLiteral("###.###.###")},
        {QStringLiteral("SP"), QStringLiteral("###.###.###.###")},
        {QStringLiteral("SE"), QStringLiteral("#########-#")},
        {QStringLiteral("TO"), QStringLiteral("###########")},
    };
    const auto it = masks.constFind(state);
    // An unknown state code, including one in lower case, gives an empty string.
    if (it == masks.constEnd()) return {};
    return ApplyMask(*it, digits);
}

// Fewer than eight digits come back masked but unchecked. A full date that does not exist, such as
// 31022024, gives an empty string, and digits past the eighth are ignored.
QString FormatDateDigits(const QString& digits) {
    const QString d = digits.left(8);
    const QString masked = ApplyMask(QStringLiteral("##/##/####"), d);
    if (d.size() < 8) return masked;
    return QDate::fromString(masked, QStringLiteral("dd/MM/yyyy")).isValid() ? masked : QString();
}

QString FormatByKind(const QString& text, TFormato kind, const QString& extra) {
    const QString d = OnlyDigits(text);
    switch (kind) {
        case TFormato::CNPJ:
            return ApplyMask(QStringLiteral("##.###.###/####-##"), d);
        case TFormato::CPF:
            return ApplyMask(QStringLiteral("###.###.###-##"), d);
        case TFormato::InscricaoEstadual:
            return StateRegistrationMask(d, extra);
        case TFormato::CNPJorCPF:
            // More than 11 digits takes the CNPJ mask, and 11 or fewer the CPF mask.
            return ApplyMask(
                d.size() > 11 ? QStringLiteral("##.###.###/####-##") : QStringLiteral("###.###.###-##"), d);
        case TFormato::TelefoneFixo:
            return ApplyMask(QStringLiteral("(##) ####-####"), d);
        case TFormato::Celular:
            return ApplyMask(QStringLiteral("(##) #####-####"), d);
        case TFormato::Personalizado:
            return ApplyMask(extra, d);
        case TFormato::Valor:
            return FormatCents(d);
        case TFormato::Money:
            // For example, "1234" with no extra gives "R$ 12,34".
            return (extra.isEmpty() ? QStringLiteral("R$") : extra) + QLatin1Char(' ') + FormatCents(d);
        case TFormato::CEP:
            return ApplyMask(QStringLiteral("##.###-###"), d);
        case TFormato::Dt:
            return FormatDateDigits(d);
        case TFormato::Peso:
            return FormatThousandths(d);
    }
    // Reached only for a value outside the listed kinds, and returns the text unchanged.
    return text;
}

}  // namespace ovreta
