#pragma once

#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::ui {

// The toolkit with no native widgets, for tests. A show gives the form its first focus; a modal
// show then runs the script the test gave for that form (it acts as the user would and must
// close the form); a message box is recorded and answered at once, after an optional callback
// has looked at the screen.
class HeadlessToolkit : public Toolkit {
public:
    using Script = std::function<void(Form&)>;

    // The next modal show of the form named `form_name` runs `script`.
    void expect_modal(const std::string& form_name, Script script);
    template <class F> void expect_modal(const std::string& form_name, std::function<void(F&)> script) {
        expect_modal(form_name, [script](Form& form) { script(dynamic_cast<F&>(form)); });
    }
    // Scripts given but not yet run.
    std::size_t pending_scripts() const;

    struct Message {
        std::string text;
        std::string title;
    };
    const std::vector<Message>& messages() const { return m_messages; }
    std::vector<std::string> message_texts() const;
    std::function<void(const Message&)> on_message;

    // Forms shown, by name, in order (modal and not).
    const std::vector<std::string>& shown() const { return m_shown; }
    // The pointer values the screen took, in order.
    const std::vector<MousePointer>& screen_pointer_history() const { return m_screen_pointers; }

    // Loads and shows the main form, then returns: there are no events to serve.
    int run(Form& main_form) override;
    void show(Form& form) override;
    void show_modal(Form& form) override;
    void form_closed(Form& form) override;
    void message_box(std::string_view text, std::string_view title) override;
    Size screen_size() const override { return {15360, 11520}; } // 1024 x 768 pixels
    Size frame_extent(const Form& form) const override;
    void set_screen_pointer(MousePointer pointer) override;
    MousePointer screen_pointer() const override { return m_screen_pointer; }
    void control_changed(Control&, Property) override {}
    void menu_changed(MenuItem&, Property) override {}
    void form_changed(Form&, Property) override {}

private:
    std::map<std::string, std::deque<Script>> m_scripts;
    std::vector<Message> m_messages;
    std::vector<std::string> m_shown;
    std::vector<MousePointer> m_screen_pointers;
    MousePointer m_screen_pointer = MousePointer::Default;
};

} // namespace platform::ui
