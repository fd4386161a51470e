#pragma once

#include <string>
#include <string_view>

namespace platform {

// Conversion between the program's UTF-8 text and the UTF-16LE bytes of a profile saved as
// UTF-16LE, with no tables: every character has its code in both. Malformed UTF-8 and an
// unpaired surrogate become U+FFFD.
std::string utf8_to_utf16le(std::string_view utf8);
std::string utf16le_to_utf8(std::string_view utf16le);

} // namespace platform
