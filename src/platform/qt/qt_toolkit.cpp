#include "platform/qt/qt_toolkit.h"

#include "platform/error.h"
#include "platform/qt/accessibility.h"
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
#include <QWindow>

#include <algorithm>

namespace platform::qt {

QtToolkit::QtToolkit(int argc, char** argv) : m_argc(argc) {
    // The menu bar stays in the window, above the client area, also on desktops with a global
    // menu bar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    m_application = std::make_unique<QApplication>(m_argc, argv);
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
    for (const auto& open : m_windows) {
        open.window->detach();
        delete open.window;
    }
    m_windows.clear();
    if (m_screen_cursor_set)
        QGuiApplication::restoreOverrideCursor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_icon.reset();
    m_application.reset();
}

int QtToolkit::run(ui::Form& main_form) {
    try {
        main_form.load();
    } catch (const ProgramEnd&) {
        end_now();
        return 0;
    }
    show(main_form);
    if (m_ending)
        return 0;
    const int result = QApplication::exec();
    return m_ending ? 0 : result;
}

void QtToolkit::deliver(const std::function<void()>& action) noexcept {
    if (m_ending)
        return;
    try {
        action();
    } catch (const ProgramEnd&) {
        end_now();
    }
}

void QtToolkit::end_now() {
    m_ending = true;
    // An open menu goes first; a popup that will not close stops the sweep rather than hang it.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    while (!m_windows.empty()) {
        FormWindow* window = m_windows.back().window;
        m_windows.pop_back();
        retire(*window);
    }
    for (QEventLoop* loop : m_modal_loops)
        loop->exit(0);
    QCoreApplication::exit(0);
}

const QIcon& QtToolkit::program_icon() const {
    if (!m_icon)
        m_icon = std::make_unique<QIcon>(make_program_icon());
    return *m_icon;
}

FormWindow* QtToolkit::window(const ui::Form& form) const {
    auto found = std::find_if(m_windows.begin(), m_windows.end(),
                              [&](const OpenWindow& open) { return open.form == &form; });
    return found == m_windows.end() ? nullptr : found->window;
}

FormWindow& QtToolkit::open_window(ui::Form& form) {
    if (FormWindow* existing = window(form))
        return *existing;
    auto* window = new FormWindow(*this, form);
    if (!m_windows.empty()) {
        // Keeps a dialog above the window that opened it.
        window->winId();
        if (QWindow* opener = m_windows.back().window->windowHandle())
            window->windowHandle()->setTransientParent(opener);
    }
    m_windows.push_back({&form, window});
    window->move(to_pixels(form.left()), to_pixels(form.top()));
    return *window;
}

// The open windows are a stack, each modal one owned by the window under it and transient for
// it. They are minimised and restored together: a modal window that a window manager lets the
// user minimise takes its owners along, and restoring any of them brings back all, the top one
// active, so that the window that blocks the others is never out of reach.
void QtToolkit::window_state_changed(FormWindow& window) {
    if (m_following_state || m_ending || m_windows.size() < 2)
        return;
    m_following_state = true;
    const bool minimised = window.isMinimized();
    for (const auto& open : m_windows) {
        if (open.window == &window || open.window->isMinimized() == minimised)
            continue;
        if (minimised)
            open.window->showMinimized();
        else
            open.window->showNormal();
    }
    if (!minimised) {
        FormWindow* top = m_windows.back().window;
        top->raise();
        top->activateWindow();
    }
    m_following_state = false;
}

void QtToolkit::retire(FormWindow& window) {
    if (QEventLoop* loop = window.modal_loop())
        loop->exit(0);
    window.set_modal_loop(nullptr);
    window.detach();
    window.hide();
    // Later, not now: the window may be in the middle of delivering the action that closed it.
    window.deleteLater();
}

void QtToolkit::show(ui::Form& form) {
    if (m_ending || form.closed())
        return;
    FormWindow& window = open_window(form);
    form.focus_first();
    window.follow_focus();
    window.show();
    window.raise();
    window.activateWindow();
}

void QtToolkit::show_modal(ui::Form& form) {
    if (m_ending)
        throw ProgramEnd{};
    if (form.closed())
        return;
    FormWindow& window = open_window(form);
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    window.set_modal_loop(&loop);
    form.focus_first();
    window.follow_focus();
    window.show();
    window.raise();
    window.activateWindow();
    if (!form.closed() && !m_ending) {
        m_modal_loops.push_back(&loop);
        loop.exec(QEventLoop::DialogExec);
        m_modal_loops.pop_back();
    }
    if (FormWindow* still_open = this->window(form); still_open && still_open->modal_loop() == &loop)
        still_open->set_modal_loop(nullptr);
    if (m_ending)
        throw ProgramEnd{};
}

void QtToolkit::form_closed(ui::Form& form) {
    auto found = std::find_if(m_windows.begin(), m_windows.end(),
                              [&](const OpenWindow& open) { return open.form == &form; });
    if (found == m_windows.end())
        return;
    FormWindow* window = found->window;
    m_windows.erase(found);
    retire(*window);
}

void QtToolkit::message_box(std::string_view text, std::string_view title) {
    QWidget* parent = m_windows.empty() ? nullptr : m_windows.back().window;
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

void QtToolkit::set_screen_pointer(ui::MousePointer pointer) {
    // One value for the whole screen, not a stack: the default ends any hourglass.
    m_screen_pointer = pointer;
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

void QtToolkit::control_changed(ui::Control& control, ui::Property property) {
    if (FormWindow* shown = window(control.form()))
        shown->control_changed(control, property);
}

void QtToolkit::menu_changed(ui::MenuItem& item, ui::Property property) {
    if (FormWindow* shown = window(item.form()))
        shown->menu_changed(item, property);
}

void QtToolkit::form_changed(ui::Form& form, ui::Property property) {
    if (FormWindow* shown = window(form))
        shown->form_changed(property);
}

} // namespace platform::qt
