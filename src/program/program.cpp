#include "program/program.h"

#include "app/frm_main.h"
#include "app/reservation_list.h"
#include "launch/connect.h"
#include "platform/error.h"
#include "platform/host.h"
#include "platform/profile_store/profile_file.h"
#include "platform/ui/console.h"
#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"
#include "profile/profile.h"
#include "profile/state.h"
#include "profile/tables.h"
#include "window_helpers/message.h"

#include <string>
#include <vector>

namespace racefeed {
namespace {

// The composition of a run without windows.
struct Console {
    Console(const platform::Host& the_host, platform::ui::ConsoleToolkit& messages)
        : host(the_host), toolkit(messages) {}

    const platform::Host& host;
    platform::ui::ConsoleToolkit& toolkit;
    platform::ProfileStore store{host.windows_directory()};
    profile::Profile profile{window_helpers::program_profile(store, toolkit)};
};

// The lines of the main window's reservation list, built by the list itself on a form that is
// never shown. Ends the program (ProgramEnd) after its message when a value is missing.
std::vector<std::string> reservation_lines(Console& console) {
    platform::ui::Form holder(console.toolkit, {.name = "FRM_MAIN", .caption = "", .client = {}});
    platform::ui::ListBox list(holder, "List1", {});
    app::ReservationList(console.profile, list).YOYAKU_LIST_REFRESH();
    return list.items();
}

} // namespace

int run_program(const platform::Host& host, platform::ui::Toolkit& toolkit) {
    platform::ProfileStore store(host.windows_directory());
    const profile::Profile profile = window_helpers::program_profile(store, toolkit);
    profile::ProgramState state;
    app::FRM_MAIN main_window(toolkit, profile, state, host);
    return toolkit.run(main_window);
}

int run_list(const platform::Host& host, std::ostream& out, platform::ui::ConsoleToolkit& messages) {
    Console console(host, messages);
    try {
        for (const std::string& line : reservation_lines(console))
            out << line << '\n';
    } catch (const platform::ProgramEnd& end) {
        return platform::exit_status(end.reason);
    }
    return 0;
}

int run_connect(const platform::Host& host, platform::ui::ConsoleToolkit& messages) {
    const int messages_before = messages.message_count();
    Console console(host, messages);
    try {
        const int lines = static_cast<int>(reservation_lines(console).size());
        const bool connect_only =
            console.profile.lookup(profile::keys::JRAVAN_LOGIN, profile::keys::ONLY) == "YES";
        launch::connect_to_service(console.toolkit, console.profile, console.host, lines,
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
