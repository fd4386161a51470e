/*
 * Builds the fixed-width reservation code and cuts it up again by position, counting in code
 * points.
 */
#include "profile/reservation_code.h"

#include "platform/text.h"

namespace profile {

std::string pad2(std::string_view text) {
    return platform::last_code_points("00" + std::string(text), 2);
}

std::string encode_reservation(const ReservationFields& fields) {
    auto flag = [](bool on) { return on ? "1" : "0"; };
    // Latest alone with "96", "8", "31" and "3" gives "10096-08-3103"; pad2() keeps each part at
    // two characters, which the readers' fixed positions rely on.
    return std::string(flag(fields.latest)) + flag(fields.previous) + flag(fields.date_range) +
           pad2(fields.year) + "-" + pad2(fields.month) + "-" + pad2(fields.day) + pad2(fields.days);
}

bool reserved(std::string_view code, Flag flag) {
    return platform::code_point_substr(code, static_cast<std::size_t>(flag), 1) == "1";
}

std::string field(std::string_view code, int index) {
    // The gaps skip the hyphens at offsets 5 and 8; index must be 0 to 3.
    static constexpr std::size_t starts[] = {3, 6, 9, 11};
    return platform::code_point_substr(code, starts[index], 2);
}

std::string date_text(std::string_view code) {
    return platform::code_point_substr(code, 3, 8);
}

std::string days_text(std::string_view code) {
    return platform::last_code_points(code, 2);
}

} // namespace profile
