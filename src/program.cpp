#include "program.h"

#include "app/frm_main.h"
#include "app/reservation_list.h"
#include "launch/connect.h"
#include "platform/error.h"
#include "platform/profile_file.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/ui/console.h"
#include "platform/ui/form.h"
#include "platform/windows_paths.h"
#include "platform/wine/prefix_search.h"
#include "profile/profile.h"
#include "profile/state.h"
#include "profile/tables.h"

#include <iostream>
#include <string>
#include <vector>

namespace racefeed {
namespace {

namespace wine = platform::wine;

// The prefix the terminal lives in, said on standard error, so that a user whose terminal is not
// found sees where the program looked.
std::filesystem::path find_prefix() {
    const wine::EnvironmentLookup environment = wine::process_environment;
    const wine::PrefixChoice choice = wine::find_prefix(wine::home_folder(environment), environment);
    for (const std::string& line : wine::describe(choice))
        std::cerr << "racefeed: " << line << '\n';
    return choice.chosen.prefix;
}

// The composition of a run without windows.
struct Console {
    platform::WinePrefix prefix{find_prefix()};
    platform::ProfileStore store{prefix.windows_directory()};
    platform::ui::ConsoleToolkit toolkit{std::cerr};
    profile::Profile profile{store, toolkit};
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

int run_program(platform::qt::QtToolkit& toolkit) {
    platform::WinePrefix prefix(find_prefix());
    platform::ProfileStore store(prefix.windows_directory());
    profile::Profile profile(store, toolkit);
    profile::ProgramState state;
    app::FRM_MAIN main_window(toolkit, profile, state, prefix);
    return toolkit.run_main(main_window);
}

int run_list(std::ostream& out) {
    Console console;
    try {
        for (const std::string& line : reservation_lines(console))
            out << line << '\n';
    } catch (const platform::ProgramEnd& end) {
        return platform::exit_status(end.reason);
    }
    return 0;
}

int run_connect() {
    Console console;
    try {
        const int lines = static_cast<int>(reservation_lines(console).size());
        const bool connect_only =
            console.profile.lookup(profile::keys::JRAVAN_LOGIN, profile::keys::ONLY) == "YES";
        launch::connect_to_service(console.toolkit, console.profile, console.prefix, lines,
                                   connect_only ? launch::ConnectMode::ConnectOnly
                                                : launch::ConnectMode::Download);
    } catch (const platform::ProgramEnd& end) {
        return platform::exit_status(end.reason);
    }
    // The connect command says why whenever it starts nothing, and says nothing when it starts
    // the terminal.
    return console.toolkit.message_count() == 0 ? 0 : 1;
}

} // namespace racefeed
