#pragma once

#include "platform/language.h"
#include "platform/ui/console.h"
#include "program/program.h"
#include "program/reservation_changes.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace program {

// What the program is asked to do. With no argument it opens its window; --list, --help and
// --version stand alone; changes of the reservations come in any number, --connect after them
// or alone.
enum class Command { Window, List, Connect, Change, Help, Version, Invalid };

// A whole command line, read, and the language the program speaks to its user there.
struct CommandLine {
    Command command = Command::Window;
    platform::Language language = platform::Language::English;
    // Command::Change: the changes in their order, and whether --connect follows them.
    std::vector<ReservationChange> changes;
    bool connect = false;
    // Command::Invalid: what is wrong, one line without the program's name.
    std::string error;
};

// The arguments after the program's own name, in UTF-8; the language is the user's, or the one
// given.
CommandLine parse_command_line(const std::vector<std::string>& arguments);
CommandLine parse_command_line(const std::vector<std::string>& arguments, platform::Language language);

// What a command line asks, as every program runs it: the window by `window` (which makes the
// host from `host` once it has its toolkit); --list, --connect and the changes over a host made
// from `host`, their messages on `messages`; the rest printed (print_information). The exit
// status, before the output is flushed (output_status).
int run_command(const CommandLine& line, const HostMaker& host, const std::function<int()>& window,
                std::ostream& out, std::ostream& errors, platform::ui::ConsoleToolkit& messages);

// The commands that only print: --help, which ends with `host_help` (HostMaker::help), and
// --version on `out` (status 0), and for a wrong command line what is wrong and the usage on
// `errors` (status 2). No profile is read or written. Returns the exit status.
int print_information(const CommandLine& line, std::string_view host_help, std::ostream& out,
                      std::ostream& errors);

// A wrong use of the command line told on `errors`: `error` in one line after the program's name,
// then the usage.
void print_wrong_use(std::string_view error, platform::Language language, std::ostream& errors);

// The exit status of a command once its output has been flushed: `status`, or 1 after one line
// on `errors` when some of its output was lost, `lost` saying why (std::nullopt when none was).
int output_status(int status, const std::optional<std::string>& lost, platform::Language language,
                  std::ostream& errors);

} // namespace program
