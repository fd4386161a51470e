#pragma once

#include <string>
#include <string_view>

namespace platform::windows_common {

// UTF-8 and the UTF-16 of the wide-character Windows calls. Text that is not well formed
// (invalid UTF-8, a lone surrogate) converts with U+FFFD in its place.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

} // namespace platform::windows_common
