#include "platform/qt/program_icon.h"

#include <QPixmap>

namespace platform::qt {

QIcon make_program_icon() {
    // Drawn from resources/racefeed.svg when the program is built: the version window's 32
    // and a 64 that window managers scale down from. Larger pictures come from the SVG
    // installed with the desktop entry.
    QIcon icon;
    for (const char* file : {":/racefeed/racefeed-32.png", ":/racefeed/racefeed-64.png"})
        icon.addPixmap(QPixmap(QString::fromLatin1(file)));
    return icon;
}

} // namespace platform::qt
