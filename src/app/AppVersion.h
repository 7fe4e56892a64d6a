#pragma once
// The program's version as the desk shows it and stores it in mt_settings.version.
#include <QString>

namespace ovreta {

// "2.0.0.0" -> "2.0.0": the build number is not shown. Text that is not four numbers is
// returned unchanged.
QString VersionText(const QString& fourNumbers);
// The version of this build (the project version), as VersionText gives it.
QString ProgramVersion();

}  // namespace ovreta
