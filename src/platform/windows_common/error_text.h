#pragma once

#include <string>

namespace platform::windows_common {

// Windows' own text of an error number (a GetLastError() value), in the user's language,
// without the line break it ends in; its inserts ("%1") are left as they are. "" when Windows
// has no text for the number.
std::string error_text(unsigned long error);

} // namespace platform::windows_common
