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

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace program {
namespace {

// Where the profiles live for the terminal that connect would start. Where Windows virtualizes
// this user's programs, the terminal's profile, read first as such a program sees it, names the
// terminal, and its program file tells whether Windows virtualizes it.
std::shared_ptr<const platform::ProfilePlaces> profile_places(const platform::Host& host) {
    const std::optional<std::filesystem::path> virtual_store = host.virtual_store();
    if (!virtual_store)
        return std::make_shared<platform::FolderPlaces>(host.windows_directory());
    using Terminal = platform::TerminalPlaces::Terminal;
    const auto places = [&](Terminal terminal) {
        return std::make_shared<platform::TerminalPlaces>(host.windows_directory(), *virtual_store,
                                                          std::string(profile::HIDETERM_INI), terminal);
    };
    platform::ProfileStore terminal_profile(places(Terminal::NotVirtualized));
    const std::string program = launch::terminal_program(
        launch::terminal_folder(profile::Profile(terminal_profile, [](std::string_view) {})));
    return places(host.virtualizes(program) ? Terminal::Virtualized : Terminal::NotVirtualized);
}

} // namespace

Program::Program(const platform::Host& host, platform::ui::Toolkit& toolkit)
    : store(profile_places(host)),
      profile(store, [&toolkit](std::string_view text) { window_helpers::show_message(toolkit, text); }) {}

std::vector<std::string> reservation_lines(const profile::Profile& profile, platform::ui::Toolkit& toolkit) {
    platform::ui::Form holder(toolkit, {.name = "FRM_MAIN", .caption = "", .client = {}});
    platform::ui::ListBox list(holder, "List1", {});
    app::ReservationList(profile, list).YOYAKU_LIST_REFRESH();
    return list.items();
}

int run_program(const platform::Host& host, platform::ui::Toolkit& toolkit) {
    Program program(host, toolkit);
    app::FRM_MAIN main_window(toolkit, program.profile, program.state, host);
    return toolkit.run(main_window);
}

int run_list(const platform::Host& host, std::ostream& out, platform::ui::ConsoleToolkit& messages) {
    const Program program(host, messages);
    try {
        for (const std::string& line : reservation_lines(program.profile, messages))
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
    const Program program(host, messages);
    try {
        const int lines = static_cast<int>(reservation_lines(program.profile, messages).size());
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

} // namespace program
