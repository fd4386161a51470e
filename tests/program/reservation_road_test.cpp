// The reservations the command line changes, against the window's road to the same choices: each
// command line runs on one copy of a profile as the start-up leaves it, and a user does the same
// in the real forms (driven headless) on another; the two files must hold the same bytes. Then
// what the command line tells of a wrong word, in both languages, with nothing written.

#include "app/frm_main.h"
#include "platform/error.h"
#include "platform/ui/console.h"
#include "profile/tables.h"
#include "program/command_line.h"
#include "program/reservation_changes.h"
#include "reservation/frm_yoyaku.h"
#include "reservation/frm_yoyaku2.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Language;
using namespace platform::ui;

using Values = std::vector<std::array<std::string, 3>>;

// A profile as the window's start-up leaves it on a first start, with `values` written over it.
std::string prepared_profile(const Values& values) {
    test_support::HeadlessApp app;
    app.install_terminal_profile();
    app::FRM_MAIN main(app.toolkit, app.profile, app.state, app.host);
    main.load();
    for (const auto& [section, key, value] : values)
        app.profile.INI_WRITE(section, key, value);
    return app.ini_bytes();
}

// One program over a copy of a prepared profile.
struct Copy {
    explicit Copy(const std::string& bytes) {
        app.install_terminal_profile();
        app.system.write_windows_file("RACEFEED.INI", bytes);
    }
    test_support::HeadlessApp app;
};

// What a user does in the windows, each step a window opened, changed and closed with OK.
class WindowRoad {
public:
    explicit WindowRoad(test_support::HeadlessApp& app) : m_app(app) {}

    // The course editor for `kind`, the row of `suffix` showing exactly these boxes, and these
    // fields when the date range is ticked (empty otherwise).
    struct Row {
        const char* suffix;
        std::array<int, 3> boxes;
        std::array<const char*, 4> fields = {"", "", "", ""};
    };
    void edit_courses(int kind, const std::vector<Row>& rows) {
        m_app.toolkit.expect_modal<reservation::FRM_YOYAKU>(
            "FRM_YOYAKU", [rows](reservation::FRM_YOYAKU& editor) {
                for (const Row& wanted : rows) {
                    for (auto& row : editor.rows) {
                        if (row.course.suffix != wanted.suffix)
                            continue;
                        for (std::size_t i = 0; i < 3; ++i)
                            if (row.CHK2[i].value() != wanted.boxes[i])
                                row.CHK2[i].click();
                        for (std::size_t i = 0; i < 4; ++i) {
                            row.TXT2[i].set_text("");
                            for (const char* key = wanted.fields[i]; *key != '\0'; ++key)
                                row.TXT2[i].type_key(*key);
                        }
                    }
                }
                editor.Command1[0].click();
            });
        reservation::open_course_editor(m_app.toolkit, m_app.profile, m_app.state, kind);
        EXPECT_EQ(m_app.toolkit.pending_scripts(), 0u);
    }
    // Every row of `kind` showing nothing.
    void clear_courses(int kind) {
        std::vector<Row> rows;
        for (const auto& course : profile::courses)
            rows.push_back({course.suffix.data(), {0, 0, 0}});
        edit_courses(kind, rows);
    }
    // The personnel dialog with box `index` ticked or not.
    void set_personnel(int index, int value) {
        m_app.toolkit.expect_modal<reservation::FRM_YOYAKU2>(
            "FRM_YOYAKU2", [index, value](reservation::FRM_YOYAKU2& dialog) {
                dialog.Check1[static_cast<std::size_t>(index)].set_value(value);
                dialog.Command1[0].click();
            });
        reservation::open_personnel_dialog(m_app.toolkit, m_app.profile);
        EXPECT_EQ(m_app.toolkit.pending_scripts(), 0u);
    }
    // A start of the window.
    void start_window() {
        app::FRM_MAIN main(m_app.toolkit, m_app.profile, m_app.state, m_app.host);
        main.load();
    }

private:
    test_support::HeadlessApp& m_app;
};

struct Ran {
    int status;
    std::string out;
    std::string errors;
};

// The command line's changes, as main() runs them.
Ran run_command_line(test_support::HeadlessApp& app, const std::vector<std::string>& arguments,
                     Language language = Language::English) {
    const program::CommandLine line = program::parse_command_line(arguments, language);
    std::ostringstream out, errors;
    if (line.command != program::Command::Change)
        return {program::print_information(line, "", out, errors), out.str(), errors.str()};
    ConsoleToolkit messages(errors);
    const int status = program::run_changes(app.host, line.changes, language, out, errors, messages);
    return {status, out.str(), errors.str()};
}

struct RoadCase {
    const char* name;
    Values stored;
    std::vector<std::string> arguments;
    std::function<void(WindowRoad&)> window;
};

TEST(ReservationCommandLine, WritesTheBytesOfTheWindowsRoadToTheSameChoices) {
    const Values reserved{{"出馬表", "東京", "10196-08-3103"}, {"出馬表", "札幌", "01000-00-0000"},
                          {"競走馬", "一括", "11000-00-0000"}, {"競走馬", "小倉", "00197-01-0502"},
                          {"騎手", "DOWNLOAD", "1"},           {"特別登録馬", "DOWNLOAD", "11"},
                          {"JRAVAN_LOGIN", "ONLY", "YES"}};
    const RoadCase cases[] = {
        {"the latest issue of one course",
         {},
         {"--reserve", "出馬表", "東京", "latest"},
         [](WindowRoad& road) {
             road.edit_courses(0, {{"TOK", {1, 0, 0}}});
         }},
        {"menu and suffix names in any case, one-digit fields",
         {},
         {"--reserve", "den", "Tok", "PREVIOUS", "96-8-31+3"},
         [](WindowRoad& road) {
             road.edit_courses(0, {{"TOK", {0, 1, 1}, {"96", "8", "31", "3"}}});
         }},
        {"all three choices in Japanese, 29 February 1996",
         {},
         {"--reserve", "成績＋票数", "一括", "96-02-29+1", "最新", "１前"},
         [](WindowRoad& road) {
             road.edit_courses(6, {{"ALL", {1, 1, 1}, {"96", "02", "29", "1"}}});
         }},
        {"an empty year is 00, as the editor takes it",
         {},
         {"--reserve", "SEIHYO", "KOK", "-08-31+3"},
         [](WindowRoad& road) {
             road.edit_courses(6, {{"KOK", {0, 0, 1}, {"", "08", "31", "3"}}});
         }},
        {"the choices become exactly these: a date range goes, its fields with it",
         reserved,
         {"--reserve", "出馬表", "東京", "latest"},
         [](WindowRoad& road) {
             road.edit_courses(0, {{"TOK", {1, 0, 0}}});
         }},
        {"one course off",
         reserved,
         {"--cancel", "出馬表", "東京"},
         [](WindowRoad& road) {
             road.edit_courses(0, {{"TOK", {0, 0, 0}}});
         }},
        {"every course of a kind off",
         reserved,
         {"--cancel", "UMAJ"},
         [](WindowRoad& road) { road.clear_courses(2); }},
        {"jockeys on, trainers off",
         {{"調教師", "DOWNLOAD", "1"}},
         {"--reserve", "jockeys", "--cancel", "調教師"},
         [](WindowRoad& road) {
             road.set_personnel(0, 1);
             road.set_personnel(1, 0);
         }},
        {"special registrations by race on, by horse kept",
         {{"特別登録馬", "DOWNLOAD", "01"}},
         {"--reserve", "special-races"},
         [](WindowRoad& road) { road.set_personnel(2, 1); }},
        {"by horse off, by race kept",
         reserved,
         {"--cancel", "特別登録馬（競走馬）"},
         [](WindowRoad& road) { road.set_personnel(3, 0); }},
        {"a value of one character is both halves, as the dialog shows it",
         {{"特別登録馬", "DOWNLOAD", "1"}},
         {"--reserve", "Special-Horses"},
         [](WindowRoad& road) { road.set_personnel(3, 1); }},
        {"clear: the start-up's reset", reserved, {"--clear"}, [](WindowRoad& road) { road.start_window(); }},
        {"several changes in their order",
         reserved,
         {"--clear", "--reserve", "DEN", "ALL", "latest", "--reserve", "DEN", "TOK", "97-1-5+2", "--reserve",
          "jockeys", "--cancel", "DEN", "ALL"},
         [](WindowRoad& road) {
             road.start_window();
             road.edit_courses(0, {{"ALL", {1, 0, 0}}});
             road.edit_courses(0, {{"TOK", {0, 0, 1}, {"97", "1", "5", "2"}}});
             road.set_personnel(0, 1);
             road.edit_courses(0, {{"ALL", {0, 0, 0}}});
         }},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = prepared_profile(c.stored);
        Copy command_line(before);
        Copy window(before);

        const Ran run = run_command_line(command_line.app, c.arguments);
        WindowRoad road(window.app);
        c.window(road);

        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(command_line.app.ini_bytes(), window.app.ini_bytes());
        EXPECT_NE(command_line.app.ini_bytes(), before);
        // The list the command line printed is the one the window shows for those bytes.
        std::string list;
        for (const std::string& line : program::reservation_lines(window.app.profile, window.app.toolkit))
            list += line + "\n";
        EXPECT_EQ(run.out, list);
    }
}

TEST(ReservationCommandLine, ChangesThatChangeNothingLeaveTheFileAsItWas) {
    const std::string before = prepared_profile({{"出馬表", "東京", "10000-00-0000"}});
    Copy copy(before);
    const Ran run = run_command_line(copy.app, {"--reserve", "DEN", "TOK", "latest", "--cancel", "SEI"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "出馬表　　　　  東京  最新\n");
    EXPECT_EQ(copy.app.ini_bytes(), before);
}

struct WrongCase {
    std::vector<std::string> arguments;
    const char* english;
    const char* japanese;
};

TEST(ReservationCommandLine, AWrongWordIsToldInTheUsersLanguageAndNothingIsWritten) {
    const WrongCase cases[] = {
        {{"--reserve"},
         "--reserve needs a data kind or a list",
         "--reserve のあとに種別かリストを指定してください"},
        {{"--reserve", "出馬"}, "unknown data kind or list '出馬'", "不明な種別かリストです: 出馬"},
        {{"--reserve", "騎手（現役）", "東京"},
         "'東京' does not belong after --reserve 騎手（現役）",
         "「--reserve 騎手（現役）」のあとに 東京 は指定できません"},
        {{"--reserve", "DEN"},
         "--reserve DEN needs a course",
         "「--reserve DEN」のあとに競馬場を指定してください"},
        {{"--reserve", "DEN", "TOKYO", "latest"}, "unknown course 'TOKYO'", "不明な競馬場です: TOKYO"},
        {{"--reserve", "DEN", "TOK", "--connect"},
         "出馬表 東京: give a choice: latest, previous or YY-MM-DD+N",
         "出馬表 東京: 選択（latest、previous、YY-MM-DD+N）を指定してください"},
        {{"--reserve", "DEN", "TOK", "newest"},
         "出馬表 東京: unknown choice 'newest' (latest, previous or YY-MM-DD+N)",
         "出馬表 東京: 不明な選択です: newest（latest、previous、YY-MM-DD+N）"},
        {{"--reserve", "DEN", "TOK", "96/08/31+3"},
         "出馬表 東京: unknown choice '96/08/31+3' (latest, previous or YY-MM-DD+N)",
         "出馬表 東京: 不明な選択です: 96/08/31+3（latest、previous、YY-MM-DD+N）"},
        {{"--reserve", "HYO", "HAK", "97-02-30+5"},
         "票数 函館: enter a correct date: '97-02-30' (YY-MM-DD)",
         "票数 函館: 正しい日付を入力してください: 97-02-30（YY-MM-DD）"},
        {{"--reserve", "HYO", "HAK", "1996-08-31+3"},
         "票数 函館: enter a correct date: '1996-08-31' (YY-MM-DD)",
         "票数 函館: 正しい日付を入力してください: 1996-08-31（YY-MM-DD）"},
        {{"--reserve", "HYO", "HAK", "--", "latest"},
         "票数 函館: give a choice: latest, previous or YY-MM-DD+N",
         "票数 函館: 選択（latest、previous、YY-MM-DD+N）を指定してください"},
        // The date before the days, as the editor checks them.
        {{"--reserve", "HYO", "HAK", "97-02-30+0"},
         "票数 函館: enter a correct date: '97-02-30' (YY-MM-DD)",
         "票数 函館: 正しい日付を入力してください: 97-02-30（YY-MM-DD）"},
        {{"--reserve", "GAI", "ALL", "96-08-31+0"},
         "出馬表概要 一括: enter a correct number of days: '0' (1 to 99)",
         "出馬表概要 一括: 正しい日数を入力してください: 0（1～99）"},
        {{"--reserve", "GAI", "ALL", "96-08-31+"},
         "出馬表概要 一括: enter a correct number of days: '' (1 to 99)",
         "出馬表概要 一括: 正しい日数を入力してください: （1～99）"},
        {{"--reserve", "GAI", "ALL", "96-08-31+100"},
         "出馬表概要 一括: enter a correct number of days: '100' (1 to 99)",
         "出馬表概要 一括: 正しい日数を入力してください: 100（1～99）"},
        {{"--reserve", "GAI", "ALL", "96-08-31+1", "96-09-01+1"},
         "出馬表概要 一括: one date range only, not '96-09-01+1' too",
         "出馬表概要 一括: 日付指定は一つだけです: 96-09-01+1"},
        {{"--cancel"},
         "--cancel needs a data kind or a list",
         "--cancel のあとに種別かリストを指定してください"},
        {{"--cancel", "DEN", "TOK", "latest"},
         "'latest' does not belong after --cancel DEN TOK",
         "「--cancel DEN TOK」のあとに latest は指定できません"},
        {{"--cancel", "騎手", "TOK"},
         "'TOK' does not belong after --cancel 騎手",
         "「--cancel 騎手」のあとに TOK は指定できません"},
        {{"--clear", "all"},
         "'all' does not belong after --clear",
         "「--clear」のあとに all は指定できません"},
        {{"--connect", "--clear"},
         "--connect comes last, after the changes",
         "--connect は変更のあと、最後に指定してください"},
        {{"--clear", "--connect", "--connect"},
         "--connect comes last, after the changes",
         "--connect は変更のあと、最後に指定してください"},
        {{"--clear", "--list"}, "--list is given alone", "--list はほかのオプションと一緒には指定できません"},
        {{"--list", "--clear"}, "--list is given alone", "--list はほかのオプションと一緒には指定できません"},
        {{"--clear", "--reserv", "DEN"}, "unknown argument '--reserv'", "不明な引数です: --reserv"},
        // A later wrong word undoes the good changes before it.
        {{"--clear", "--reserve", "DEN", "TOK", "latest", "--reserve", "DEN", "TOK", "00-00-00+1"},
         "出馬表 東京: enter a correct date: '00-00-00' (YY-MM-DD)",
         "出馬表 東京: 正しい日付を入力してください: 00-00-00（YY-MM-DD）"},
    };
    const std::string before = prepared_profile({{"出馬表", "東京", "10196-08-3103"}});
    for (const WrongCase& c : cases) {
        for (const auto& [language, error] :
             {std::pair(Language::English, c.english), std::pair(Language::Japanese, c.japanese)}) {
            SCOPED_TRACE(error);
            Copy copy(before);
            const Ran run = run_command_line(copy.app, c.arguments, language);
            const std::string usage =
                language == Language::Japanese ? "使い方: racefeed [--list" : "Usage: racefeed [--list";
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1),
                      "racefeed: " + std::string(error) + "\n");
            EXPECT_EQ(run.errors.substr(run.errors.find('\n') + 1, usage.size()), usage);
            EXPECT_EQ(copy.app.ini_bytes(), before);
        }
    }
}

TEST(ReservationCommandLine, WithoutAProfileOrAValueTheListNeedsNothingIsWritten) {
    test_support::HeadlessApp none;
    none.install_terminal_profile();
    const Ran missing = run_command_line(none, {"--reserve", "DEN", "TOK", "latest"}, Language::Japanese);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.errors.substr(0, missing.errors.find('\n') + 1),
              "racefeed: " + none.profile.folders_of(profile::RACEFEED_INI) +
                  " に RACEFEED.INI がまだありません。一度ウィンドウを起動すると作られます\n");
    EXPECT_FALSE(none.system.windows_file_exists("RACEFEED.INI"));

    // A code the list reads strictly, empty: the list cannot be made, so nothing is written.
    const std::string before = prepared_profile({{"票数", "小倉", ""}});
    Copy copy(before);
    const Ran run = run_command_line(copy.app, {"--reserve", "jockeys"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors, "RACEFEED: RACEFEED.INIが正常に読み込めませんでした\n");
    EXPECT_EQ(copy.app.ini_bytes(), before);
}

} // namespace
