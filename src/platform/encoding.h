#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Conversion between the program's UTF-8 text and code page 932 bytes: through iconv on Linux,
// through the system's own code page 932 on Windows, with the same result on both. This is the
// only place that converts; it never fails: a character code page 932 cannot hold becomes "?",
// and bytes that are not valid code page 932 become U+FFFD, one for each character as
// cp932_character_length() and utf8_character_length() count them.
std::string utf8_to_cp932(std::string_view utf8);
std::string cp932_to_utf8(std::string_view bytes);

// The same two conversions with their converters kept open between calls, for the profile
// store, which converts on every access (iconv descriptors, each opened on first use; Windows
// needs none). One thread at a time; movable, not copyable.
class Cp932Converter {
public:
    Cp932Converter() = default;
    ~Cp932Converter();
    Cp932Converter(Cp932Converter&& other) noexcept;
    Cp932Converter& operator=(Cp932Converter&& other) noexcept;
    Cp932Converter(const Cp932Converter&) = delete;
    Cp932Converter& operator=(const Cp932Converter&) = delete;

    std::string to_cp932(std::string_view utf8);
    std::string to_utf8(std::string_view bytes);

private:
    // iconv descriptors, untyped so that <iconv.h> stays out of this header; null until first use.
    // Unused on Windows.
    void* m_to_cp932 = nullptr;
    void* m_to_utf8 = nullptr;
};

// First byte of a double-byte character in code page 932 (0x81-0x9F, 0xE0-0xFC).
constexpr bool is_cp932_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Second byte of a double-byte character (0x40-0x7E, 0x80-0xFC): it can be '[', '\' or ']',
// but never a line end, a blank, '=' or ';'.
constexpr bool is_cp932_trail_byte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The length of the character that starts at `text[index]`: 2 for a first byte followed by a
// valid second byte, otherwise 1 (a stray first byte, also one at the very end, is one byte).
constexpr std::size_t cp932_character_length(std::string_view text, std::size_t index) {
    return index + 1 < text.size() && is_cp932_lead_byte(static_cast<unsigned char>(text[index])) &&
                   is_cp932_trail_byte(static_cast<unsigned char>(text[index + 1]))
               ? 2
               : 1;
}

// How many bytes of `rest` one UTF-8 character spans where it cannot be converted: a first byte
// with all its continuation bytes is one character (one "?"), any other byte stands alone.
constexpr std::size_t utf8_character_length(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length > rest.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

} // namespace platform
