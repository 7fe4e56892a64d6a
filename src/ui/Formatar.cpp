#include "ui/Formatar.h"

#include <QLineEdit>

namespace ovreta {

namespace {
void apply(QLineEdit* edit, TFormato kind, const QString& extra) {
    const QString formatted = FormatByKind(edit->text(), kind, extra);
    if (formatted != edit->text()) {
        edit->setText(formatted);
        edit->setCursorPosition(int(formatted.size()));
    }
}
}  // namespace

void Formatar(QLineEdit* edit, TFormato kind, const QString& extra) {
    apply(edit, kind, extra);
    // textEdited, not textChanged: setText from code (loading a record) must not be reformatted
    // a second time behind the caller's back.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, kind, extra] { apply(edit, kind, extra); });
}

}  // namespace ovreta
