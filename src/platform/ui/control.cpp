/*
 * Holds the state of a form's controls and the rules for changing it, without drawing anything.
 * Setters store the new value first and then call changed(), which tells the form's toolkit which
 * property to read again. User actions such as click(), type_key(), paste() and select() first ask
 * takes_input(), while the plain setters serve the program and skip that test. Handlers such as
 * on_click run synchronously within these calls.
 */
#include "platform/ui/control.h"

#include "platform/encoding.h"
#include "platform/ui/form.h"

#include <algorithm>

namespace platform::ui {

Control::Control(Form& form, ControlKind kind, std::string name, Rect place, Frame* container)
    : m_form(form), m_kind(kind), m_name(std::move(name)), m_place(place), m_container(container) {
    // The derived part does not exist yet, so a virtual call made on the control from here would
    // not reach a derived override.
    form.add_control(*this);
}

void Control::changed(Property property) {
    m_form.toolkit().control_changed(*this, property);
}

// Unlike set_enabled and set_visible, this notifies even when the value is unchanged.
void Control::set_place(Rect place) {
    m_place = place;
    changed(Property::Place);
}

void Control::set_enabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    changed(Property::Enabled);
}

void Control::set_visible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed(Property::Visible);
}

const Font& Control::font() const {
    return m_font ? *m_font : m_form.design().font;
}

void Control::set_pointer(MousePointer pointer) {
    m_pointer = pointer;
    changed(Property::Pointer);
}

std::string Control::accessible_name() const {
    return m_accessible_name ? *m_accessible_name : default_accessible_name();
}

void Control::set_accessible_name(std::string name) {
    m_accessible_name = std::move(name);
    changed(Property::AccessibleName);
}

void Control::set_tab_stop(TabStop tab_stop) {
    m_tab_stop = tab_stop;
    changed(Property::TabStop);
}

// The walk starts at the control itself and goes out through its frames, so one disabled or hidden
// frame blocks everything inside it, although the inner controls keep their own flags.
bool Control::takes_input() const {
    for (const Control* control = this; control; control = control->container()) {
        if (!control->enabled() || !control->visible())
            return false;
    }
    return m_form.enabled() && !m_form.closed();
}

void Control::set_focus() {
    m_form.set_focus(*this);
}

bool Control::has_focus() const {
    return m_form.focused() == this;
}

// Places are relative to the container, so the offsets add up: a button at (10, 20) in a frame at
// (100, 50) is at (110, 70) in the form. Width and height stay as they are.
Rect place_in_form(const Control& control) {
    Rect place = control.place();
    for (const Frame* frame = control.container(); frame; frame = frame->container()) {
        place.left += frame->place().left;
        place.top += frame->place().top;
    }
    return place;
}

std::string array_name(const std::string& base, int index) {
    return base + "(" + std::to_string(index) + ")";
}

Frame::Frame(Form& form, std::string name, std::string caption, Rect place, Frame* container)
    : Control(form, ControlKind::Frame, std::move(name), place, container), m_caption(std::move(caption)) {}

Button::Button(Form& form, std::string name, std::string caption, Rect place, Frame* container)
    : Control(form, ControlKind::Button, std::move(name), place, container), m_caption(std::move(caption)) {}

void Button::set_caption(std::string caption) {
    m_caption = std::move(caption);
    changed(Property::Caption);
}

void Button::click() {
    if (takes_input() && on_click)
        on_click();
}

CheckBox::CheckBox(Form& form, std::string name, std::string caption, Rect place, Frame* container)
    : Control(form, ControlKind::CheckBox, std::move(name), place, container), m_caption(std::move(caption)) {
}

// Setting the value from the program runs on_click too, just as a user's click does. The early
// return for an equal value also stops a handler that sets the same value again from calling
// itself without end. The toolkit is told first, so the change has been announced before the
// handler runs.
void CheckBox::set_value(int value) {
    if (m_value == value)
        return;
    m_value = value;
    changed(Property::Value);
    if (on_click)
        on_click();
}

void CheckBox::click() {
    // A value other than 0 or 1 counts as unticked and becomes 1.
    if (takes_input())
        set_value(m_value == 1 ? 0 : 1);
}

TextBox::TextBox(Form& form, std::string name, Rect place, Frame* container)
    : Control(form, ControlKind::TextBox, std::move(name), place, container) {}

// Text set by the program is not tested with accepts(), so it may break the limits that typing and
// pasting must keep.
void TextBox::set_text(std::string text) {
    m_text = std::move(text);
    changed(Property::Text);
}

// Expects the complete text as it would be after the edit, not just the inserted piece. Empty text
// passes all three tests.
bool TextBox::accepts(std::string_view full_text) const {
    if (m_allowed == AllowedText::Digits &&
        !std::all_of(full_text.begin(), full_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (m_lines == TextLines::Single && full_text.find_first_of("\r\n") != std::string_view::npos)
        return false;
    // The limit counts bytes in code page 932, not characters, and 0 means no limit. With a limit
    // of 4, two kanji of two bytes each fill the box, though they take 6 bytes in UTF-8.
    return m_max_length == 0 || utf8_to_cp932(full_text).size() <= static_cast<std::size_t>(m_max_length);
}

// A read-only box is named by its own text, with the lines joined by spaces. "A\r\nB" gives "A B":
// the empty stretch between CR and LF is skipped, so it adds no second space.
std::string TextBox::default_accessible_name() const {
    if (m_editing != Editing::ReadOnly)
        return {};
    std::string name;
    std::size_t start = 0;
    while (start < m_text.size()) {
        // With no further line break the search yields npos; min() turns that into the end of the
        // text, and start then moves past it and ends the loop.
        const std::size_t end = std::min(m_text.find_first_of("\r\n", start), m_text.size());
        if (end > start)
            name += (name.empty() ? "" : " ") + m_text.substr(start, end - start);
        start = end + 1;
    }
    return name;
}

// Returns the code as it stands after on_key_press, or 0 when the box takes no typing; callers
// treat 0 as a key to drop. It does not change the text itself.
int TextBox::filter_key(int key_code) {
    if (!takes_input() || m_editing == Editing::ReadOnly)
        return 0;
    if (on_key_press)
        on_key_press(key_code);
    return key_code;
}

// Edits at the end of the text, as there is no caret here.
void TextBox::type_key(int key_code) {
    key_code = filter_key(key_code);
    if (key_code == 0)
        return;
    if (key_code == 8) {
        if (!m_text.empty()) {
            std::size_t cut = m_text.size() - 1;
            // Steps back over UTF-8 continuation bytes so that backspace removes a whole character
            // and leaves no broken sequence.
            while (cut > 0 && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
                --cut;
            set_text(m_text.substr(0, cut));
        }
        return;
    }
    if (key_code < 32 || key_code > 126)
        return; // control keys and anything beyond ASCII never insert text here
    std::string candidate = m_text + static_cast<char>(key_code);
    if (accepts(candidate))
        set_text(std::move(candidate));
}

// All or nothing: if the combined text is not accepted, the box keeps its old text. The key
// handler is not consulted.
bool TextBox::paste(std::string_view text) {
    if (!takes_input() || m_editing == Editing::ReadOnly)
        return false;
    std::string candidate = m_text + std::string(text);
    if (!accepts(candidate))
        return false;
    set_text(std::move(candidate));
    return true;
}

Label::Label(Form& form, std::string name, std::string caption, Rect place, Frame* container)
    : Control(form, ControlKind::Label, std::move(name), place, container), m_caption(std::move(caption)) {}

void Label::set_caption(std::string caption) {
    m_caption = std::move(caption);
    changed(Property::Caption);
}

ListBox::ListBox(Form& form, std::string name, Rect place, Frame* container)
    : Control(form, ControlKind::ListBox, std::move(name), place, container) {}

void ListBox::add_item(std::string item) {
    m_items.push_back(std::move(item));
    changed(Property::Items);
}

void ListBox::clear() {
    m_items.clear();
    // Reset before the notice goes out, so that whoever reads the list then does not find an index
    // into removed items. No separate ListIndex notice follows.
    m_list_index = -1;
    changed(Property::Items);
}

void ListBox::set_list_index(int index) {
    // Any index outside the list means no selection: with 3 items, 0 to 2 are kept and 3 becomes
    // -1.
    m_list_index = (index >= 0 && index < list_count()) ? index : -1;
    changed(Property::ListIndex);
}

void ListBox::select(int index) {
    if (takes_input())
        set_list_index(index);
}

Image::Image(Form& form, std::string name, Picture picture, Rect place, Frame* container)
    : Control(form, ControlKind::Image, std::move(name), place, container), m_picture(picture) {}

} // namespace platform::ui
