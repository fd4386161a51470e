/*
 * Both directions go through code points: one character is decoded, written in the other encoding,
 * and the position moves on by what it took up. Neither conversion fails, since bad input turns
 * into a replacement character and the scan continues. A byte order mark is neither added nor
 * removed, so callers handle it themselves.
 */
#include "platform/profile_store/profile_utf16.h"

namespace platform {
namespace {

constexpr char32_t replacement = 0xFFFD;

// The code point that starts at `utf8[at]`, and how many bytes it takes.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they fall
    // through to the replacement, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {replacement, 1};
    }
    // Only the lead byte is consumed on failure, so a valid character right after it is still
    // decoded; a cut-off E3 81 gives two replacements.
    if (at + length > utf8.size())
        return {replacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80)
            return {replacement, 1};
        code = code << 6 | (next & 0x3F);
    }
    // `least` rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {replacement, 1};
    return {code, length};
}

void append_unit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string utf8_to_utf16le(std::string_view utf8) {
    std::string out;
    // Enough for any input: no UTF-8 byte yields more than one two-byte unit.
    out.reserve(2 * utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [code, length] = decode_utf8(utf8, at);
        at += length;
        if (code < 0x10000) {
            append_unit(out, code);
        } else {
            // U+1F600 leaves 0xF600 after the subtraction, giving D83D and DE00.
            append_unit(out, 0xD800 + ((code - 0x10000) >> 10));
            append_unit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string utf16le_to_utf8(std::string_view utf16le) {
    std::string out;
    out.reserve(utf16le.size());
    const std::size_t units = utf16le.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        return static_cast<unsigned char>(utf16le[2 * i]) | static_cast<unsigned char>(utf16le[2 * i + 1])
                                                                << 8;
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t first = unit(i);
        // A high surrogate without its partner consumes only itself, so the next unit is decoded
        // on its own.
        if (first >= 0xD800 && first <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            append_utf8(out, first >= 0xD800 && first <= 0xDFFF ? replacement : first);
        }
    }
    // An odd last byte is half a unit and becomes one replacement.
    if (utf16le.size() % 2 != 0)
        append_utf8(out, replacement);
    return out;
}

} // namespace platform
