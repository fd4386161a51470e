#pragma once

#include <string>
#include <string_view>

namespace platform {

// Conversion between the program's UTF-8 text and code page 932 bytes, through iconv.
// This is the only place that converts; it never fails: a character code page 932 cannot hold
// becomes "?", and bytes that are not valid code page 932 become U+FFFD.
std::string utf8_to_cp932(std::string_view utf8);
std::string cp932_to_utf8(std::string_view bytes);

// First byte of a double-byte character in code page 932 (0x81-0x9F, 0xE0-0xFC).
constexpr bool is_cp932_lead_byte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace platform
