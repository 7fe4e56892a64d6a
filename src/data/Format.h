#pragma once
// The as-you-type formats of edit boxes, as pure text functions. The widget binding
// (Formatar on a QLineEdit) lives in src/ui.
#include <QString>

namespace ovreta {

enum class TFormato {
    CNPJ, CPF, InscricaoEstadual, CNPJorCPF, TelefoneFixo, Celular, Personalizado,
    Valor, Money, CEP, Dt, Peso
};

QString OnlyDigits(const QString& text);
QString FormatCents(const QString& digits);        // "12345" -> "123,45"; bad -> "0,00"
QString FormatThousandths(const QString& digits);  // "1500" -> "1,500"; bad -> "0,000"
QString ApplyMask(const QString& mask, const QString& digits);
QString StateRegistrationMask(const QString& digits, const QString& state);
QString FormatDateDigits(const QString& digits);
// The formatting core of Formatar: the box's text in, the text to put back out.
// Formatting a formatted text gives the same text.
QString FormatByKind(const QString& text, TFormato kind, const QString& extra = {});

}  // namespace ovreta
