#pragma once

#include "platform/encoding.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

// The profile that the crash test's writer rewrites in rounds, shared by the writer and the test.
// Round n gives every key the value "n:" followed by n % 23 times "馬", so that values and the
// file change length from round to round and a torn or mixed file cannot pass for a whole one.
namespace crash_profile {

inline constexpr std::string_view file_name = "RACEFEED.INI";

struct Entry {
    std::string_view section;
    std::string_view key;
};

// In the order the writer writes them each round.
inline constexpr std::array<Entry, 4> entries = {{
    {"DOWNLOAD", "PATH"},
    {"DOWNLOAD", "DEN_PATH"},
    {"出馬表", "札幌"},
    {"表予ソ", "表"},
}};

using Rounds = std::array<int, entries.size()>;

inline std::string value_for(int round) {
    std::string value = std::to_string(round) + ":";
    for (int i = 0; i < round % 23; ++i)
        value += "馬";
    return value;
}

// The round a value was written in; std::nullopt when it is no value of any round.
inline std::optional<int> round_of(std::string_view value) {
    int round = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), round);
    if (error != std::errc() || round < 0 || value_for(round) != value)
        return std::nullopt;
    return round;
}

// The whole file when each entry holds the value of its round: the writes change only the
// value lines, so every other byte (comments, blank lines, LF-only lines, no final line end)
// is known.
inline std::string file_bytes(const Rounds& rounds) {
    const std::string text = "; crash test profile\r\n"
                             "[DOWNLOAD]\r\n"
                             "KEEP=this line stays\r\n"
                             "PATH=" +
                             value_for(rounds[0]) +
                             "\r\n"
                             "DEN_PATH=" +
                             value_for(rounds[1]) +
                             "\r\n"
                             "\r\n"
                             "[出馬表]\r\n"
                             "札幌=" +
                             value_for(rounds[2]) +
                             "\r\n"
                             "[表予ソ]\n"
                             "表=" +
                             value_for(rounds[3]) +
                             "\n"
                             "; end without a line end";
    return platform::utf8_to_cp932(text);
}

} // namespace crash_profile
