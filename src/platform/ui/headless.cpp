/*
 * Stands in for a screen by recording what forms ask of it and running queued scripts in place of
 * a user. Scripts wait in one queue per form name, so expect_modal must come before the matching
 * show_modal. Shown names, messages and pointers accumulate for the toolkit's whole life.
 */
#include "platform/ui/headless.h"

#include "platform/error.h"

namespace platform::ui {

void HeadlessToolkit::expect_modal(const std::string& form_name, Script script) {
    m_scripts[form_name].push_back(std::move(script));
}

std::size_t HeadlessToolkit::pending_scripts() const {
    std::size_t count = 0;
    // A queue that has run dry stays in the map and adds 0.
    for (const auto& [name, scripts] : m_scripts)
        count += scripts.size();
    return count;
}

std::vector<std::string> HeadlessToolkit::message_texts() const {
    std::vector<std::string> texts;
    for (const auto& message : m_messages)
        texts.push_back(message.text);
    return texts;
}

int HeadlessToolkit::run(Form& main_form) {
    // A ProgramEnd from the load skips the show; the result is 0 whatever its reason.
    try {
        main_form.load();
        show(main_form);
    } catch (const ProgramEnd&) {
    }
    return 0;
}

void HeadlessToolkit::show(Form& form) {
    m_shown.push_back(form.name());
    form.focus_first();
}

void HeadlessToolkit::show_modal(Form& form) {
    m_shown.push_back(form.name());
    auto found = m_scripts.find(form.name());
    if (found == m_scripts.end() || found->second.empty())
        throw std::logic_error("no script for the modal form " + form.name());
    // Taken off the queue before it runs, so a nested show of the same form name gets the next
    // script.
    Script script = std::move(found->second.front());
    found->second.pop_front();
    form.focus_first();
    script(form);
    if (!form.closed())
        throw std::logic_error("the script left the modal form " + form.name() + " open");
}

void HeadlessToolkit::form_closed(Form&) {}

void HeadlessToolkit::message_box(std::string_view text, std::string_view title) {
    m_messages.push_back({std::string(text), std::string(title)});
    if (on_message)
        on_message(m_messages.back());
}

Size HeadlessToolkit::frame_extent(const Form& form) const {
    // A fixed single border of 3 pixels, a caption of 20 and a menu bar of 19, as classic
    // Windows draws them; in twips.
    int height = 2 * 45 + 300;
    if (!form.menus().empty())
        height += 285;
    // At 15 twips a pixel the height is 390, or 675 with a menu bar.
    return {2 * 45, height};
}

void HeadlessToolkit::set_screen_pointer(MousePointer pointer) {
    m_screen_pointer = pointer;
    m_screen_pointers.push_back(pointer);
}

} // namespace platform::ui
