#pragma once
// Formatar on an edit box: the box's text is reformatted as the operator types (money with a
// decimal comma, phones with their mask, dates ...).
#include "data/Format.h"

class QLineEdit;

namespace ovreta {

// Reformats edit's text now and after every change the operator makes; the cursor stays at
// the end, where typing continues.
void Formatar(QLineEdit* edit, TFormato kind, const QString& extra = {});

}  // namespace ovreta
