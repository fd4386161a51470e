#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The windows count characters, not bytes: these helpers count UTF-8 code points.
std::size_t code_point_count(std::string_view utf8);
// The first `count` code points (all of them when there are fewer).
std::string first_code_points(std::string_view utf8, std::size_t count);
// The last `count` code points (all of them when there are fewer).
std::string last_code_points(std::string_view utf8, std::size_t count);

} // namespace platform

namespace platform {

// `count` code points from the code point at `start` (0-based); fewer when the text is shorter.
std::string code_point_substr(std::string_view utf8, std::size_t start, std::size_t count);

} // namespace platform

namespace platform {

// Windows ignores the case of ASCII letters only, in file names, drive letters and profile names.
constexpr char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr bool is_ascii_letter(char c) {
    return ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z';
}

// Bytes of multi-byte UTF-8 characters are never ASCII letters, so Japanese names compare exactly.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

} // namespace platform
