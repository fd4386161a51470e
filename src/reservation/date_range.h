#pragma once

#include <string_view>

namespace reservation {

// What the course editor's OK finds wrong with a ticked date range, from its four fields as the
// editor takes them (year, month, day and number of days, each empty or one or two digits): the
// date is checked first, as a calendar date of two-digit year, month and day, then the number
// of days, which must be there and not 0. The one rule for the editor and for the command line.
enum class DateRangeFault { None, Date, Days };

DateRangeFault check_date_range(std::string_view year, std::string_view month, std::string_view day,
                                std::string_view days);

} // namespace reservation
