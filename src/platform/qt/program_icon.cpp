#include "platform/qt/program_icon.h"

#include <QImage>
#include <QPixmap>
#include <QResource>

namespace platform::qt {

QIcon make_program_icon() {
    // Drawn from resources/racefeed.svg when the program is built: the version window's 32
    // and a 64 that window managers scale down from. Larger pictures come from the SVG
    // installed with the desktop entry. The pictures are bare pixels: reading an image file
    // would load every image format plugin first.
    QIcon icon;
    for (int size : {32, 64}) {
        const QByteArray pixels =
            QResource(QStringLiteral(":/racefeed/racefeed-%1.rgba").arg(size)).uncompressedData();
        if (pixels.size() != static_cast<qsizetype>(size) * size * 4)
            continue;
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, size * 4,
                           QImage::Format_RGBA8888_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace platform::qt
