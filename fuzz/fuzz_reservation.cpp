// Reservation codes and the main window's reservation list under arbitrary stored codes.
//
// An input is the bytes of RACEFEED.INI. The list is rebuilt from it through the real store,
// profile and headless toolkit: it must end the program exactly when a value it reads is empty,
// and every line must be one of the four personnel lines or a kind padded to seven characters,
// the course and a reservation ("最新", "１前" or a date range ending in "日分"), in the fixed order.
// Where a stored code is well formed its lines are exactly the ones it asks for. The decoding
// functions also get the input itself as a code.

#include "fuzz_support.h"

#include "app/reservation_list.h"
#include "platform/error.h"
#include "platform/profile_store/profile_file.h"
#include "platform/text.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "platform/wine/wine_host.h"
#include "profile/profile.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"
#include "program/program.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using racefeed_fuzz::compared;
using racefeed_fuzz::escaped;
using racefeed_fuzz::require;

constexpr std::array<std::string_view, 4> personnel_lines = {"騎手（現役）", "調教師（現役）",
                                                             "特別登録馬（レース）", "特別登録馬（競走馬）"};
constexpr std::string_view read_failure = "RACEFEED.INIが正常に読み込めませんでした";

std::size_t code_points(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// One kind at one course: the start of its lines, and the value stored for it.
struct Slot {
    std::string head;
    std::string code;
};

std::string head_of(std::string_view kind, std::string_view course) {
    std::string head(kind);
    for (std::size_t n = code_points(kind); n < 7; ++n)
        head += "　"; // ideographic space
    return head + "  " + std::string(course) + "  ";
}

// Thirteen characters: three flags of 0 or 1, "YY-MM-DD" and two digits of days.
bool is_well_formed(std::string_view code) {
    if (code.size() != 13)
        return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const bool ok = i < 3                ? (c == '0' || c == '1')
                        : (i == 5 || i == 8) ? c == '-'
                                             : (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}

// A date-range tail: the date (at most eight characters), "以降", the days (at most two), "日分".
bool is_date_tail(std::string_view tail) {
    constexpr std::string_view from = "以降";
    constexpr std::string_view days = "日分";
    if (!tail.ends_with(days))
        return false;
    const std::string_view middle = tail.substr(0, tail.size() - days.size());
    for (std::size_t at = middle.find(from); at != std::string_view::npos; at = middle.find(from, at + 1))
        if (code_points(middle.substr(0, at)) <= 8 && code_points(middle.substr(at + from.size())) <= 2)
            return true;
    return false;
}

void check_lines(const std::vector<std::string>& lines, const std::vector<Slot>& slots,
                 std::size_t slots_read, std::string_view file) {
    // Described only when a check fails.
    const auto context = [&] { return "file: \"" + escaped(file) + "\"\n"; };
    std::size_t next_personnel = 0;
    std::size_t slot = 0;
    int last_rank = -1;
    bool in_courses = false;
    std::vector<std::vector<std::string>> by_slot(slots.size());
    for (const std::string& line : lines) {
        const auto where = [&] { return context() + "line: \"" + escaped(line) + "\""; };
        require(racefeed_fuzz::is_valid_utf8(line), "a list line is not valid UTF-8", where);
        std::size_t personnel = next_personnel;
        while (personnel < personnel_lines.size() && line != personnel_lines[personnel])
            ++personnel;
        if (!in_courses && personnel < personnel_lines.size()) {
            next_personnel = personnel + 1;
            continue;
        }
        in_courses = true;
        std::size_t found = slot;
        while (found < slots_read && !line.starts_with(slots[found].head))
            ++found;
        require(found < slots_read, "a list line has no kind and course of its own, or is out of order",
                where);
        if (found != slot)
            last_rank = -1;
        slot = found;
        const std::string_view tail = std::string_view(line).substr(slots[slot].head.size());
        const int rank = tail == "最新" ? 0 : tail == "１前" ? 1 : is_date_tail(tail) ? 2 : -1;
        require(rank >= 0, "a list line ends in no reservation", where);
        require(rank > last_rank, "a course's list lines repeat or are out of order", where);
        last_rank = rank;
        by_slot[slot].push_back(line);
    }
    for (std::size_t i = 0; i < slots_read; ++i) {
        const std::string& code = slots[i].code;
        if (!is_well_formed(code))
            continue;
        std::vector<std::string> expected;
        if (code[0] == '1')
            expected.push_back(slots[i].head + "最新");
        if (code[1] == '1')
            expected.push_back(slots[i].head + "１前");
        if (code[2] == '1')
            expected.push_back(slots[i].head + code.substr(3, 8) + "以降" + code.substr(11, 2) + "日分");
        std::string want, got;
        for (const auto& line : expected)
            want += line + "\n";
        for (const auto& line : by_slot[i])
            got += line + "\n";
        require(by_slot[i] == expected, "a well-formed code gives other list lines",
                [&] { return context() + compared(want, got); });
    }
}

// The list built from the file through the real store, profile and toolkit, as the program builds
// it: in one transaction, which reads the file once.
void check_list(const racefeed_fuzz::ScratchFolder& scratch, std::string_view file) {
    // The scratch folder is the prefix of a Wine host, as the program's own is.
    const platform::wine::WineHost host(scratch.path());
    std::filesystem::create_directories(host.windows_directory());
    racefeed_fuzz::write_file(host.windows_directory() / profile::RACEFEED_INI, file);
    racefeed_fuzz::make_old(host.windows_directory() / profile::RACEFEED_INI);
    platform::ui::HeadlessToolkit toolkit;
    program::Program program(host, toolkit);
    // What the file holds, read once for the expectations below.
    platform::ProfileTransaction transaction(program.store, profile::RACEFEED_INI);
    require(static_cast<bool>(transaction.run([] {})), "the scratch profile could not be read");
    platform::ui::Form form(toolkit, {.name = "FRM_MAIN", .caption = "", .client = {}});
    platform::ui::ListBox list(form, "YOYAKU_LIST", {});
    app::ReservationList reservations(program.profile, list);

    // What the list reads, in its order; the first empty value ends the program. (What the store
    // reads out of any file is the profile targets' matter.)
    auto stored = [&](std::string_view section, std::string_view key) {
        return transaction.get(section, key);
    };
    namespace keys = profile::keys;
    bool ends = stored(keys::jockeys, keys::DOWNLOAD).empty() ||
                stored(keys::trainers, keys::DOWNLOAD).empty() ||
                stored(keys::special_registrations, keys::DOWNLOAD).empty();
    // The start of each kind's and course's lines, the same for every input.
    static const std::vector<std::string> heads = [] {
        std::vector<std::string> made;
        for (const auto& kind : profile::reservable_kinds)
            for (const auto& course : profile::courses)
                made.push_back(head_of(kind.label, course.label));
        return made;
    }();
    std::vector<Slot> slots;
    slots.reserve(heads.size());
    std::size_t slots_read = 0;
    for (const auto& kind : profile::reservable_kinds) {
        for (const auto& course : profile::courses) {
            slots.push_back({heads[slots.size()], stored(kind.label, course.label)});
            if (!ends) {
                ends = slots.back().code.empty();
                slots_read += ends ? 0 : 1;
            }
        }
    }

    bool ended = false;
    try {
        reservations.YOYAKU_LIST_REFRESH();
    } catch (const platform::ProgramEnd&) {
        ended = true;
    }
    const auto context = [&] { return "file: \"" + escaped(file) + "\""; };
    require(ended == ends,
            ended ? "the list ended the program with every value there"
                  : "an empty value did not end the program",
            context);
    const auto messages = toolkit.message_texts();
    require(messages ==
                (ended ? std::vector<std::string>{std::string(read_failure)} : std::vector<std::string>{}),
            "the list showed other messages than the read failure", context);
    check_lines(list.items(), slots, slots_read, file);
}

void check_decoding(std::string_view input) {
    // Any bytes at all, in a block of their size: nothing may crash or read past the end, and
    // every part is a piece of the code.
    const racefeed_fuzz::TightBytes tight(input.substr(0, 64));
    const std::string_view code = tight.view();
    for (int index = 0; index < 4; ++index)
        require(code.find(profile::field(code, index)) != std::string_view::npos,
                "a field is no part of its code");
    require(code.find(profile::date_text(code)) != std::string_view::npos, "the date is no part of its code");
    require(code.ends_with(profile::days_text(code)), "the days are not the end of the code");
    for (const auto flag : {profile::Flag::Latest, profile::Flag::Previous, profile::Flag::DateRange})
        (void)profile::reserved(code, flag);

    // Fields taken from the input, as an editor would hand them over: encoded and read back.
    racefeed_fuzz::InputReader reader(input);
    const std::uint8_t flags = reader.byte();
    std::array<std::string, 4> parts;
    for (auto& part : parts)
        part = std::string(reader.bytes(reader.byte() % 8));
    if (!std::all_of(parts.begin(), parts.end(), racefeed_fuzz::is_valid_utf8))
        return;
    const profile::ReservationFields fields{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, parts[0],
                                            parts[1],         parts[2],         parts[3]};
    const std::string encoded = profile::encode_reservation(fields);
    const std::string detail = "code: \"" + escaped(encoded) + "\"";
    require(code_points(encoded) == 13, "an encoded code is not 13 characters long", [&] { return detail; });
    require(profile::reserved(encoded, profile::Flag::Latest) == fields.latest &&
                profile::reserved(encoded, profile::Flag::Previous) == fields.previous &&
                profile::reserved(encoded, profile::Flag::DateRange) == fields.date_range,
            "an encoded code reads back other flags", [&] { return detail; });
    for (int index = 0; index < 4; ++index)
        require(profile::field(encoded, index) == profile::pad2(parts[static_cast<std::size_t>(index)]),
                "an encoded field reads back otherwise", [&] { return detail; });
    require(profile::date_text(encoded) ==
                profile::pad2(parts[0]) + "-" + profile::pad2(parts[1]) + "-" + profile::pad2(parts[2]),
            "an encoded date reads back otherwise", [&] { return detail; });
    require(profile::days_text(encoded) == profile::pad2(parts[3]), "encoded days read back otherwise",
            [&] { return detail; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const racefeed_fuzz::ScratchFolder scratch("racefeed-fuzz-reservation");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_decoding(input);
    check_list(scratch, input);
    return 0;
}
