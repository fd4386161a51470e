#include "platform/qt/qt_toolkit.h"

#include "platform/error.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/application_start.h"
#include "platform/qt/deferred_icon_style.h"
#include "platform/qt/form_window.h"
#include "platform/qt/look.h"
#include "platform/qt/program_icon.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace platform::qt {

QtToolkit::QtToolkit(int argc, char** argv) : m_argc(argc) {
    // The menu bar stays in the window, above the client area, also on desktops with a global
    // menu bar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    m_application = start_application(m_argc, argv);
    QApplication::setApplicationName(QStringLiteral("RACEFEED"));
    QGuiApplication::setDesktopFileName(QStringLiteral("racefeed"));
    // The program ends only by ending: closing a window never quits it on its own.
    QApplication::setQuitOnLastWindowClosed(false);
    // The style the application picked, but for an icon that menu bars ask for at once and
    // rarely show; the application owns it.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()));
    // Menus and message boxes in the Japanese desktop's own proportional Gothic.
    QApplication::setFont(
        to_qfont({.name = "ＭＳ Ｐゴシック", .points = 9, .weight = ui::FontWeight::Normal}));
    install_accessibility();
}

QtToolkit::~QtToolkit() {
    destroy_windows();
    if (m_screen_cursor_set)
        QGuiApplication::restoreOverrideCursor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_icon.reset();
    m_application.reset();
}

int QtToolkit::serve(ui::Form&) {
    return QApplication::exec();
}

void QtToolkit::end_native_loops() {
    // An open menu goes first; a popup that will not close stops the sweep rather than hang it.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    for (QEventLoop* loop : m_modal_loops)
        loop->exit(0);
    QCoreApplication::exit(0);
}

void QtToolkit::serve_busy(const std::function<bool()>& finished) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished())
            loop.exit(0);
    });
    poll.start(5);
    if (!finished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

const QIcon& QtToolkit::program_icon() const {
    if (!m_icon)
        m_icon = std::make_unique<QIcon>(make_program_icon());
    return *m_icon;
}

std::unique_ptr<FormWindow> QtToolkit::make_window(ui::Form& form, FormWindow* opener) {
    auto window = std::make_unique<FormWindow>(*this, form);
    if (opener) {
        // Keeps a dialog above the window that opened it.
        window->winId();
        if (QWindow* opener_handle = opener->windowHandle())
            window->windowHandle()->setTransientParent(opener_handle);
    }
    window->follow_place();
    return window;
}

// The open windows are a stack, each modal one owned by the window under it and transient for
// it. They are minimised and restored together: a modal window that a window manager lets the
// user minimise takes its owners along, and restoring any of them brings back all, the top one
// active, so that the window that blocks the others is never out of reach.
void QtToolkit::window_state_changed(FormWindow& window) {
    if (m_following_state || ending() || open_windows().size() < 2)
        return;
    m_following_state = true;
    const bool minimised = window.isMinimized();
    for (const auto& open : open_windows()) {
        if (open.window.get() == &window || open.window->isMinimized() == minimised)
            continue;
        if (minimised)
            open.window->showMinimized();
        else
            open.window->showNormal();
    }
    if (!minimised) {
        FormWindow* top = top_window();
        top->raise();
        top->activateWindow();
    }
    m_following_state = false;
}

void QtToolkit::retire(std::unique_ptr<FormWindow> window) {
    if (QEventLoop* loop = window->modal_loop())
        loop->exit(0);
    window->set_modal_loop(nullptr);
    window->detach();
    window->hide();
    // Later, not now: the window may be in the middle of delivering the action that closed it.
    window.release()->deleteLater();
}

void QtToolkit::show_window(FormWindow& window) {
    window.follow_focus();
    window.show();
    window.raise();
    window.activateWindow();
}

void QtToolkit::serve_modal(ui::Form& form, FormWindow& window) {
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    window.set_modal_loop(&loop);
    form.focus_first();
    show_window(window);
    if (!form.closed() && !ending()) {
        m_modal_loops.push_back(&loop);
        loop.exec(QEventLoop::DialogExec);
        m_modal_loops.pop_back();
    }
    if (FormWindow* still_open = this->window(form); still_open && still_open->modal_loop() == &loop)
        still_open->set_modal_loop(nullptr);
}

void QtToolkit::message_box(std::string_view text, std::string_view title) {
    QWidget* parent = top_window();
    QMessageBox box(QMessageBox::Warning, to_qstring(title), to_display_text(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("message_box"));
    box.exec();
}

ui::Size QtToolkit::screen_size() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {to_twips(1024), to_twips(768)};
    const QSize size = screen->geometry().size();
    return {to_twips(size.width()), to_twips(size.height())};
}

int QtToolkit::menu_bar_height() const {
    if (m_menu_bar_height < 0) {
        QMenuBar bar;
        bar.addMenu(QStringLiteral("&F"));
        m_menu_bar_height = bar.sizeHint().height();
    }
    return m_menu_bar_height;
}

ui::Size QtToolkit::frame_extent(const ui::Form& form) const {
    if (const FormWindow* shown = window(form); shown && shown->isVisible()) {
        const QRect frame = shown->frameGeometry();
        const QRect inner = shown->geometry();
        if (frame != inner || QGuiApplication::platformName() == QLatin1String("offscreen")) {
            m_decoration_pixels = {frame.width() - inner.width(), frame.height() - inner.height()};
            m_decoration_known = true;
        }
        const QSize client = shown->client_area()->size();
        return {to_twips(frame.width() - client.width()), to_twips(frame.height() - client.height())};
    }
    if (!m_decoration_known) {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
            m_decoration_pixels = {0, 0};
        } else {
            // Until a window has been shown: a border and a caption as a typical window
            // manager draws them.
            const QStyle* style = QApplication::style();
            const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
            const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
            m_decoration_pixels = {2 * border, 2 * border + caption};
        }
    }
    const int menu = form.menus().empty() ? 0 : menu_bar_height();
    return {to_twips(m_decoration_pixels.width), to_twips(m_decoration_pixels.height + menu)};
}

void QtToolkit::show_screen_pointer(ui::MousePointer pointer) {
    const auto shape = cursor_shape(pointer);
    if (!shape) {
        if (m_screen_cursor_set)
            QGuiApplication::restoreOverrideCursor();
        m_screen_cursor_set = false;
        return;
    }
    if (m_screen_cursor_set) {
        QGuiApplication::changeOverrideCursor(QCursor(*shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(*shape));
        m_screen_cursor_set = true;
    }
}

} // namespace platform::qt
