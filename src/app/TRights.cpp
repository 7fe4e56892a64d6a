#include "app/TRights.h"

#include "app/PasswordDigest.h"

namespace ovreta {

const QStringList& RightColumns() {
    static const QStringList list{QStringLiteral("client_view"),     QStringLiteral("client_insert"),
                                  QStringLiteral("client_update"),   QStringLiteral("client_delete"),
                                  QStringLiteral("district_view"),   QStringLiteral("district_insert"),
                                  QStringLiteral("district_update"), QStringLiteral("district_delete"),
                                  QStringLiteral("category_view"),   QStringLiteral("category_insert"),
                                  QStringLiteral("category_update"), QStringLiteral("category_delete"),
                                  QStringLiteral("product_view"),    QStringLiteral("product_insert"),
                                  QStringLiteral("product_update"),  QStringLiteral("product_delete"),
                                  QStringLiteral("payment_view"),    QStringLiteral("payment_insert"),
                                  QStringLiteral("payment_update"),  QStringLiteral("payment_delete"),
                                  QStringLiteral("report_sale"),     QStringLiteral("report_best_seller"),
                                  QStringLiteral("report_revenues"), QStringLiteral("bill_view"),
                                  QStringLiteral("bill_receive"),    QStringLiteral("bill_detail"),
                                  QStringLiteral("bill_print")};
    return list;
}

bool RightNeedsPrompt(const TDataset& operators, const QString& right) {
    if (operators.eof()) return true;  // nobody logged in: nobody may go on alone
    if (operators.asString(QStringLiteral("level")) == kNivelAdministrador) return false;
    if (right == kRightAdmin) return true;
    if (!RightColumns().contains(right) || operators.fieldIndex(right) < 0) return true;
    // Only an explicit "n" refuses: an empty or unexpected value grants.
    return operators.asString(right) == QStringLiteral("n");
}

bool IsAdministratorPassword(const TDataset& operators, const QString& typed) {
    const QString digest = PasswordDigest(typed);
    for (int row = 0; row < operators.rowCount(); ++row) {
        if (operators.value(row, QStringLiteral("level")).toString() != kNivelAdministrador) continue;
        if (operators.value(row, QStringLiteral("password"))
                .toString()
                .compare(digest, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace ovreta
