#pragma once

#include "profile/reservation_code.h"
#include "profile/tables.h"

#include <array>
#include <string>
#include <vector>

namespace test_support {

// What a start of the window writes to RACEFEED.INI when it resets the reservations, as
// (section, key, value): every reservation code, the three personnel values and the
// connect-only switch.
inline std::vector<std::array<std::string, 3>> reset_values() {
    std::vector<std::array<std::string, 3>> values;
    for (const auto& kind : profile::reservable_kinds)
        for (const auto& course : profile::courses)
            values.push_back(
                {std::string(kind.label), std::string(course.label), std::string(profile::reset_code)});
    values.insert(values.end(), {{"騎手", "DOWNLOAD", "0"},
                                 {"調教師", "DOWNLOAD", "0"},
                                 {"特別登録馬", "DOWNLOAD", "00"},
                                 {"JRAVAN_LOGIN", "ONLY", "NO"}});
    return values;
}

} // namespace test_support
