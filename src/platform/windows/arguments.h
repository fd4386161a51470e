#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::windows {

// The program's arguments in UTF-8, taken from its wide command line (GetCommandLineW), so
// that Japanese words arrive whole whatever the ANSI code page is; the program's own name is
// left out.
std::vector<std::string> program_arguments();

// A command line split into its words as CommandLineToArgvW splits it: the program's name
// first (up to the next quote when it starts with one, else up to a blank), then the
// arguments, with its rules for quotes and the backslashes before them. The shell's function
// itself would load shell32 into every start of the program.
std::vector<std::wstring> split_command_line(std::wstring_view line);

} // namespace platform::windows
