#pragma once

#include "platform/ui/toolkit.h"

#include <ostream>

namespace platform::ui {

// The toolkit of a run without windows (a command given on the command line): each message box
// becomes its title and text on one stream, line breaks kept, or, for a run with nowhere to print,
// the message box of another toolkit; either way it counts. Forms may exist to hold controls, but
// none can be shown: showing one is a fault of the caller.
class ConsoleToolkit : public Toolkit {
public:
    explicit ConsoleToolkit(std::ostream& messages) : m_messages(&messages) {}
    explicit ConsoleToolkit(Toolkit& message_boxes) : m_message_boxes(&message_boxes) {}

    // How many messages were written so far.
    int message_count() const { return m_message_count; }

    int run(Form& main_form) override;
    void show(Form& form) override;
    void show_modal(Form& form) override;
    void form_closed(Form&) override {}
    void message_box(std::string_view text, std::string_view title) override;
    Size screen_size() const override { return {}; }
    Size frame_extent(const Form&) const override { return {}; }
    void set_screen_pointer(MousePointer pointer) override { m_screen_pointer = pointer; }
    MousePointer screen_pointer() const override { return m_screen_pointer; }
    void control_changed(Control&, Property) override {}
    void menu_changed(MenuItem&, Property) override {}
    void form_changed(Form&, Property) override {}

private:
    std::ostream* m_messages = nullptr;
    Toolkit* m_message_boxes = nullptr;
    int m_message_count = 0;
    MousePointer m_screen_pointer = MousePointer::Default;
};

} // namespace platform::ui
