#include "platform/ui/form.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

Form::Form(Toolkit& toolkit, FormDesign design)
    : m_toolkit(toolkit), m_design(std::move(design)), m_caption(m_design.caption) {}

Form::~Form() {
    if (!m_closed)
        m_toolkit.form_closed(*this);
}

WindowRole Form::role() const {
    return m_design.buttons == TitleButtons::None ? WindowRole::Dialog : WindowRole::Frame;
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

// Reading order. The controls are taken by their places in the form (inside frames too), top
// first. Controls whose heights overlap, directly or through a neighbour, stand side by side and
// make one band; the bands are read top to bottom, and a band left to right, a column of it top
// to bottom (a tall list with a drive box under it and buttons beside both is the list, the box,
// then the buttons). Hidden and disabled controls keep their places, so the order never changes
// while a window is open.
std::vector<Control*> Form::reading_order() const {
    struct Placed {
        Control* control;
        Rect place;
    };
    std::vector<Placed> placed;
    for (Control* control : m_controls)
        if (control->can_take_focus())
            placed.push_back({control, place_in_form(*control)});
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::pair(a.place.top, a.place.left) < std::pair(b.place.top, b.place.left);
    });
    std::vector<Control*> order;
    for (auto band = placed.begin(); band != placed.end();) {
        auto end = band;
        int bottom = band->place.top + band->place.height;
        for (++end; end != placed.end() && end->place.top < bottom; ++end)
            bottom = std::max(bottom, end->place.top + end->place.height);
        std::stable_sort(band, end, [](const Placed& a, const Placed& b) {
            return std::pair(a.place.left, a.place.top) < std::pair(b.place.left, b.place.top);
        });
        for (; band != end; ++band)
            order.push_back(band->control);
    }
    return order;
}

void Form::press_tab(TabDirection direction) {
    const std::vector<Control*> order = reading_order();
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    if (count == 0)
        return;
    const auto current = std::find(order.begin(), order.end(), m_focused) - order.begin();
    const std::ptrdiff_t step = direction == TabDirection::Forward ? 1 : -1;
    // With no control focused the walk starts just outside the order, at either end.
    const std::ptrdiff_t start = current < count ? current : (step == 1 ? count - 1 : 0);
    for (std::ptrdiff_t i = 1; i <= count; ++i) {
        Control* next = order[static_cast<std::size_t>(((start + step * i) % count + count) % count)];
        if (next->tab_stop() == TabStop::Yes && next->takes_input()) {
            focus_arrived(*next);
            return;
        }
    }
}

void Form::focus_first() {
    if (m_focused && m_focused->takes_input())
        return;
    for (Control* control : reading_order()) {
        if (control->tab_stop() == TabStop::Yes && control->takes_input()) {
            set_focus(*control);
            return;
        }
    }
}

void Form::press_escape() {
    if (m_cancel)
        m_cancel->click();
}

void Form::press_return() {
    if (m_focused && m_focused->kind() == ControlKind::Button)
        static_cast<Button*>(m_focused)->click();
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
