#pragma once

#include "platform/qt/control_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "support/temp_system.h"
#include "toolkit/program_driver.h"
#include "toolkit/user.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFocusFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qt_tests {

namespace ui = platform::ui;
using platform::qt::FormWindow;

// What a program over the Qt toolkit works on, made before it: a temporary Windows system (a
// Wine prefix) and the toolkit.
struct QtSystem {
    test_support::TempSystem system;
    char name[9] = "qt_tests";
    char* argv[2] = {name, nullptr};
    platform::qt::QtToolkit toolkit{1, argv};
};

// The shared toolkit suite's driver for the Qt toolkit (see toolkit/suite.h): the program's
// composition over a temporary Windows system (toolkit/program_driver.h), and QTest's mouse and
// key events sent to the real widgets. It does not call the forms' own methods for what a user
// does.
class QtDriver : public toolkit_tests::ProgramDriver<QtDriver, QtSystem, FormWindow> {
public:
    static constexpr std::string_view line_break = "\n";
    using Later = std::unique_ptr<QTimer>;

    static bool any_window_visible() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                return true;
        return false;
    }

    // A single-shot timer of its own, stopped when it goes.
    [[nodiscard]] static Later later(std::function<void()> action) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, std::move(action));
        timer->start(0);
        return timer;
    }

    static bool window_shown(std::string_view form_name) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == qt_name(form_name) && window->isVisible())
                return true;
        return false;
    }

    bool wait_until_active(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        return window && QTest::qWaitForWindowActive(window);
    }

    // From a thread other than the toolkit's: whether a call queued to the form's window runs and
    // the window then paints what it was told to update, each within five seconds.
    bool answers_and_repaints(const ui::Form& form) const {
        struct Seen {
            std::atomic<bool> answered = false;
            std::atomic<int> paints = 0;
        };
        // Counts the window's paints; goes with the window.
        struct PaintCounter : QObject {
            PaintCounter(QObject* window, std::shared_ptr<Seen> seen)
                : QObject(window), m_seen(std::move(seen)) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint)
                    ++m_seen->paints;
                return false;
            }
            std::shared_ptr<Seen> m_seen;
        };
        FormWindow* window = toolkit.window(form);
        if (!window)
            return false;
        const auto seen = std::make_shared<Seen>();
        QMetaObject::invokeMethod(
            window,
            [seen, window] {
                window->installEventFilter(new PaintCounter(window, seen));
                window->update();
                seen->answered = true;
            },
            Qt::QueuedConnection);
        const auto within_five_seconds = [](const std::function<bool()>& done) {
            for (QDeadlineTimer deadline(5000); !deadline.hasExpired();
                 std::this_thread::sleep_for(std::chrono::milliseconds(10)))
                if (done())
                    return true;
            return false;
        };
        return within_five_seconds([&] { return seen->answered.load(); }) &&
               within_five_seconds([&] { return seen->paints > 0; });
    }

    // Runs `user` on the modal window of the form named `form_name` once it is shown and active,
    // while `open` waits for it to close; a window that `user` left open is closed.
    void while_open(const char* form_name, const std::function<void(FormWindow&)>& user,
                    const std::function<void()>& open) {
        bool ran = false;
        const Later turn = later([&] {
            FormWindow* shown = nullptr;
            for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QTest::qWait(10)) {
                shown = dynamic_cast<FormWindow*>(QApplication::activeWindow());
                if (shown && shown->objectName() == QLatin1String(form_name))
                    break;
                shown = nullptr;
            }
            if (!shown)
                return;
            ran = true;
            user(*shown);
            if (shown->form())
                shown->form()->close();
        });
        // A window that never became active would leave the modal loop waiting.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [this] {
            for (const auto& window : QApplication::topLevelWidgets())
                if (auto* form_window = dynamic_cast<FormWindow*>(window);
                    form_window && form_window != main_window && form_window->form())
                    form_window->form()->close();
        });
        rescue.start(15000);
        open();
        EXPECT_TRUE(ran) << form_name << " did not become active";
    }

    void click(const ui::Form& form, std::string_view control) const {
        if (QWidget* widget = widget_of(form, control))
            QTest::mouseClick(target_of(widget), Qt::LeftButton);
    }
    void click_line(const ui::Form& form, std::string_view list_name, int line,
                    toolkit_tests::Clicks clicks = toolkit_tests::Clicks::Single) const {
        auto* list = qobject_cast<QListWidget*>(widget_of(form, list_name));
        QListWidgetItem* item = list ? list->item(line) : nullptr;
        ASSERT_NE(item, nullptr) << list_name << " line " << line;
        // Scrolled into sight first, as a user would.
        list->scrollToItem(item);
        const QPoint centre = list->visualItemRect(item).center();
        if (clicks == toolkit_tests::Clicks::Double)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    void type(const ui::Form& form, std::string_view control, std::string_view text) const {
        if (QWidget* widget = widget_of(form, control))
            QTest::keyClicks(widget, QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    }
    static void press(toolkit_tests::Key key,
                      toolkit_tests::Modifiers modifiers = toolkit_tests::Modifiers::None) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        const Qt::KeyboardModifiers held = modifiers == toolkit_tests::Modifiers::Shift ? Qt::ShiftModifier
                                           : modifiers == toolkit_tests::Modifiers::Control
                                               ? Qt::ControlModifier
                                               : Qt::NoModifier;
        QTest::keyClick(focused, qt_key(key), held);
    }
    // As the window manager's close box does: the window is asked to close.
    void click_close_box(const ui::Form& form) const {
        if (FormWindow* window = toolkit.window(form))
            window->close();
    }

    void choose_menu_item(const ui::Form& form, std::string_view item) const {
        if (QAction* action = action_of(form, item))
            action->trigger();
    }
    // Pops the menu up where the user's click would; it may end the program before it shows.
    void open_menu(const ui::Form& form, std::string_view menu_name,
                   const std::function<void()>& look) const {
        FormWindow* window = toolkit.window(form);
        QPointer<QMenu> menu = window ? window->findChild<QMenu*>(qt_name(menu_name)) : nullptr;
        ASSERT_NE(menu, nullptr) << menu_name;
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        const bool settled = QTest::qWaitFor([&] { return !menu || toolkit.ending() || menu->isVisible(); });
        EXPECT_TRUE(settled) << menu_name << " did not open";
        if (menu && menu->isVisible() && look)
            look();
        if (menu)
            menu->close();
    }

    static void set_clipboard(std::string_view text) {
        QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    }
    void paste(const ui::Form& form, std::string_view control, toolkit_tests::Paste how,
               std::string_view text) const {
        auto* box = qobject_cast<QLineEdit*>(widget_of(form, control));
        ASSERT_NE(box, nullptr) << control;
        set_clipboard(text);
        box->end(false);
        switch (how) {
        case toolkit_tests::Paste::Paste:
            box->paste();
            break;
        case toolkit_tests::Paste::ShiftInsert:
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case toolkit_tests::Paste::InputMethod: {
            QInputMethodEvent composed;
            composed.setCommitString(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
            QApplication::sendEvent(box, &composed);
            break;
        }
        }
    }

    [[nodiscard]] static Later answer_message_box(std::function<void(const toolkit_tests::Message&)> look) {
        return later([look] {
            QMessageBox* box = nullptr;
            const bool shown = QTest::qWaitFor([&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->isVisible();
            });
            EXPECT_TRUE(shown) << "no message box showed";
            if (!shown)
                return;
            look({.text = box->text().toStdString(),
                  .title = box->windowTitle().toStdString(),
                  .warning = box->icon() == QMessageBox::Warning,
                  .only_ok = box->standardButtons() == QMessageBox::Ok});
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    }
    [[nodiscard]] static Later note_messages(std::vector<std::string>& into) {
        auto timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [&into] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    into.push_back(box->text().toStdString());
                    box->accept();
                }
            }
        });
        timer->start(50);
        return timer;
    }

    static std::string focus_name(const ui::Form&) {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName().toStdString() : "(none)";
    }
    // The focus mark stands round the widget with the focus.
    bool focus_marked(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        auto* mark = window ? window->findChild<QFocusFrame*>() : nullptr;
        return mark && mark->widget() == QApplication::focusWidget() && mark->isVisible();
    }

    bool checked(const ui::Form& form, std::string_view control) const {
        auto* button = qobject_cast<QAbstractButton*>(widget_of(form, control));
        return button && button->isChecked();
    }
    bool enabled(const ui::Form& form, std::string_view control) const {
        QWidget* widget = widget_of(form, control);
        return widget && widget->isEnabled();
    }
    bool visible(const ui::Form& form, std::string_view control) const {
        QWidget* widget = widget_of(form, control);
        return widget && widget->isVisible();
    }
    std::string text(const ui::Form& form, std::string_view control) const {
        QWidget* widget = widget_of(form, control);
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text().toStdString();
        if (auto* box = qobject_cast<QLineEdit*>(widget))
            return box->text().toStdString();
        if (auto* drives = qobject_cast<QComboBox*>(widget))
            return drives->currentText().toStdString();
        return {};
    }
    std::string caption(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        return window ? window->windowTitle().toStdString() : std::string{};
    }
    toolkit_tests::Pixels client_size(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        const QSize size = window ? window->client_area()->size() : QSize();
        return {0, 0, size.width(), size.height()};
    }
    // Where a control's widget lies in its window's client area.
    toolkit_tests::Pixels place_in_client(const ui::Form& form, std::string_view control) const {
        FormWindow* window = toolkit.window(form);
        QWidget* widget = widget_of(form, control);
        if (!window || !widget)
            return {};
        const QPoint at = widget->mapTo(window->client_area(), QPoint(0, 0));
        return {at.x(), at.y(), widget->width(), widget->height()};
    }
    std::vector<std::string> lines(const ui::Form& form, std::string_view list_name) const {
        std::vector<std::string> found;
        if (auto* list = qobject_cast<QListWidget*>(widget_of(form, list_name)))
            for (int i = 0; i < list->count(); ++i)
                found.push_back(list->item(i)->text().toStdString());
        return found;
    }
    // The line picked, or the current one where none is: -1 for neither.
    int selected_line(const ui::Form& form, std::string_view list_name) const {
        auto* list = qobject_cast<QListWidget*>(widget_of(form, list_name));
        if (!list)
            return -1;
        const auto picked = list->selectedItems();
        return picked.isEmpty() ? list->currentRow() : list->row(picked.front());
    }
    // A box of lines: whether its text is taller than the box, and whether it is scrolled.
    bool overflows(const ui::Form& form, std::string_view box_name) const {
        auto* box = qobject_cast<QTextEdit*>(widget_of(form, box_name));
        return box && box->verticalScrollBar()->maximum() > 0;
    }
    bool scrolled(const ui::Form& form, std::string_view box_name) const {
        auto* box = qobject_cast<QTextEdit*>(widget_of(form, box_name));
        return !box || box->verticalScrollBar()->value() != 0;
    }
    void turn_wheel_down(const ui::Form& form, std::string_view control) const {
        QWidget* widget = widget_of(form, control);
        if (!widget)
            return;
        QWidget* target = target_of(widget);
        const QPointF inside(4, 4);
        QWheelEvent wheel(inside, target->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    bool menu_checked(const ui::Form& form, std::string_view item) const {
        QAction* action = action_of(form, item);
        return action && action->isChecked();
    }
    static bool menu_shown() { return QApplication::activePopupWidget() != nullptr; }
    // A modal window other than this one takes the application's input.
    bool blocked_by_modal(const ui::Form& form) const {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != toolkit.window(form);
    }

private:
    static QString qt_name(std::string_view name) {
        return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    }
    QWidget* widget_of(const ui::Form& form, std::string_view control_name) const {
        FormWindow* window = toolkit.window(form);
        const ui::Control* control = form.find_control(control_name);
        QWidget* widget =
            window && control && window->view(*control) ? window->view(*control)->widget() : nullptr;
        EXPECT_NE(widget, nullptr) << form.name() << " has no widget " << control_name;
        return widget;
    }
    QAction* action_of(const ui::Form& form, std::string_view item) const {
        FormWindow* window = toolkit.window(form);
        QAction* action = window ? window->findChild<QAction*>(qt_name(item)) : nullptr;
        EXPECT_NE(action, nullptr) << form.name() << " has no menu item " << item;
        return action;
    }
    // Where a click on a widget lands: the area inside a scrolling widget's frame.
    static QWidget* target_of(QWidget* widget) {
        if (auto* lines = qobject_cast<QTextEdit*>(widget))
            return lines->viewport();
        return widget;
    }
    static Qt::Key qt_key(toolkit_tests::Key key) {
        using toolkit_tests::Key;
        switch (key) {
        case Key::Tab:
            return Qt::Key_Tab;
        case Key::Escape:
            return Qt::Key_Escape;
        case Key::Return:
            return Qt::Key_Return;
        case Key::Space:
            return Qt::Key_Space;
        case Key::Left:
            return Qt::Key_Left;
        case Key::End:
            return Qt::Key_End;
        case Key::Backspace:
            return Qt::Key_Backspace;
        case Key::Insert:
            return Qt::Key_Insert;
        case Key::PageDown:
            return Qt::Key_PageDown;
        case Key::Down:
            return Qt::Key_Down;
        case Key::F4:
            return Qt::Key_F4;
        case Key::V:
            return Qt::Key_V;
        }
        return Qt::Key_unknown;
    }
};

} // namespace qt_tests

namespace toolkit_tests {
using Driver = qt_tests::QtDriver;
}
