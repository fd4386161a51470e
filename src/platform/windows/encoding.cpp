#include "platform/encoding.h"

#include "platform/windows_common/wide_text.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <windows.h>

namespace platform {
namespace {

// Always code page 932 itself, whatever the process's ANSI code page is.
constexpr UINT code_page_932 = 932;
constexpr wchar_t replacement_character = 0xFFFD;

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Byte values that start no character of code page 932. Windows' table passes 0x80 through as
// U+0080 and maps A0 and FD-FF into the private use area; iconv refuses them, and so do we.
bool is_unassigned_single_byte(unsigned char byte) {
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

// The UTF-16 of whole code page 932 characters; std::nullopt when one of them has no character.
std::optional<std::wstring> decode(std::string_view characters) {
    std::wstring wide(characters.size(), L'\0');
    const int count = ::MultiByteToWideChar(code_page_932, MB_ERR_INVALID_CHARS, characters.data(),
                                            static_cast<int>(characters.size()), wide.data(),
                                            static_cast<int>(wide.size()));
    if (count <= 0)
        return std::nullopt;
    wide.resize(static_cast<std::size_t>(count));
    return wide;
}

// A run of characters with no stray byte: in one call, or character by character when a pair in
// it has no character, so that only that pair becomes U+FFFD.
void decode_run(std::string_view run, std::wstring& wide) {
    if (run.empty())
        return;
    if (const std::optional<std::wstring> whole = decode(run)) {
        wide += *whole;
        return;
    }
    for (std::size_t i = 0; i < run.size();) {
        const std::size_t length = cp932_character_length(run, i);
        const std::optional<std::wstring> one = decode(run.substr(i, length));
        wide += one ? *one : std::wstring(1, replacement_character);
        i += length;
    }
}

// The code point of the well-formed UTF-8 character at the start of `rest`, with its length;
// std::nullopt for an overlong form, a surrogate, a value past U+10FFFF or a cut-off sequence.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8(std::string_view rest) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t code_point = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return std::pair<char32_t, std::size_t>{lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    if (rest.size() < length || byte(1) < low || byte(1) > high)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    return std::pair<char32_t, std::size_t>{code_point, length};
}

// iconv takes these characters as the ones Windows' code page 932 holds under their codes
// (the JIS forms of the same characters); Windows refuses them. Taking them the same way keeps
// both builds writing the same bytes. The last ones are Windows' own round trips of bytes that
// hold no character, which iconv refuses.
char32_t as_iconv_takes_it(char32_t code_point) {
    switch (code_point) {
    case 0x00A2: // ¢ -> ￠ 81 91
        return 0xFFE0;
    case 0x00A3: // £ -> ￡ 81 92
        return 0xFFE1;
    case 0x00A5: // ¥ -> 5C
        return 0x005C;
    case 0x00AC: // ¬ -> ￢ 81 CA
        return 0xFFE2;
    case 0x2014: // — -> ― 81 5C
        return 0x2015;
    case 0x2016: // ‖ -> ∥ 81 61
        return 0x2225;
    case 0x203E: // ‾ -> 7E
        return 0x007E;
    case 0x2212: // − -> － 81 7C
        return 0xFF0D;
    case 0x301C: // 〜 -> ～ 81 60
        return 0xFF5E;
    case 0x0080:
    case 0xF8F0:
    case 0xF8F1:
    case 0xF8F2:
    case 0xF8F3:
        return U'?';
    default:
        return code_point;
    }
}

} // namespace

Cp932Converter::~Cp932Converter() = default;

Cp932Converter::Cp932Converter(Cp932Converter&& other) noexcept
    : m_to_cp932(std::exchange(other.m_to_cp932, nullptr)),
      m_to_utf8(std::exchange(other.m_to_utf8, nullptr)) {}

Cp932Converter& Cp932Converter::operator=(Cp932Converter&& other) noexcept {
    std::swap(m_to_cp932, other.m_to_cp932);
    std::swap(m_to_utf8, other.m_to_utf8);
    return *this;
}

std::string Cp932Converter::to_cp932(std::string_view utf8) {
    if (is_ascii(utf8))
        return std::string(utf8);
    // Everything code page 932 cannot hold is "?" already here, one for each character; the
    // system's conversion then only meets characters of the basic plane.
    std::wstring wide;
    wide.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto decoded = decode_utf8(utf8.substr(i));
        if (!decoded) {
            wide += L'?';
            i += utf8_character_length(utf8.substr(i));
            continue;
        }
        const char32_t code_point = as_iconv_takes_it(decoded->first);
        wide += code_point > 0xFFFF ? L'?' : static_cast<wchar_t>(code_point);
        i += decoded->second;
    }
    const int size = static_cast<int>(wide.size());
    const int count = ::WideCharToMultiByte(code_page_932, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                            0, "?", nullptr);
    std::string bytes(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(code_page_932, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), count, "?",
                          nullptr);
    return bytes;
}

std::string Cp932Converter::to_utf8(std::string_view bytes) {
    if (is_ascii(bytes))
        return std::string(bytes);
    std::wstring wide;
    wide.reserve(bytes.size());
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = cp932_character_length(bytes, i);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (length == 1 && (is_cp932_lead_byte(byte) || is_unassigned_single_byte(byte))) {
            decode_run(bytes.substr(run_start, i - run_start), wide);
            wide += replacement_character;
            run_start = i + 1;
        }
        i += length;
    }
    decode_run(bytes.substr(run_start), wide);
    return windows_common::to_utf8(wide);
}

std::string utf8_to_cp932(std::string_view utf8) {
    return Cp932Converter().to_cp932(utf8);
}

std::string cp932_to_utf8(std::string_view bytes) {
    return Cp932Converter().to_utf8(bytes);
}

} // namespace platform
