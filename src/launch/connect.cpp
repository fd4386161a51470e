#include "launch/connect.h"

#include "platform/error.h"
#include "window_helpers/message.h"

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
    try {
        // The program is named as well as the line: the line's unquoted path is never searched.
        host.start_program(terminal_program(dir), terminal_command_line(dir));
    } catch (const platform::Error& error) {
        // A missing program keeps the message the terminal's users know. Any other failure
        // says what went wrong rather than passing for a start.
        window_helpers::show_message(toolkit, error.number() == platform::ErrorNumber::FileNotFound
                                                  ? std::string("秀Termが存在しません")
                                                  : std::string(error.what()));
    }
}

} // namespace launch
