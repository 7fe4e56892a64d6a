#pragma once
// How operator passwords are stored: the lower-case hexadecimal MD5 of the text, each
// character taken as one byte of 7-bit ASCII and anything beyond ASCII as "?".
#include <QString>

namespace ovreta {

QString PasswordDigest(const QString& password);

}  // namespace ovreta
