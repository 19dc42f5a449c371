#include "shell/icons.hpp"

#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace vantero {

QPixmap paintSunIcon(int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double c = size / 2.0;
    painter.setPen(QPen(colour, std::max(1.5, size / 16.0), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        painter.save();
        painter.translate(c, c);
        painter.rotate(i * 45.0);
        painter.drawLine(QPointF(0, size * 0.30), QPointF(0, size * 0.44));
        painter.restore();
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(c, c), size * 0.2, size * 0.2);
    return pixmap;
}

QPixmap paintLockIcon(int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, std::max(1.2, size / 10.0)));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(size * 0.28, size * 0.08, size * 0.44, size * 0.5), 0, 180 * 16);
    painter.drawLine(QPointF(size * 0.28, size * 0.33), QPointF(size * 0.28, size * 0.45));
    painter.drawLine(QPointF(size * 0.72, size * 0.33), QPointF(size * 0.72, size * 0.45));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(size * 0.18, size * 0.45, size * 0.64, size * 0.47), size * 0.08, size * 0.08);
    return pixmap;
}

QIcon workspaceSectionIcon(const QWidget* widget, int index) {
    static const QStyle::StandardPixmap icons[] = {
        QStyle::SP_DirIcon,                 // folder
        QStyle::SP_DirHomeIcon,             // roof
        QStyle::SP_DriveNetIcon,            // wiring schema
        QStyle::SP_DesktopIcon,             // solar panel
        QStyle::SP_DriveHDIcon,             // inventory box
        QStyle::SP_FileDialogContentsView,  // insights
        QStyle::SP_BrowserReload,           // compare arrows
        QStyle::SP_FileDialogDetailedView,  // check list
        QStyle::SP_FileDialogListView,      // construction
        QStyle::SP_FileIcon,                // PDF document
        QStyle::SP_DriveFDIcon,             // electrical services
        QStyle::SP_FileDialogInfoView,      // analytics
    };
    if (index < 0 || index >= static_cast<int>(std::size(icons))) return {};
    return widget->style()->standardIcon(icons[index]);
}

}  // namespace vantero
