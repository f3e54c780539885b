/*
 * Paints the icon afresh on each call, disc first and letter over it.
 */
#include "ui/information_icon.h"

#include <QPainter>
#include <QPixmap>

namespace morlaine {

QIcon InformationIcon() {
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(32, 96, 208));
    // The pen adds half a pixel per side, so the disc spans 1 to 19.
    painter.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(8.5, 4, 3, 3));
    painter.drawRect(QRectF(8.5, 8, 3, 8));
    // The painter must release the pixmap before the icon takes it.
    painter.end();
    return QIcon(picture);
}

} // namespace morlaine
