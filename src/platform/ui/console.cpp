/*
 * Rejects attempts to show a form with a logic_error that names it, and writes message boxes to a
 * stream or forwards them to another toolkit.
 */
#include "platform/ui/console.h"

#include "platform/ui/form.h"

#include <stdexcept>
#include <string>

namespace platform::ui {

int ConsoleToolkit::run(Form& main_form) {
    throw std::logic_error("no window can be shown without a display: " + main_form.name());
}

void ConsoleToolkit::show(Form& form) {
    throw std::logic_error("no window can be shown without a display: " + form.name());
}

void ConsoleToolkit::show_modal(Form& form) {
    throw std::logic_error("no window can be shown without a display: " + form.name());
}

void ConsoleToolkit::message_box(std::string_view text, std::string_view title) {
    ++m_message_count;
    // A toolkit built for forwarding has a null m_messages, so this branch must return before the
    // stream is used.
    if (m_message_boxes) {
        m_message_boxes->message_box(text, title);
        return;
    }
    // Messages break lines with CR, CR LF or LF, as on Windows; a terminal wants LF.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dropping the CR of a CR LF pair leaves its LF to break the line once: "a\r\nb\rc" gives
        // three lines.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i] == '\r' ? '\n' : text[i];
    }
    *m_messages << title << ": " << lines << '\n' << std::flush;
}

} // namespace platform::ui
