/*
 * Counts and cuts UTF-8 by looking for bytes that start a code point, so a cut in valid text does
 * not split a character.
 */
#include "platform/text.h"

namespace platform {
namespace {

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

std::size_t code_point_count(std::string_view utf8) {
    std::size_t count = 0;
    for (char byte : utf8)
        if (!is_continuation(byte))
            ++count;
    return count;
}

std::string first_code_points(std::string_view utf8, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // In "aéb" with count 2, seen reaches 2 at the b, and the three bytes before it are
        // returned.
        if (!is_continuation(utf8[i]) && seen++ == count)
            return std::string(utf8.substr(0, i));
    }
    return std::string(utf8);
}

std::string last_code_points(std::string_view utf8, std::size_t count) {
    // Without this, ++seen could not equal 0 and the whole text would come back.
    if (count == 0)
        return {};
    std::size_t seen = 0;
    for (std::size_t i = utf8.size(); i-- > 0;) {
        if (!is_continuation(utf8[i]) && ++seen == count)
            return std::string(utf8.substr(i));
    }
    return std::string(utf8);
}

} // namespace platform

namespace platform {

std::string code_point_substr(std::string_view utf8, std::size_t start, std::size_t count) {
    // A start past the end gives 0 here instead of an unsigned wrap-around. "abcde" from 1 for 2:
    // the last 4 are "bcde", their first 2 "bc".
    std::string rest =
        last_code_points(utf8, code_point_count(utf8) > start ? code_point_count(utf8) - start : 0);
    return first_code_points(rest, count);
}

} // namespace platform
