#include "program/command_line.h"

#include "platform/host_help.h"

#include <string_view>

namespace racefeed {
namespace {

constexpr std::string_view usage = "Usage: racefeed [--list | --connect | --help | --version]\n";

constexpr std::string_view help =
    "\n"
    "Without an option, opens the window where the terminal's next connection is reserved.\n"
    "Every start of the window resets the reservations, unless 終了時の状態を保存する is ticked.\n"
    "\n"
    "  --list       print the reservation list's lines, as the window shows them\n"
    "  --connect    start the terminal as the connect button does, without a window\n"
    "  --help       print this help\n"
    "  --version    print the version\n"
    "\n"
    "Neither --list nor --connect changes the profile. Exit status: 0 when done, 1 when the\n"
    "terminal was not started or the profile lacks a value, 2 for an unknown argument.\n"
    "\n";

} // namespace

Command parse_command_line(int argc, char** argv) {
    if (argc <= 1)
        return Command::Window;
    if (argc > 2)
        return Command::Invalid;
    const std::string_view option = argv[1];
    if (option == "--list")
        return Command::List;
    if (option == "--connect")
        return Command::Connect;
    if (option == "--help")
        return Command::Help;
    if (option == "--version")
        return Command::Version;
    return Command::Invalid;
}

int print_information(Command command, int argc, char** argv, std::ostream& out, std::ostream& errors) {
    switch (command) {
    case Command::Help:
        out << usage << help << platform::host_help();
        return 0;
    case Command::Version:
        out << "racefeed " << RACEFEED_VERSION << '\n';
        return 0;
    default:
        break;
    }
    errors << "racefeed: ";
    if (argc > 2)
        errors << "give one option at a time\n";
    else
        errors << "unknown argument '" << (argc > 1 ? argv[1] : "") << "'\n";
    errors << usage;
    return 2;
}

} // namespace racefeed
