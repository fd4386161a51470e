#include "program/program.h"

#include "app/frm_main.h"
#include "app/reservation_list.h"
#include "launch/connect.h"
#include "platform/error.h"
#include "platform/host.h"
#include "platform/ui/console.h"
#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"
#include "profile/tables.h"
#include "window_helpers/message.h"

#include <string>
#include <vector>

namespace racefeed {
namespace {

// The lines of the main window's reservation list, built by the list itself on a form that is
// never shown. Ends the program (ProgramEnd) after its message when a value is missing.
std::vector<std::string> reservation_lines(const Program& program, platform::ui::Toolkit& toolkit) {
    platform::ui::Form holder(toolkit, {.name = "FRM_MAIN", .caption = "", .client = {}});
    platform::ui::ListBox list(holder, "List1", {});
    app::ReservationList(program.profile, list).YOYAKU_LIST_REFRESH();
    return list.items();
}

} // namespace

Program::Program(const std::filesystem::path& windows_directory, platform::ui::Toolkit& toolkit)
    : store(windows_directory),
      profile(store, [&toolkit](std::string_view text) { window_helpers::show_message(toolkit, text); }) {}

int run_program(const platform::Host& host, platform::ui::Toolkit& toolkit) {
    Program program(host.windows_directory(), toolkit);
    app::FRM_MAIN main_window(toolkit, program.profile, program.state, host);
    return toolkit.run(main_window);
}

int run_list(const platform::Host& host, std::ostream& out, platform::ui::ConsoleToolkit& messages) {
    const Program program(host.windows_directory(), messages);
    try {
        for (const std::string& line : reservation_lines(program, messages))
            out << line << '\n';
    } catch (const platform::ProgramEnd& end) {
        return platform::exit_status(end.reason);
    }
    return 0;
}

int change_profile(const Program& program, const std::function<void()>& changes) {
    return program.profile.act(changes) ? 0 : 1;
}

int run_connect(const platform::Host& host, platform::ui::ConsoleToolkit& messages) {
    const int messages_before = messages.message_count();
    const Program program(host.windows_directory(), messages);
    try {
        const int lines = static_cast<int>(reservation_lines(program, messages).size());
        const bool connect_only =
            program.profile.lookup(profile::keys::JRAVAN_LOGIN, profile::keys::ONLY) == "YES";
        launch::connect_to_service(messages, program.profile, host, lines,
                                   connect_only ? launch::ConnectMode::ConnectOnly
                                                : launch::ConnectMode::Download);
    } catch (const platform::ProgramEnd& end) {
        return platform::exit_status(end.reason);
    }
    // The connect command says why whenever it starts nothing, and says nothing when it starts
    // the terminal.
    return messages.message_count() == messages_before ? 0 : 1;
}

} // namespace racefeed
