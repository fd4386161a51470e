#pragma once

#include "platform/encoding.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

// Code page 932 as the program converts it, in two digests: every byte sequence that is one
// character (the single bytes, each first byte with each second byte) and the code point it
// reads as; every code point of the basic plane that code page 932 holds and the bytes it is
// written as. Both builds must give the same digests; tools/dev/cp932_digest prints them (and the
// table behind them) for the build it runs in.
namespace cp932_table {

struct Digest {
    std::uint64_t reading = 0;  // FNV-1a over "<bytes> <code point>\n", in byte order
    std::size_t characters = 0; // byte sequences that read as one character
    std::uint64_t writing = 0;  // FNV-1a over "<code point> <bytes>\n", in code point order
    std::size_t written = 0;    // code points written as something other than "?"
    bool operator==(const Digest&) const = default;
};

namespace detail {

inline void add(std::uint64_t& hash, std::string_view text) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
}

inline std::string hex(std::string_view bytes) {
    std::string text;
    char digits[3];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        text += digits;
    }
    return text;
}

inline std::string code_point_text(char32_t code_point) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
    return text;
}

// The one code point a piece of well-formed UTF-8 holds; 0xFFFFFFFF when it holds more or none.
inline char32_t only_code_point(std::string_view utf8) {
    if (utf8.empty())
        return 0xFFFFFFFF;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (utf8.size() != length)
        return 0xFFFFFFFF;
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return code_point;
}

inline std::string utf8_of(char32_t code_point) {
    std::string text;
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return text;
}

} // namespace detail

// The digests of `converter`'s conversions; with `table`, every line that goes into them too.
inline Digest digest(platform::Cp932Converter& converter, std::ostream* table = nullptr) {
    constexpr std::uint64_t fnv_offset = 0xCBF29CE484222325ULL;
    Digest result{fnv_offset, 0, fnv_offset, 0};
    const auto read = [&](std::string_view bytes) {
        const char32_t code_point = detail::only_code_point(converter.to_utf8(bytes));
        if (code_point == 0xFFFFFFFF || code_point == 0xFFFD)
            return;
        const std::string line = detail::hex(bytes) + " " + detail::code_point_text(code_point) + "\n";
        detail::add(result.reading, line);
        ++result.characters;
        if (table)
            *table << line;
    };
    for (unsigned byte = 0; byte < 0x100; ++byte)
        if (!platform::is_cp932_lead_byte(static_cast<unsigned char>(byte)))
            read(std::string(1, static_cast<char>(byte)));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!platform::is_cp932_lead_byte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (platform::is_cp932_trail_byte(static_cast<unsigned char>(trail)))
                read(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }

    for (char32_t code_point = 0; code_point <= 0xFFFF; ++code_point) {
        if (code_point >= 0xD800 && code_point <= 0xDFFF)
            continue;
        const std::string bytes = converter.to_cp932(detail::utf8_of(code_point));
        if (bytes == "?" && code_point != U'?')
            continue;
        const std::string line = detail::code_point_text(code_point) + " " + detail::hex(bytes) + "\n";
        detail::add(result.writing, line);
        ++result.written;
        if (table)
            *table << line;
    }
    return result;
}

} // namespace cp932_table
