#pragma once

#include <ostream>

namespace racefeed {

// What the program is asked to do. With no argument it opens its window; each option is given
// alone.
enum class Command { Window, List, Connect, Help, Version, Invalid };

// The command of a whole argument vector, argv[0] included.
Command parse_command_line(int argc, char** argv);

// The commands that only print: --help and --version on `out` (status 0), the usage for any other
// argument on `errors` (status 2). No profile is read or written. Returns the exit status.
int print_information(Command command, int argc, char** argv, std::ostream& out, std::ostream& errors);

} // namespace racefeed
