#pragma once

#include "platform/language.h"

#include <string_view>

namespace platform {

// What the program's help says of its host: where the profiles are and what chooses them, as
// lines of at most 79 columns that end in a line break, in `language`. The build's host gives
// it: the Wine prefix on Linux (platform/wine), the Windows directory on Windows
// (platform/windows).
std::string_view host_help(Language language);

} // namespace platform
