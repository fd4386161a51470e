#include "platform/ui/form.h"

#include <algorithm>

namespace platform::ui {

Form::Form(Toolkit& toolkit, FormDesign design)
    : m_toolkit(toolkit), m_design(std::move(design)), m_caption(m_design.caption) {}

Form::~Form() {
    if (!m_closed)
        m_toolkit.form_closed(*this);
}

void Form::set_caption(std::string caption) {
    m_caption = std::move(caption);
    m_toolkit.form_changed(*this, Property::Caption);
}

void Form::move(int left, int top) {
    m_left = left;
    m_top = top;
    m_toolkit.form_changed(*this, Property::Place);
}

int Form::width() const {
    return m_design.client.width + m_toolkit.frame_extent(*this).width;
}

int Form::height() const {
    return m_design.client.height + m_toolkit.frame_extent(*this).height;
}

void Form::set_pointer(MousePointer pointer) {
    m_pointer = pointer;
    m_toolkit.form_changed(*this, Property::Pointer);
}

void Form::set_enabled(bool enabled) {
    m_enabled = enabled;
    m_toolkit.form_changed(*this, Property::Enabled);
}

Control* Form::find_control(std::string_view name) const {
    auto found =
        std::find_if(m_controls.begin(), m_controls.end(), [&](Control* c) { return c->name() == name; });
    return found == m_controls.end() ? nullptr : *found;
}

MenuItem* Form::find_menu(std::string_view name) const {
    auto found = std::find_if(m_all_menu_items.begin(), m_all_menu_items.end(),
                              [&](MenuItem* m) { return m->name() == name; });
    return found == m_all_menu_items.end() ? nullptr : *found;
}

void Form::add_menu(MenuItem& item) {
    m_all_menu_items.push_back(&item);
    if (!item.parent())
        m_menus.push_back(&item);
}

void Form::load() {
    if (m_loaded)
        return;
    m_loaded = true;
    on_load();
}

void Form::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_toolkit.form_closed(*this);
}

void Form::set_focus(Control& control) {
    if (m_focused == &control)
        return;
    m_focused = &control;
    m_toolkit.control_changed(control, Property::Focus);
    if (control.on_got_focus)
        control.on_got_focus();
}

void Form::focus_arrived(Control& control) {
    if (control.takes_input() && control.can_take_focus())
        set_focus(control);
}

void Form::press_tab() {
    if (m_controls.empty())
        return;
    auto current = std::find(m_controls.begin(), m_controls.end(), m_focused);
    std::size_t start = current == m_controls.end() ? m_controls.size() - 1 : current - m_controls.begin();
    for (std::size_t step = 1; step <= m_controls.size(); ++step) {
        Control* next = m_controls[(start + step) % m_controls.size()];
        if (next->can_take_focus() && next->takes_input()) {
            focus_arrived(*next);
            return;
        }
    }
}

void Form::press_shortcut(Shortcut shortcut) {
    for (MenuItem* item : m_all_menu_items) {
        if (item->shortcut() == shortcut) {
            item->click();
            return;
        }
    }
}

void Form::click_close_box() {
    if (m_design.buttons != TitleButtons::None && on_close_box)
        on_close_box();
}

} // namespace platform::ui
