#pragma once

#include <QProxyStyle>

namespace platform::qt {

// The application's own style, unchanged but for one thing: the icon of a menu bar's overflow
// button is read from its pictures only when it is first drawn. Every menu bar asks for that
// icon when it is made, and the first picture Qt reads loads every image format plugin, though
// the menus of these fixed windows always fit and the button never shows.
class DeferredIconStyle : public QProxyStyle {
public:
    // Takes over `base`, the style the application would use.
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace platform::qt
