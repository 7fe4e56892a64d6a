#pragma once
// Who may go on: the logged-in operator's level and right columns, and the administrator
// password that lets an operator through without the right.
#include "data/TDataset.h"

#include <QString>
#include <QStringList>

namespace ovreta {

// The right columns of mt_operator, in table order.
const QStringList& RightColumns();
// "admin" asks for an administrator, not for a column.
inline const QString kRightAdmin = QStringLiteral("admin");
inline const QString kNivelAdministrador = QStringLiteral("Administrador");

// True when the current row of operators (the logged-in operator) may not go on by himself and
// the access prompt must be shown: not an administrator and, for a column, the column holds
// exactly "n". A name that is neither "admin" nor a right column asks for the prompt too.
bool RightNeedsPrompt(const TDataset& operators, const QString& right);

// True when some administrator among operators has the digest of typed as password (letter
// case of the stored digest ignored). Leaves the current row where it is.
bool IsAdministratorPassword(const TDataset& operators, const QString& typed);

}  // namespace ovreta
