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
