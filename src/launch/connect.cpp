#include "launch/connect.h"

#include "platform/error.h"
#include "window_helpers/message.h"

#include <optional>

namespace launch {

std::string terminal_folder(const profile::Profile& profile) {
    return profile.lookup(profile::HIDETERM_INI, "HideTerm", "ExeDir");
}

std::string terminal_program(std::string_view dir) {
    return std::string(dir) + "\\HIDETERM.EXE";
}

std::string terminal_command_line(std::string_view dir) {
    return terminal_program(dir) + " \"RACEFEED\"";
}

void connect_to_service(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                        const platform::Host& host, int reservation_lines, ConnectMode mode) {
    if (reservation_lines == 0 && mode != ConnectMode::ConnectOnly) {
        window_helpers::show_message(toolkit, "何もダウンロード予約されていません");
        return;
    }
    const std::string dir = terminal_folder(profile);
    // The program is named as well as the line: the line's unquoted path is never searched. The
    // start waits until the terminal is told loaded or not, the window drawn and the hourglass up.
    std::optional<platform::Error> failure;
    toolkit.set_screen_pointer(platform::ui::MousePointer::Hourglass);
    try {
        toolkit.run_busy([&] { host.start_program(terminal_program(dir), terminal_command_line(dir)); });
    } catch (const platform::Error& error) {
        failure = error;
    }
    toolkit.set_screen_pointer(platform::ui::MousePointer::Default);
    // A missing program keeps the message the terminal's users know. Any other failure says what
    // went wrong rather than passing for a start.
    if (failure)
        window_helpers::show_message(toolkit, failure->number() == platform::ErrorNumber::FileNotFound
                                                  ? std::string("秀Termが存在しません")
                                                  : std::string(failure->what()));
}

} // namespace launch
