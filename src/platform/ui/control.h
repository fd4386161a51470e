#pragma once

#include "platform/ui/toolkit.h"
#include "platform/ui/types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class Form;
class Frame;

enum class ControlKind { Button, CheckBox, TextBox, Label, Frame, ListBox, DriveList, FolderList, Image };

// Whether Tab and Shift+Tab stop at a control that can take the focus; a click still gives it.
enum class TabStop { Yes, No };

// One control of a form: its name, place and common properties. The control holds the truth;
// setters tell the toolkit, so that a native widget follows. Methods named after user actions
// (click, type_key, ...) are what a user does; they do nothing when the control cannot take
// input, exactly as a greyed or hidden widget ignores the mouse.
class Control {
public:
    Control(Form& form, ControlKind kind, std::string name, Rect place, Frame* container);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& form() const { return m_form; }
    ControlKind kind() const { return m_kind; }
    // As the form names it: "Check2", "CMD_YOYAKU(0)".
    const std::string& name() const { return m_name; }
    Frame* container() const { return m_container; }

    const Rect& place() const { return m_place; }
    void set_place(Rect place);

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);
    bool visible() const { return m_visible; }
    void set_visible(bool visible);

    // The control's own font, or the form's when it has none.
    const Font& font() const;
    void set_font(Font font) { m_font = std::move(font); }
    std::optional<Colour> fore_colour() const { return m_fore_colour; }
    void set_fore_colour(Colour colour) { m_fore_colour = colour; }
    std::optional<Colour> back_colour() const { return m_back_colour; }
    void set_back_colour(Colour colour) { m_back_colour = colour; }
    MousePointer pointer() const { return m_pointer; }
    void set_pointer(MousePointer pointer);

    // What a screen reader calls the control: the name the form gave it, otherwise what a
    // sighted user reads on it (its caption); "" for a control that shows no text of its own.
    std::string accessible_name() const;
    void set_accessible_name(std::string name);

    // Enabled and visible, and so is every frame around it and the form itself.
    bool takes_input() const;
    virtual bool can_take_focus() const { return false; }
    TabStop tab_stop() const { return m_tab_stop; }
    void set_tab_stop(TabStop tab_stop);

    // Moves the focus here; GotFocus fires.
    void set_focus();
    bool has_focus() const;

    std::function<void()> on_got_focus;

protected:
    void changed(Property property);
    virtual std::string default_accessible_name() const { return {}; }

private:
    Form& m_form;
    ControlKind m_kind;
    std::string m_name;
    Rect m_place;
    Frame* m_container;
    bool m_enabled = true;
    bool m_visible = true;
    std::optional<Font> m_font;
    std::optional<Colour> m_fore_colour;
    std::optional<Colour> m_back_colour;
    MousePointer m_pointer = MousePointer::Default;
    std::optional<std::string> m_accessible_name;
    TabStop m_tab_stop = TabStop::Yes;
};

// The place of a control within its form's client area: its frames' places added to its own.
Rect place_in_form(const Control& control);

// "CMD_YOYAKU", 3 -> "CMD_YOYAKU(3)": the name of one member of a control array.
std::string array_name(const std::string& base, int index);

class Frame : public Control {
public:
    Frame(Form& form, std::string name, std::string caption, Rect place, Frame* container = nullptr);
    const std::string& caption() const { return m_caption; }

protected:
    std::string default_accessible_name() const override { return m_caption; }

private:
    std::string m_caption;
};

class Button : public Control {
public:
    Button(Form& form, std::string name, std::string caption, Rect place, Frame* container = nullptr);
    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption);
    bool can_take_focus() const override { return true; }

    void click();
    std::function<void()> on_click;

protected:
    std::string default_accessible_name() const override { return m_caption; }

private:
    std::string m_caption;
};

// Value 0 or 1. Click fires whenever the value changes, by the user or by code.
class CheckBox : public Control {
public:
    CheckBox(Form& form, std::string name, std::string caption, Rect place, Frame* container = nullptr);
    const std::string& caption() const { return m_caption; }
    int value() const { return m_value; }
    void set_value(int value);
    bool can_take_focus() const override { return true; }

    void click();
    std::function<void()> on_click;

protected:
    std::string default_accessible_name() const override { return m_caption; }

private:
    std::string m_caption;
    int m_value = 0;
};

enum class AllowedText { Any, Digits };
enum class TextLines { Single, Multi };
enum class Editing { Editable, ReadOnly };

// A text box. Typed keys go through KeyPress first; text that arrives any other way (paste,
// drop, input method) is taken only whole and only when it fits the length limit (counted in
// code page 932 bytes) and the allowed characters.
class TextBox : public Control {
public:
    TextBox(Form& form, std::string name, Rect place, Frame* container = nullptr);

    const std::string& text() const { return m_text; }
    void set_text(std::string text);

    int max_length() const { return m_max_length; }
    void set_max_length(int bytes) { m_max_length = bytes; }
    AllowedText allowed() const { return m_allowed; }
    void set_allowed(AllowedText allowed) { m_allowed = allowed; }
    TextLines lines() const { return m_lines; }
    void set_lines(TextLines lines) { m_lines = lines; }
    Editing editing() const { return m_editing; }
    void set_editing(Editing editing) { m_editing = editing; }
    Alignment alignment() const { return m_alignment; }
    void set_alignment(Alignment alignment) { m_alignment = alignment; }
    bool can_take_focus() const override { return true; }

    // Whether `full_text` may stand in the box (limit and allowed characters).
    bool accepts(std::string_view full_text) const;

    // A typed character code, with the caret at the end: KeyPress sees it first and may
    // discard it by setting it to 0; 8 is backspace.
    void type_key(int key_code);
    // KeyPress alone, for a toolkit whose native widget edits the text itself: the code the
    // handler leaves, 0 when it discarded the key or when the box takes no typing.
    int filter_key(int key_code);
    // Text pasted or dropped at the end. false when refused.
    bool paste(std::string_view text);
    // The native widget's text changed by the user (already checked with accepts()).
    void user_changed_text(std::string text) { m_text = std::move(text); }

    std::function<void(int& key_code)> on_key_press;

protected:
    // A read-only box is read like a label: by its text, its lines joined by blanks.
    std::string default_accessible_name() const override;

private:
    std::string m_text;
    int m_max_length = 0;
    AllowedText m_allowed = AllowedText::Any;
    TextLines m_lines = TextLines::Single;
    Editing m_editing = Editing::Editable;
    Alignment m_alignment = Alignment::Left;
};

enum class LabelSize { Fixed, FitsText };
enum class Background { Opaque, Transparent };

class Label : public Control {
public:
    Label(Form& form, std::string name, std::string caption, Rect place, Frame* container = nullptr);
    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption);

    Border border() const { return m_border; }
    void set_border(Border border) { m_border = border; }
    LabelSize sizing() const { return m_sizing; }
    void set_sizing(LabelSize sizing) { m_sizing = sizing; }
    Background background() const { return m_background; }
    void set_background(Background background) { m_background = background; }

protected:
    std::string default_accessible_name() const override { return m_caption; }

private:
    std::string m_caption;
    Border m_border = Border::None;
    LabelSize m_sizing = LabelSize::Fixed;
    Background m_background = Background::Opaque;
};

// Lines in the order added; index -1 means nothing selected.
class ListBox : public Control {
public:
    ListBox(Form& form, std::string name, Rect place, Frame* container = nullptr);
    const std::vector<std::string>& items() const { return m_items; }
    int list_count() const { return static_cast<int>(m_items.size()); }
    void add_item(std::string item);
    void clear();
    int list_index() const { return m_list_index; }
    void set_list_index(int index);
    bool can_take_focus() const override { return true; }

    // The user picks a line.
    void select(int index);

private:
    std::vector<std::string> m_items;
    int m_list_index = -1;
};

enum class Picture { ProgramIcon };

class Image : public Control {
public:
    Image(Form& form, std::string name, Picture picture, Rect place, Frame* container = nullptr);
    Picture picture() const { return m_picture; }

private:
    Picture m_picture;
};

} // namespace platform::ui
