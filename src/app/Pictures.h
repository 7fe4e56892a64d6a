#pragma once
// The program's own pictures (SVG in the resources), drawn at the size they are shown.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace ovreta {

// Renders the SVG at size (device pixels follow the screen's ratio). A null pixmap when the
// picture is missing.
QPixmap SvgPixmap(const QString& path, const QSize& size, qreal ratio = 1.0);
QIcon SvgIcon(const QString& path, const QSize& size);

}  // namespace ovreta
