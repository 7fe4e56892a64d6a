#include "app/PasswordDigest.h"

#include <QCryptographicHash>
#include <QList>

namespace ovreta {

QString PasswordDigest(const QString& password) {
    QByteArray bytes;
    // By code point: a character outside the BMP is one "?", not two.
    for (char32_t c : password.toUcs4()) bytes.append(c < 128 ? char(c) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

}  // namespace ovreta
