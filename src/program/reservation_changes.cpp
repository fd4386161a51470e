#include "program/reservation_changes.h"

#include "app/startup.h"
#include "platform/error.h"
#include "platform/host.h"
#include "platform/text.h"
#include "platform/ui/console.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"
#include "program/command_line.h"
#include "program/program.h"
#include "reservation/date_range.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>

namespace program {

using platform::Language;
namespace keys = profile::keys;

namespace {

// The personnel downloads as the personnel dialog's boxes name them: a value of its own section,
// or one character of the special registrations' two.
struct Personnel {
    std::string_view word;  // on the command line
    std::string_view name;  // the same in Japanese
    std::string_view alias; // as the dialog's box and the list say it
    std::string_view section;
    enum class Part { Whole, First, Last } part;
};

constexpr std::array<Personnel, 4> personnel{{
    {"jockeys", "騎手", "騎手（現役）", keys::jockeys, Personnel::Part::Whole},
    {"trainers", "調教師", "調教師（現役）", keys::trainers, Personnel::Part::Whole},
    {"special-races", "特別登録馬（レース）", "特別登録馬（レース）", keys::special_registrations,
     Personnel::Part::First},
    {"special-horses", "特別登録馬（競走馬）", "特別登録馬（競走馬）", keys::special_registrations,
     Personnel::Part::Last},
}};

std::string in(Language language, std::string english, std::string japanese) {
    return language == Language::Japanese ? std::move(japanese) : std::move(english);
}

// ASCII names are taken in any case; Japanese ones as they are.
bool same_ascii_name(std::string_view word, std::string_view name) {
    return word.size() == name.size() &&
           std::equal(word.begin(), word.end(), name.begin(), [](char a, char b) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

const profile::DataKind* find_kind(std::string_view word) {
    const auto found = std::find_if(
        profile::reservable_kinds.begin(), profile::reservable_kinds.end(),
        [&](const auto& kind) { return word == kind.label || same_ascii_name(word, kind.menu_name); });
    return found == profile::reservable_kinds.end() ? nullptr : &*found;
}

const profile::Course* find_course(std::string_view word) {
    const auto found =
        std::find_if(profile::courses.begin(), profile::courses.end(), [&](const auto& course) {
            return word == course.label || same_ascii_name(word, course.suffix);
        });
    return found == profile::courses.end() ? nullptr : &*found;
}

const Personnel* find_personnel(std::string_view word) {
    const auto found = std::find_if(personnel.begin(), personnel.end(), [&](const Personnel& item) {
        return same_ascii_name(word, item.word) || word == item.name || word == item.alias;
    });
    return found == personnel.end() ? nullptr : &*found;
}

// The personnel dialog's road for one box: the boxes as it shows them from the values, that one
// ticked or not, and the value it writes back for the box's section.
ReservationChange set_personnel(const Personnel& item, bool on) {
    return [&item, on](const profile::Profile& profile) {
        const char* flag = on ? "1" : "0";
        if (item.part == Personnel::Part::Whole) {
            profile.INI_WRITE(item.section, keys::DOWNLOAD, flag);
            return;
        }
        const std::string value = profile.lookup(item.section, keys::DOWNLOAD);
        const auto box = [](const std::string& character) { return character == "1" ? "1" : "0"; };
        const std::string by_race =
            item.part == Personnel::Part::First ? flag : box(platform::first_code_points(value, 1));
        const std::string by_horse =
            item.part == Personnel::Part::Last ? flag : box(platform::last_code_points(value, 1));
        profile.INI_WRITE(item.section, keys::DOWNLOAD, by_race + by_horse);
    };
}

// The course editor's road for one row: the code it writes for the boxes and fields it shows.
ReservationChange set_course(const profile::DataKind& kind, const profile::Course& course,
                             const profile::ReservationFields& fields) {
    return [&kind, &course, fields](const profile::Profile& profile) {
        profile.INI_WRITE(kind.label, course.label, profile::encode_reservation(fields));
    };
}

ReservationChange clear_all() {
    return [](const profile::Profile& profile) {
        app::reset_reservations(profile);
        // As every start of the window leaves it.
        profile.INI_WRITE(keys::JRAVAN_LOGIN, keys::ONLY, "NO");
    };
}

bool is_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// YY-MM-DD+N with digits only, each part as long as it is: the editor's fields take up to two.
std::optional<std::array<std::string, 4>> date_range_word(std::string_view word) {
    const std::size_t plus = word.find('+');
    const std::size_t first = word.find('-');
    const std::size_t second = first == std::string_view::npos ? first : word.find('-', first + 1);
    if (plus == std::string_view::npos || second == std::string_view::npos || second > plus)
        return std::nullopt;
    std::array<std::string, 4> parts{
        std::string(word.substr(0, first)), std::string(word.substr(first + 1, second - first - 1)),
        std::string(word.substr(second + 1, plus - second - 1)), std::string(word.substr(plus + 1))};
    if (!std::all_of(parts.begin(), parts.end(), is_digits))
        return std::nullopt;
    return parts;
}

// Reads the words of the changes in turn, each option with the words up to the next option, and
// makes the change of each. It reads no profile; the first fault found is the one told, in the
// user's language.
class ChangeReader {
public:
    explicit ChangeReader(Language language) : m_language(language) {}

    ChangeWords read(const std::vector<std::string>& words);

private:
    // Each returns the change, or std::nullopt after setting m_error.
    // --reserve (on) or --cancel (off) and its words.
    std::optional<ReservationChange> reserve_or_cancel(const std::string& option,
                                                       std::span<const std::string> words);
    std::optional<ReservationChange> cancel_courses(const profile::DataKind& kind,
                                                    std::span<const std::string> words);
    std::optional<ReservationChange> reserve_course(const profile::DataKind& kind,
                                                    const profile::Course& course,
                                                    std::span<const std::string> choices);
    std::optional<ReservationChange> fail(std::string english, std::string japanese);
    std::optional<ReservationChange> extra_word(std::string_view before, std::string_view word);

    Language m_language;
    std::string m_error;
};

ChangeWords ChangeReader::read(const std::vector<std::string>& words) {
    ChangeWords read;
    for (std::size_t i = 0; i < words.size() && m_error.empty();) {
        const std::string& option = words[i];
        if (option == "--connect") {
            if (i + 1 != words.size())
                fail("--connect comes last, after the changes",
                     "--connect は変更のあと、最後に指定してください");
            read.connect = true;
            break;
        }
        // The option's words run up to the next option.
        std::size_t end = i + 1;
        while (end < words.size() && !words[end].starts_with("--"))
            ++end;
        const std::span<const std::string> operands(words.data() + i + 1, end - i - 1);
        std::optional<ReservationChange> change;
        if (option == "--reserve" || option == "--cancel")
            change = reserve_or_cancel(option, operands);
        else if (option == "--clear")
            change = operands.empty() ? std::optional(clear_all()) : extra_word(option, operands.front());
        else if (option == "--list" || option == "--help" || option == "--version")
            fail(option + " is given alone", option + " はほかのオプションと一緒には指定できません");
        else
            fail("unknown argument '" + option + "'", "不明な引数です: " + option);
        if (change)
            read.changes.push_back(std::move(*change));
        i = end;
    }
    read.error = m_error;
    if (!read.error.empty())
        read.changes.clear();
    return read;
}

std::optional<ReservationChange> ChangeReader::reserve_or_cancel(const std::string& option,
                                                                 std::span<const std::string> words) {
    const bool reserve = option == "--reserve";
    if (words.empty())
        return fail(option + " needs a data kind or a list",
                    option + " のあとに種別かリストを指定してください");
    if (const Personnel* item = find_personnel(words[0]))
        return words.size() > 1 ? extra_word(option + " " + words[0], words[1])
                                : set_personnel(*item, reserve);
    const profile::DataKind* kind = find_kind(words[0]);
    if (!kind)
        return fail("unknown data kind or list '" + words[0] + "'", "不明な種別かリストです: " + words[0]);
    if (!reserve)
        return cancel_courses(*kind, words);
    if (words.size() < 2)
        return fail("--reserve " + words[0] + " needs a course",
                    "「--reserve " + words[0] + "」のあとに競馬場を指定してください");
    const profile::Course* course = find_course(words[1]);
    if (!course)
        return fail("unknown course '" + words[1] + "'", "不明な競馬場です: " + words[1]);
    return reserve_course(*kind, *course, words.subspan(2));
}

std::optional<ReservationChange> ChangeReader::reserve_course(const profile::DataKind& kind,
                                                              const profile::Course& course,
                                                              std::span<const std::string> choices) {
    const std::string row = std::string(kind.label) + " " + std::string(course.label) + ": ";
    if (choices.empty())
        return fail(row + "give a choice: latest, previous or YY-MM-DD+N",
                    row + "選択（latest、previous、YY-MM-DD+N）を指定してください");
    profile::ReservationFields fields;
    for (const std::string& choice : choices) {
        if (same_ascii_name(choice, "latest") || choice == "最新") {
            fields.latest = true;
            continue;
        }
        if (same_ascii_name(choice, "previous") || choice == "１前") {
            fields.previous = true;
            continue;
        }
        const auto range = date_range_word(choice);
        if (!range)
            return fail(row + "unknown choice '" + choice + "' (latest, previous or YY-MM-DD+N)",
                        row + "不明な選択です: " + choice + "（latest、previous、YY-MM-DD+N）");
        if (fields.date_range)
            return fail(row + "one date range only, not '" + choice + "' too",
                        row + "日付指定は一つだけです: " + choice);
        const auto& [year, month, day, days] = *range;
        // The editor's fields hold two digits at most.
        auto fault = reservation::check_date_range(year, month, day, days);
        if (year.size() > 2 || month.size() > 2 || day.size() > 2)
            fault = reservation::DateRangeFault::Date;
        else if (fault == reservation::DateRangeFault::None && days.size() > 2)
            fault = reservation::DateRangeFault::Days;
        const std::string date = choice.substr(0, choice.find('+'));
        if (fault == reservation::DateRangeFault::Date)
            return fail(row + "enter a correct date: '" + date + "' (YY-MM-DD)",
                        row + "正しい日付を入力してください: " + date + "（YY-MM-DD）");
        if (fault == reservation::DateRangeFault::Days)
            return fail(row + "enter a correct number of days: '" + days + "' (1 to 99)",
                        row + "正しい日数を入力してください: " + days + "（1～99）");
        fields.date_range = true;
        fields.year = year;
        fields.month = month;
        fields.day = day;
        fields.days = days;
    }
    return set_course(kind, course, fields);
}

// The words after --cancel, the kind first.
std::optional<ReservationChange> ChangeReader::cancel_courses(const profile::DataKind& kind,
                                                              std::span<const std::string> words) {
    if (words.size() == 1) {
        return [&kind](const profile::Profile& profile) {
            for (const auto& course : profile::courses)
                set_course(kind, course, {})(profile);
        };
    }
    const profile::Course* course = find_course(words[1]);
    if (!course)
        return fail("unknown course '" + words[1] + "'", "不明な競馬場です: " + words[1]);
    if (words.size() > 2)
        return extra_word("--cancel " + words[0] + " " + words[1], words[2]);
    return set_course(kind, *course, {});
}

std::optional<ReservationChange> ChangeReader::fail(std::string english, std::string japanese) {
    if (m_error.empty())
        m_error = in(m_language, std::move(english), std::move(japanese));
    return std::nullopt;
}

std::optional<ReservationChange> ChangeReader::extra_word(std::string_view before, std::string_view word) {
    return fail("'" + std::string(word) + "' does not belong after " + std::string(before),
                "「" + std::string(before) + "」のあとに " + std::string(word) + " は指定できません");
}

} // namespace

ChangeWords read_changes(const std::vector<std::string>& words, Language language) {
    return ChangeReader(language).read(words);
}

int run_changes(const platform::Host& host, const std::vector<ReservationChange>& changes, Language language,
                std::ostream& out, std::ostream& errors, platform::ui::ConsoleToolkit& messages) {
    const Program program(host, messages);
    // The folder the file would be in where it lives: the Windows directory, or the copy's folder.
    const std::u8string folder_text = program.store.host_path(profile::RACEFEED_INI).parent_path().u8string();
    const std::string folder(folder_text.begin(), folder_text.end());
    // A profile the window has never made holds none of what the terminal needs besides the
    // reservations: the window's first start makes it whole.
    std::error_code ignored;
    if (std::filesystem::status(program.store.host_path(profile::RACEFEED_INI), ignored).type() ==
        std::filesystem::file_type::not_found) {
        print_wrong_use(
            in(language, "no RACEFEED.INI in " + folder + " yet: start the window once, which makes it",
               folder + " に RACEFEED.INI がまだありません。一度ウィンドウを起動すると作られます"),
            language, errors);
        return 2;
    }
    // One action of the profile, as a window's handler makes its own: a refused commit is told on
    // the messages in the words a window shows, with status 1.
    std::vector<std::string> lines;
    try {
        const int status = change_profile(program, [&] {
            for (const ReservationChange& change : changes)
                change(program.profile);
            lines = reservation_lines(program.profile, messages);
        });
        if (status != 0)
            return status;
    } catch (const platform::ProgramEnd& end) {
        // A value the list needs is missing: told as --list tells it, nothing written.
        return platform::exit_status(end.reason);
    }
    for (const std::string& line : lines)
        out << line << '\n';
    return 0;
}

} // namespace program
