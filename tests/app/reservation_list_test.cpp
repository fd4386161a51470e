/*
 * Checks how stored reservation codes turn into list lines, using a bare form and list without the
 * main window. Each case resets the profile, writes its values over it and compares the whole list
 * after a refresh. A course code starts with three flags, for the latest issue, the previous issue
 * and a date line; the date and a two-digit day count follow.
 */
#include "app/reservation_list.h"
#include "platform/error.h"
#include "platform/ui/form.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

namespace {

using test_support::HeadlessApp;

// A profile straight after a reset, with the given values written over it.
struct ListCase {
    const char* name;
    std::vector<std::array<const char*, 3>> values; // section, key, value
    std::vector<std::string> lines;
};

struct ReservationListTest : ::testing::Test {
    HeadlessApp app;
    platform::ui::Form form{app.toolkit, {.name = "F", .caption = "", .client = {}}};
    platform::ui::ListBox list{form, "List1", {}};
    app::ReservationList reservations{app.profile, list};

    // The cases share one profile, so this wipes what the case before wrote. The three DOWNLOAD
    // values are outside the kind and course loop; the special registrations hold two flags, hence
    // 00.
    void reset_profile() {
        for (const auto& kind : profile::reservable_kinds)
            for (const auto& course : profile::courses)
                app.profile.INI_WRITE(kind.label, course.label, profile::reset_code);
        app.profile.INI_WRITE("騎手", "DOWNLOAD", "0");
        app.profile.INI_WRITE("調教師", "DOWNLOAD", "0");
        app.profile.INI_WRITE("特別登録馬", "DOWNLOAD", "00");
    }
};

TEST_F(ReservationListTest, LinesFollowTheProfileInFixedOrder) {
    // For example, 11196-08-3103 has all three flags set, the date 96-08-31 and 03 days, so it
    // gives three lines. The short code 001 has no date, and its last two characters still show as
    // 01 days.
    const ListCase cases[] = {
        {"after a reset", {}, {}},
        {"both special registrations, race first",
         {{{"特別登録馬", "DOWNLOAD", "11"}}},
         {"特別登録馬（レース）", "特別登録馬（競走馬）"}},
        {"a jockey value must be exactly 1",
         {{{"騎手", "DOWNLOAD", "11"}, {"調教師", "DOWNLOAD", "1"}}},
         {"調教師（現役）"}},
        {"previous issue at all courses",
         {{{"成績", "一括", "01000-00-0000"}}},
         {"成績　　　　　  一括  １前"}},
        {"the date line shows what is stored",
         {{{"出馬表", "札幌", "00100-00-0000"}}},
         {"出馬表　　　　  札幌  00-00-00以降00日分"}},
        {"three flags give three lines in order",
         {{{"出馬表", "東京", "11196-08-3103"}}},
         {"出馬表　　　　  東京  最新", "出馬表　　　　  東京  １前",
          "出馬表　　　　  東京  96-08-31以降03日分"}},
        {"a seven-character kind gets no padding",
         {{{"競走馬＋出馬表", "小倉", "10000-00-0000"}}},
         {"競走馬＋出馬表  小倉  最新"}},
        {"kinds before courses, personnel first",
         {{{"成績＋票数", "札幌", "10000-00-0000"},
           {"出馬表", "一括", "10000-00-0000"},
           {"騎手", "DOWNLOAD", "1"}}},
         {"騎手（現役）", "出馬表　　　　  一括  最新", "成績＋票数　　  札幌  最新"}},
        {"hand-edited short and odd codes never crash",
         {{{"票数", "函館", "1"}, {"票数", "福島", "x1"}, {"票数", "新潟", "001"}}},
         {"票数　　　　　  函館  最新", "票数　　　　　  福島  １前", "票数　　　　　  新潟  以降01日分"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_profile();
        for (const auto& [section, key, value] : c.values)
            app.profile.INI_WRITE(section, key, value);
        // The refresh must clear the list first; otherwise this line, and those of the case
        // before, would stay in front.
        list.add_item("left over from before");
        reservations.YOYAKU_LIST_REFRESH();
        EXPECT_EQ(list.items(), c.lines);
    }
}

TEST_F(ReservationListTest, AMissingValueEndsTheProgram) {
    reset_profile();
    // An empty value counts as missing and not as "no reservation", so the refresh stops the
    // program.
    app.profile.INI_WRITE("成績", "京都", "");
    EXPECT_THROW(reservations.YOYAKU_LIST_REFRESH(), platform::ProgramEnd);
    EXPECT_EQ(app.toolkit.message_texts(),
              std::vector<std::string>{"RACEFEED.INIが正常に読み込めませんでした"});
}

} // namespace
