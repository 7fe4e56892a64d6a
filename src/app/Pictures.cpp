#include "app/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace ovreta {

QPixmap SvgPixmap(const QString& path, const QSize& size, qreal ratio) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return {};
    QPixmap pix(size * ratio);
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pix;
}

QIcon SvgIcon(const QString& path, const QSize& size) {
    QIcon icon;
    icon.addPixmap(SvgPixmap(path, size, 2.0));
    return icon;
}

}  // namespace ovreta
