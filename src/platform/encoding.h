#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Conversion between the program's UTF-8 text and code page 932 bytes, through iconv.
// This is the only place that converts; it never fails: a character code page 932 cannot hold
// becomes "?", and bytes that are not valid code page 932 become U+FFFD.
std::string utf8_to_cp932(std::string_view utf8);
std::string cp932_to_utf8(std::string_view bytes);

// The same two conversions with their iconv descriptors kept open between calls, for the profile
// store, which converts on every access. Each descriptor opens on first use. One thread at a
// time; movable, not copyable.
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

} // namespace platform
