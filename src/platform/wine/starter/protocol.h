#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::wine::starter {

// What racefeed-start.exe and the Linux host agree on. The program's Windows path and the
// command line travel as two arguments, each the hex digits of its UTF-8 bytes, which no quoting
// or rebuilding by Wine can change. The starter's exit status says what happened; on Failed its
// standard output holds the Windows error number, a line end and Windows' own text of the error
// in UTF-8. For a program that was started but ended at once because Windows could not load it,
// the number is its exit status in hex ("0xC0000135") and the text that of the Windows error of
// the same meaning.
enum class Outcome : int {
    Started = 0,
    Failed = 1,
    NotFound = 2,
};

inline constexpr std::string_view file_name = "racefeed-start.exe";

inline std::string to_hex(std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += digits[value >> 4];
        hex += digits[value & 0x0F];
    }
    return hex;
}

// std::nullopt when the text is not an even number of hex digits.
inline std::optional<std::string> from_hex(std::string_view hex) {
    const auto value_of = [](char digit) {
        if (digit >= '0' && digit <= '9')
            return digit - '0';
        if (digit >= 'a' && digit <= 'f')
            return digit - 'a' + 10;
        if (digit >= 'A' && digit <= 'F')
            return digit - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value_of(hex[i]);
        const int low = value_of(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace platform::wine::starter
