#pragma once

#include "platform/ui/control.h"
#include "platform/ui/menu.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

enum class TitleButtons { None, MinimiseOnly, All };
enum class TabDirection { Forward, Backward };
// How a screen reader announces a window: the main window is a frame, a window opened from it
// (one without a control box) a dialog.
enum class WindowRole { Frame, Dialog };

// The design of a form: what its table says besides the controls.
struct FormDesign {
    std::string name;
    std::string caption;
    Size client;                               // inside the border, below the caption and the menu bar
    TitleButtons buttons = TitleButtons::None; // None: no control box at all
    bool shows_icon = false;
    Font font;
    std::optional<Colour> back_colour;
};

// A window: its design, its controls (in creation order), its menus, its focus, its keyboard
// (Tab in reading order, Esc for its cancel button, Return on a button) and pointer. Load runs
// once, when the form is first touched (see FormSlot); close() unloads it for good. Derived
// classes declare their controls as members and wire their handlers in the constructor.
class Form {
public:
    Form(Toolkit& toolkit, FormDesign design);
    // A form destroyed while still open lets its toolkit drop the native window first.
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Toolkit& toolkit() const { return m_toolkit; }
    const std::string& name() const { return m_design.name; }
    const FormDesign& design() const { return m_design; }
    WindowRole role() const;

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption);

    // The outer position and size, border, caption and menu bar included.
    int left() const { return m_left; }
    int top() const { return m_top; }
    void move(int left, int top);
    int width() const;
    int height() const;

    MousePointer pointer() const { return m_pointer; }
    void set_pointer(MousePointer pointer);

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);

    const std::vector<Control*>& controls() const { return m_controls; }
    const std::vector<MenuItem*>& menus() const { return m_menus; }
    Control* find_control(std::string_view name) const;
    MenuItem* find_menu(std::string_view name) const;

    // Runs Load the first time; later calls do nothing.
    void load();
    bool loaded() const { return m_loaded; }
    void close();
    bool closed() const { return m_closed; }

    Control* focused() const { return m_focused; }
    void set_focus(Control& control);
    // The user moved the focus to `control` (mouse, Tab): GotFocus fires unless it already had it.
    void focus_arrived(Control& control);
    // The controls that can take the focus, in reading order: by their places in the form, top
    // to bottom, and controls that stand side by side left to right (see form.cpp).
    std::vector<Control*> reading_order() const;
    // The user presses Tab (Shift+Tab backward): the next tab stop in reading order that takes
    // input, round the end to the start; from a control that is no tab stop, the next after it.
    void press_tab(TabDirection direction = TabDirection::Forward);
    // The window shows: the focus goes to its first tab stop that takes input, unless a control
    // that takes input already has it. GotFocus fires.
    void focus_first();
    // The button that Esc presses (the classic Cancel property); none unless set.
    Button* cancel_button() const { return m_cancel; }
    void set_cancel_button(Button& button) { m_cancel = &button; }
    // The user presses Esc: the cancel button is clicked, if there is one.
    void press_escape();
    // The user presses Return: a focused button is clicked.
    void press_return();
    // The user presses a shortcut key: the menu item that carries it runs.
    void press_shortcut(Shortcut shortcut);
    // The user clicks the title bar's close box (only forms with a control box have one).
    void click_close_box();

    std::function<void()> on_close_box;

    // Called by the controls and menu items as they are constructed.
    void add_control(Control& control) { m_controls.push_back(&control); }
    void add_menu(MenuItem& item);

protected:
    virtual void on_load() {}

private:
    Toolkit& m_toolkit;
    FormDesign m_design;
    std::string m_caption;
    int m_left = 0;
    int m_top = 0;
    MousePointer m_pointer = MousePointer::Default;
    bool m_enabled = true;
    bool m_loaded = false;
    bool m_closed = false;
    std::vector<Control*> m_controls;
    std::vector<MenuItem*> m_menus;
    std::vector<MenuItem*> m_all_menu_items;
    Control* m_focused = nullptr;
    Button* m_cancel = nullptr;
};

} // namespace platform::ui
