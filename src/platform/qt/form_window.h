#pragma once

#include "platform/qt/control_view.h"
#include "platform/ui/form.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QEventLoop;
class QFocusFrame;
class QKeyEvent;
class QMenuBar;

namespace platform::qt {

class MenuBarView;
class QtToolkit;

// The native window of one form: a fixed-size client area of the form's design size, with the
// menu bar above it, the controls' views inside it, the caption, pointer and title buttons, and
// the focus mark. Tab, Esc and Return go to the form, which decides. It is made when the form is
// shown and detached from the form when the form closes; a detached window delivers nothing
// more and only waits to be deleted.
class FormWindow : public QWidget {
public:
    FormWindow(QtToolkit& toolkit, ui::Form& form);
    ~FormWindow() override;

    // nullptr once detached.
    ui::Form* form() const { return m_form; }
    void detach();

    // Runs a user action on the form's controls through the toolkit's one delivery point;
    // nothing once detached.
    void deliver(const std::function<void()>& action);
    QtToolkit& toolkit() const { return m_toolkit; }

    QWidget* client_area() const { return m_client; }
    QMenuBar* menu_bar() const { return m_menu_bar; }
    ControlView* view(const ui::Control& control) const;

    void control_changed(ui::Control& control, ui::Property property);
    void menu_changed(ui::MenuItem& item, ui::Property property);
    // Gives the native focus to the control the form says has it, if any.
    void follow_focus();
    // Why the focus is moving now: Tab, Shift+Tab or anything else.
    Qt::FocusReason focus_reason() const { return m_focus_reason; }
    // The form's caption, place, pointer and enabled state, shown again.
    void follow_caption();
    void follow_place();
    void follow_pointer();
    void follow_enabled();

    QEventLoop* modal_loop() const { return m_modal_loop; }
    void set_modal_loop(QEventLoop* loop) { m_modal_loop = loop; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ControlView& make_view(ui::Control& control);
    bool take_key(const QKeyEvent& event);
    void set_tab_order();

    QtToolkit& m_toolkit;
    ui::Form* m_form;
    QWidget* m_client = nullptr;
    QMenuBar* m_menu_bar = nullptr;
    std::unique_ptr<MenuBarView> m_menus;
    std::map<const ui::Control*, std::unique_ptr<ControlView>> m_views;
    std::map<const QObject*, ui::Control*> m_focus_sources;
    QEventLoop* m_modal_loop = nullptr;
    QPointer<QFocusFrame> m_focus_mark;
    Qt::FocusReason m_focus_reason = Qt::OtherFocusReason;
};

} // namespace platform::qt
