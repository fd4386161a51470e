#include "platform/qt/deferred_icon_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform::qt {

namespace {

// An icon that asks for the real one the first time it is measured or drawn, then answers as
// that one does.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    // As the style's own pixmap icons paint: the pixmap for the rectangle's device pixels,
    // drawn into the rectangle.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }
    // A scaled pixmap is left to QIconEngine, which asks pixmap() for it as the style's own
    // pixmap icons do.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return real().pixmap(size, 1.0, mode, state);
    }
    // The size of the pixmap it would give: QIcon::actualSize would scale the size once more.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return real().availableSizes(mode, state);
    }
    // The style's pictures are compiled into Qt: not null, and no need to read them to say so.
    bool isNull() override { return m_icon && m_icon->isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& real() {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The widget decides the direction of the arrow; it may be gone when the icon is drawn,
    // and then the application's direction is taken, as the style itself does without one.
    QPointer<const QWidget> asker(widget);
    QPointer<const QStyle> base(baseStyle());
    return QIcon(new DeferredIconEngine([base, icon, asker] {
        const QStyle* style = base ? base.data() : QApplication::style();
        return style->standardIcon(icon, nullptr, asker.data());
    }));
}

} // namespace platform::qt
