#include "reservation/date_range.h"

#include "profile/reservation_code.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace reservation {

namespace {

// Exactly two ASCII digits, as pad2 leaves a field that holds one or two of them.
std::optional<unsigned> two_digits(std::string_view text) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return std::nullopt;
    return static_cast<unsigned>((text[0] - '0') * 10 + (text[1] - '0'));
}

// Two-digit years follow the common window: 00-29 are 2000-2029, 30-99 are 1930-1999.
bool is_calendar_date(std::string_view year, std::string_view month, std::string_view day) {
    const auto yy = two_digits(profile::pad2(year));
    const auto mm = two_digits(profile::pad2(month));
    const auto dd = two_digits(profile::pad2(day));
    if (!yy || !mm || !dd)
        return false;
    const int full_year = static_cast<int>(*yy) + (*yy < 30 ? 2000 : 1900);
    return std::chrono::year_month_day{std::chrono::year{full_year}, std::chrono::month{*mm},
                                       std::chrono::day{*dd}}
        .ok();
}

// The number the field's leading digits make; 0 when it starts with none.
int numeric_value(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

DateRangeFault check_date_range(std::string_view year, std::string_view month, std::string_view day,
                                std::string_view days) {
    if (!is_calendar_date(year, month, day))
        return DateRangeFault::Date;
    if (days.empty() || numeric_value(days) == 0)
        return DateRangeFault::Days;
    return DateRangeFault::None;
}

} // namespace reservation
