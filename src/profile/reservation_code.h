#pragma once

#include <string>
#include <string_view>

namespace profile {

// The 13-character code kept for one data kind and one course: three flags (latest, previous,
// date range), then "YY-MM-DD" and a two-digit number of days.
inline constexpr std::string_view reset_code = "00000-00-0000";

enum class Flag { Latest = 0, Previous = 1, DateRange = 2 };

// The last two characters of "00" followed by `text`: "" -> "00", "5" -> "05", "12" -> "12".
std::string pad2(std::string_view text);

struct ReservationFields {
    bool latest = false;
    bool previous = false;
    bool date_range = false;
    std::string year, month, day, days;
};
std::string encode_reservation(const ReservationFields& fields);

// Reading a stored code makes no check of its form: short or hand-edited codes give "not
// reserved" for missing or odd flags and short (possibly empty) fields.
bool reserved(std::string_view code, Flag flag);
// The two characters at positions 4, 7, 10 and 12 (1-based): year, month, day, days.
std::string field(std::string_view code, int index);
// Eight characters from position 4 ("96-08-31").
std::string date_text(std::string_view code);
// The last two characters.
std::string days_text(std::string_view code);

} // namespace profile
