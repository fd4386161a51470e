#include "platform/qt/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace platform::qt {

QIcon make_program_icon() {
    QSvgRenderer renderer(QStringLiteral(":/racefeed/racefeed.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    // The version window's 32 and a 64 that window managers scale down from; larger pictures
    // come from the SVG installed with the desktop entry. Each size drawn costs start-up time.
    for (int size : {32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace platform::qt
