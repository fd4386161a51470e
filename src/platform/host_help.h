#pragma once

#include <string_view>

namespace platform {

// What the program's help says of its host: where the profiles are and what chooses them, as
// lines that end in a line break. The build's host gives it: the Wine prefix on Linux
// (platform/wine), the Windows directory on Windows (platform/windows).
std::string_view host_help();

} // namespace platform
