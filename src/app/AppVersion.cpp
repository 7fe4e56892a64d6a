#include "app/AppVersion.h"

#include <QStringList>

#ifndef OVRETA_VERSION
#error "OVRETA_VERSION must come from the build (the project version)"
#endif

namespace ovreta {

QString VersionText(const QString& fourNumbers) {
    const QStringList parts = fourNumbers.split(QLatin1Char('.'));
    if (parts.size() != 4) return fourNumbers;
    for (const QString& p : parts) {
        bool ok = false;
        p.toUInt(&ok);
        if (!ok || p.isEmpty()) return fourNumbers;
    }
    // Dropping the last number (not just the last two characters) keeps "2.0.0" for build 12 too.
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

QString ProgramVersion() { return VersionText(QStringLiteral(OVRETA_VERSION)); }

}  // namespace ovreta
