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
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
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
