#include "reservation/frm_yoyaku.h"

#include "main_window_fixture.h"
#include "platform/encoding.h"
#include "platform/error.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform::ui;
using reservation::FRM_YOYAKU;
using reservation_tests::control;
using reservation_tests::type;

constexpr const char* wrong_date = "正しい日付を入力してください";
constexpr const char* wrong_days = "正しい日数を入力してください";

// One course's controls in an open editor, found by their table names.
struct Row {
    const FRM_YOYAKU& editor;
    std::string suffix;

    CheckBox& box(int i) const { return control<CheckBox>(editor, array_name("CHK2_" + suffix, i)); }
    TextBox& field(int i) const { return control<TextBox>(editor, array_name("TXT2_" + suffix, i)); }
    Label& label(int i) const { return control<Label>(editor, array_name("LBL2_" + suffix, i)); }

    std::array<int, 3> boxes() const { return {box(0).value(), box(1).value(), box(2).value()}; }
    std::array<std::string, 4> fields() const {
        return {field(0).text(), field(1).text(), field(2).text(), field(3).text()};
    }
    // Fields and their labels show and hide together.
    bool fields_shown() const {
        bool all = true, any = false;
        for (int i = 0; i < 4; ++i) {
            for (bool shown : {field(i).visible(), label(i).visible()}) {
                all = all && shown;
                any = any || shown;
            }
        }
        EXPECT_EQ(all, any) << suffix << ": fields and labels disagree";
        return all;
    }
};

struct CourseEditor : reservation_tests::MainWindowFixture {
    void open(int kind, std::function<void(FRM_YOYAKU&)> script) {
        bool ran = false;
        app.toolkit.expect_modal<FRM_YOYAKU>("FRM_YOYAKU", [&](FRM_YOYAKU& editor) {
            ran = true;
            script(editor);
            if (!editor.closed()) // a failed expectation above must not leave the modal loop hanging
                editor.close();
        });
        main.CMD_YOYAKU[static_cast<std::size_t>(kind)].click();
        EXPECT_TRUE(ran);
    }

    void reset_kind(std::string_view kind) {
        for (const auto& course : profile::courses)
            app.profile.INI_WRITE(kind, course.label, profile::reset_code);
    }
};

TEST_F(CourseEditor, StoredCodesOpenAsTheyWereAndOkWritesThemBack) {
    app.profile.INI_WRITE("出馬表", "東京", "10196-08-3103");
    // Without the date flag the stored date is not shown, so OK writes zeros over it.
    app.profile.INI_WRITE("出馬表", "札幌", "11012-34-5678");
    app.profile.INI_WRITE("成績", "東京", "01196-01-0101");

    open(0, [&](FRM_YOYAKU& editor) {
        EXPECT_EQ(app.state.CUR_NAME, "出馬表");
        EXPECT_EQ(editor.TXT_TITLE.text(), "出馬表");
        EXPECT_EQ(main.pointer(), MousePointer::Hourglass);

        const Row tokyo{editor, "TOK"};
        EXPECT_EQ(tokyo.boxes(), (std::array{1, 0, 1}));
        EXPECT_TRUE(tokyo.fields_shown());
        EXPECT_EQ(tokyo.fields(), (std::array<std::string, 4>{"96", "08", "31", "03"}));

        const Row sapporo{editor, "SAP"};
        EXPECT_EQ(sapporo.boxes(), (std::array{1, 1, 0}));
        EXPECT_FALSE(sapporo.fields_shown());
        EXPECT_EQ(sapporo.fields(), (std::array<std::string, 4>{}));
        for (const auto& course : profile::courses) {
            if (course.suffix != "TOK" && course.suffix != "SAP") {
                const Row other{editor, std::string(course.suffix)};
                EXPECT_EQ(other.boxes(), (std::array{0, 0, 0})) << course.suffix;
                EXPECT_FALSE(other.fields_shown()) << course.suffix;
            }
        }
        editor.Command1[0].click();
        EXPECT_TRUE(editor.closed());
    });

    for (const auto& course : profile::courses) {
        const std::string expected = course.label == "東京"   ? "10196-08-3103"
                                     : course.label == "札幌" ? "11000-00-0000"
                                                              : std::string(profile::reset_code);
        EXPECT_EQ(value("出馬表", course.label), expected) << course.label;
    }
    EXPECT_EQ(value("成績", "東京"), "01196-01-0101");
    EXPECT_NE(app.ini_bytes().find(platform::utf8_to_cp932("東京=10196-08-3103\r\n")), std::string::npos);
    EXPECT_EQ(main.List1.items(), (std::vector<std::string>{
                                      "出馬表　　　　  札幌  最新",
                                      "出馬表　　　　  札幌  １前",
                                      "出馬表　　　　  東京  最新",
                                      "出馬表　　　　  東京  96-08-31以降03日分",
                                      "成績　　　　　  東京  １前",
                                      "成績　　　　　  東京  96-01-01以降01日分",
                                  }));
    EXPECT_EQ(main.pointer(), MousePointer::Default);
}

TEST_F(CourseEditor, EachKindButtonEditsTheSectionOfItsKind) {
    for (int kind = 0; kind < static_cast<int>(profile::reservable_kinds.size()); ++kind) {
        const std::string label(profile::reservable_kinds[static_cast<std::size_t>(kind)].label);
        SCOPED_TRACE(label);
        open(kind, [&](FRM_YOYAKU& editor) {
            EXPECT_EQ(editor.TXT_TITLE.text(), label);
            control<CheckBox>(editor, "CHK2_ALL(0)").click();
            editor.Command1[0].click();
        });
        EXPECT_EQ(app.state.CUR_NAME, label);
        for (int other = 0; other < static_cast<int>(profile::reservable_kinds.size()); ++other)
            EXPECT_EQ(value(profile::reservable_kinds[static_cast<std::size_t>(other)].label, "一括"),
                      other <= kind ? "10000-00-0000" : profile::reset_code);
    }
}

TEST_F(CourseEditor, CancelWritesNothingButTheListIsRebuiltAndTheNextOpeningIsFresh) {
    app.profile.INI_WRITE("成績", "一括", "01000-00-0000"); // not yet in the list
    ASSERT_TRUE(main.List1.items().empty());
    const std::string before = app.ini_bytes();

    open(0, [](FRM_YOYAKU& editor) {
        const Row sapporo{editor, "SAP"};
        sapporo.box(0).click();
        sapporo.box(2).click();
        type(sapporo.field(0), "97");
        type(sapporo.field(3), "5");
        editor.Command1[1].click();
        EXPECT_TRUE(editor.closed());
    });
    EXPECT_EQ(app.ini_bytes(), before);
    EXPECT_EQ(main.List1.items(), std::vector<std::string>{"成績　　　　　  一括  １前"});
    EXPECT_EQ(main.pointer(), MousePointer::Default);

    open(0, [](FRM_YOYAKU& editor) {
        const Row sapporo{editor, "SAP"};
        EXPECT_EQ(sapporo.boxes(), (std::array{0, 0, 0}));
        EXPECT_EQ(sapporo.fields(), (std::array<std::string, 4>{}));
        EXPECT_FALSE(sapporo.fields_shown());
        editor.Command1[1].click();
    });
}

// What the user does in one course's row before OK: tick the date range, type the four fields,
// and perhaps untick it again.
struct RowInput {
    const char* suffix;
    std::array<const char*, 4> fields;
    bool untick = false;
};

struct OkCase {
    const char* name;
    std::vector<RowInput> rows;
    const char* message;                                    // nullptr: OK writes and closes
    const char* focus;                                      // the field that gets the focus
    std::vector<std::pair<const char*, const char*>> codes; // course suffix, code written
};

TEST_F(CourseEditor, OkChecksTickedDateRangesInCourseOrderDateBeforeDays) {
    const OkCase cases[] = {
        {"29 February 1996", {{"TOK", {"96", "2", "29", "1"}}}, nullptr, nullptr, {{"TOK", "00196-02-2901"}}},
        {"year 00 is 2000, a leap year",
         {{"TOK", {"00", "02", "29", "10"}}},
         nullptr,
         nullptr,
         {{"TOK", "00100-02-2910"}}},
        {"one-digit fields are padded",
         {{"NII", {"5", "1", "9", "7"}}},
         nullptr,
         nullptr,
         {{"NII", "00105-01-0907"}}},
        {"30 February 1997", {{"HAK", {"97", "2", "30", "5"}}}, wrong_date, "TXT2_HAK(0)", {}},
        {"29 February 1997", {{"KYO", {"97", "2", "29", "5"}}}, wrong_date, "TXT2_KYO(0)", {}},
        {"month 13", {{"SAP", {"96", "13", "1", "1"}}}, wrong_date, "TXT2_SAP(0)", {}},
        {"day 0", {{"SAP", {"96", "8", "0", "1"}}}, wrong_date, "TXT2_SAP(0)", {}},
        {"empty date", {{"ALL", {"", "", "", "1"}}}, wrong_date, "TXT2_ALL(0)", {}},
        {"days 0", {{"TOK", {"96", "8", "31", "0"}}}, wrong_days, "TXT2_TOK(3)", {}},
        {"days 00", {{"TOK", {"96", "8", "31", "00"}}}, wrong_days, "TXT2_TOK(3)", {}},
        {"days empty", {{"TOK", {"96", "8", "31", ""}}}, wrong_days, "TXT2_TOK(3)", {}},
        {"the date is checked before the days",
         {{"HAK", {"97", "2", "30", ""}}},
         wrong_date,
         "TXT2_HAK(0)",
         {}},
        {"the first failing course in table order is reported",
         {{"KOK", {"96", "2", "30", "1"}}, {"FUK", {"96", "2", "28", ""}}},
         wrong_days,
         "TXT2_FUK(3)",
         {}},
        {"an unticked range keeps its hidden fields",
         {{"NII", {"97", "1", "5", "2"}, true}},
         nullptr,
         nullptr,
         {{"NII", "00097-01-0502"}}},
        {"an unticked range is not checked",
         {{"HAN", {"97", "2", "30", "0"}, true}},
         nullptr,
         nullptr,
         {{"HAN", "00097-02-3000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_kind("出馬表");
        const std::string before = app.ini_bytes();
        const std::size_t messages_before = app.toolkit.messages().size();
        std::string focus_during_message;

        open(0, [&](FRM_YOYAKU& editor) {
            for (const auto& input : c.rows) {
                const Row row{editor, input.suffix};
                row.box(2).click();
                for (int i = 0; i < 4; ++i)
                    type(row.field(i), input.fields[static_cast<std::size_t>(i)]);
                if (input.untick)
                    row.box(2).click();
            }
            app.toolkit.on_message = [&](const auto&) { focus_during_message = editor.focused()->name(); };
            editor.Command1[0].set_focus(); // as the click on it does
            editor.Command1[0].click();
            app.toolkit.on_message = nullptr;
            EXPECT_EQ(editor.closed(), c.message == nullptr);
            if (c.message) {
                EXPECT_EQ(editor.focused()->name(), c.focus);
                editor.Command1[1].click();
            }
        });

        const auto& messages = app.toolkit.messages();
        if (c.message) {
            ASSERT_EQ(messages.size(), messages_before + 1);
            EXPECT_EQ(messages.back().text, c.message);
            EXPECT_EQ(messages.back().title, "RACEFEED");
            EXPECT_EQ(focus_during_message, "Command1(0)"); // the field gets the focus once the box is gone
            EXPECT_EQ(app.ini_bytes(), before);
            continue;
        }
        EXPECT_EQ(messages.size(), messages_before);
        for (const auto& course : profile::courses) {
            auto written = std::find_if(c.codes.begin(), c.codes.end(),
                                        [&](const auto& code) { return course.suffix == code.first; });
            EXPECT_EQ(value("出馬表", course.label),
                      written == c.codes.end() ? profile::reset_code : std::string_view(written->second))
                << course.label;
        }
    }
}

TEST_F(CourseEditor, DateFieldsTakeAtMostTwoDigitsHoweverTheTextArrives) {
    open(0, [](FRM_YOYAKU& editor) {
        for (const auto& row : editor.rows) {
            for (const auto& field : row.TXT2) {
                SCOPED_TRACE(field.name());
                EXPECT_EQ(field.max_length(), 2);
                EXPECT_EQ(field.allowed(), AllowedText::Digits);
                for (int passes : std::initializer_list<int>{8, '0', '5', '9'}) {
                    int key = passes;
                    field.on_key_press(key);
                    EXPECT_EQ(key, passes);
                }
                for (int discarded : std::initializer_list<int>{'/', ':', 'a', 'Z', ' ', '-', 13, 22, 27}) {
                    int key = discarded;
                    field.on_key_press(key);
                    EXPECT_EQ(key, 0) << discarded;
                }
            }
        }

        const Row kyoto{editor, "KYO"};
        kyoto.box(2).click();
        TextBox& year = kyoto.field(0);
        type(year, "a1x2");
        EXPECT_EQ(year.text(), "12");
        type(year, "3");
        EXPECT_EQ(year.text(), "12");
        year.type_key(8);
        EXPECT_EQ(year.text(), "1");
        year.type_key(8);
        EXPECT_EQ(year.text(), "");

        EXPECT_FALSE(year.paste("1a"));
        EXPECT_FALSE(year.paste("123"));
        EXPECT_FALSE(year.paste("１"));
        EXPECT_EQ(year.text(), "");
        EXPECT_TRUE(year.paste("7"));
        EXPECT_TRUE(year.paste("1"));
        EXPECT_FALSE(year.paste("9"));
        EXPECT_EQ(year.text(), "71");
        editor.Command1[1].click();
    });
}

struct HandEditedCase {
    const char* name;
    const char* code;
    std::array<int, 3> boxes;
    std::array<std::string, 4> fields;
    const char* written; // what OK writes back, nullptr when OK would refuse the range
};

TEST_F(CourseEditor, HandEditedCodesOpenWithoutCrashing) {
    const HandEditedCase cases[] = {
        {"odd flag characters stay unticked", "1x0", {1, 0, 0}, {}, "10000-00-0000"},
        {"no flag at all", "ab", {0, 0, 0}, {}, "00000-00-0000"},
        {"two characters", "10", {1, 0, 0}, {}, "10000-00-0000"},
        {"a short code with the date flag has empty fields", "00196-08-31", {0, 0, 1}, {}, nullptr},
        {"non-digit fields stay empty", "01196-0x-31ab", {0, 1, 1}, {"96", "", "31", ""}, nullptr},
        {"a longer code gives its usual positions",
         "10196-08-3103xyz",
         {1, 0, 1},
         {"96", "08", "31", "03"},
         "10196-08-3103"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.profile.INI_WRITE("出馬表", "札幌", c.code);
        open(0, [&](FRM_YOYAKU& editor) {
            const Row sapporo{editor, "SAP"};
            EXPECT_EQ(sapporo.boxes(), c.boxes);
            EXPECT_EQ(sapporo.fields_shown(), c.boxes[2] == 1);
            EXPECT_EQ(sapporo.fields(), c.fields);
            editor.Command1[c.written ? 0 : 1].click();
        });
        EXPECT_EQ(value("出馬表", "札幌"), c.written ? c.written : c.code);
    }
}

TEST_F(CourseEditor, AnEmptyCodeEndsTheProgramBeforeTheEditorShows) {
    // The list shows a jockey line that the file no longer holds: a refresh would drop it.
    app.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    main.reservation_list().YOYAKU_LIST_REFRESH();
    app.profile.INI_WRITE("騎手", "DOWNLOAD", "0");
    app.profile.INI_WRITE("出馬表", "中京", "");
    const std::string before = app.ini_bytes();
    app.toolkit.expect_modal("FRM_YOYAKU", [](Form& editor) { editor.close(); });

    EXPECT_THROW(main.CMD_YOYAKU[0].click(), platform::ProgramEnd);

    EXPECT_EQ(app.toolkit.message_texts(),
              std::vector<std::string>{"RACEFEED.INIが正常に読み込めませんでした"});
    EXPECT_EQ(app.toolkit.pending_scripts(), 1u);
    EXPECT_EQ(std::count(app.toolkit.shown().begin(), app.toolkit.shown().end(), "FRM_YOYAKU"), 0);
    EXPECT_EQ(app.ini_bytes(), before);
    EXPECT_EQ(main.List1.items(), std::vector<std::string>{"騎手（現役）"});
    EXPECT_EQ(main.pointer(), MousePointer::Hourglass); // nothing after the read ran
}

TEST_F(CourseEditor, ControlsStandWhereTheTableSays) {
    open(0, [&](FRM_YOYAKU& editor) {
        const auto& design = editor.design();
        EXPECT_EQ(editor.caption(), "ダウンロード予約設定");
        EXPECT_EQ(design.client.width, 5850);
        EXPECT_EQ(design.client.height, 4815);
        EXPECT_EQ(design.buttons, TitleButtons::None);
        EXPECT_TRUE(design.shows_icon);
        EXPECT_EQ(design.font, (Font{"ＭＳ ゴシック", 9, FontWeight::Normal}));
        EXPECT_EQ(editor.left(), app.toolkit.screen_size().width / 2 - editor.width() / 2);
        EXPECT_EQ(editor.top(), app.toolkit.screen_size().height / 2 - editor.height() / 2);
        EXPECT_EQ(editor.pointer(), MousePointer::Default);

        const TextBox& title = editor.TXT_TITLE;
        EXPECT_EQ(title.name(), "TXT_TITLE");
        EXPECT_EQ(title.place().left, 1170);
        EXPECT_EQ(title.place().width, 3480);
        EXPECT_EQ(title.editing(), Editing::ReadOnly);
        EXPECT_EQ(title.lines(), TextLines::Multi);
        EXPECT_EQ(title.alignment(), Alignment::Centre);
        EXPECT_EQ(title.back_colour(), cyan);
        EXPECT_EQ(title.fore_colour(), red);
        EXPECT_EQ(title.font(), (Font{"ＭＳ ゴシック", 12, FontWeight::Bold}));
        EXPECT_EQ(title.pointer(), MousePointer::Arrow);

        const std::pair<const char*, int> headings[] = {{"最新", 735}, {"１前", 1245}, {"日付指定", 1740}};
        for (int i = 0; i < 3; ++i) {
            const Label& heading = control<Label>(editor, array_name("Label2", 4 + i));
            EXPECT_EQ(heading.caption(), headings[i].first);
            EXPECT_EQ(heading.place().left, headings[i].second);
            EXPECT_EQ(heading.place().top, 540);
        }

        constexpr int box_x[] = {810, 1305, 1980}, field_x[] = {2385, 3105, 3825, 4905},
                      label_x[] = {2835, 3555, 4275, 5310};
        const char* label_text[] = {"年", "月", "日以降", "日分"};
        for (std::size_t r = 0; r < profile::courses.size(); ++r) {
            const auto& course = profile::courses[r];
            SCOPED_TRACE(course.suffix);
            const int top = 810 + 315 * static_cast<int>(r);
            const Label& heading = control<Label>(editor, array_name("Label1", 22 + static_cast<int>(r)));
            EXPECT_EQ(heading.caption(), course.label);
            EXPECT_EQ(heading.place().left, 135);
            const Row row{editor, std::string(course.suffix)};
            for (int i = 0; i < 3; ++i) {
                const CheckBox& box = row.box(i);
                EXPECT_EQ(box.caption(), "");
                EXPECT_EQ(box.font(), (Font{"ＭＳ Ｐゴシック", 9, FontWeight::Normal}));
                EXPECT_EQ(box.place().left, box_x[i]);
                EXPECT_EQ(box.place().top, top);
                EXPECT_EQ(box.place().width, 195);
                EXPECT_EQ(box.place().height, 285);
            }
            for (int i = 0; i < 4; ++i) {
                const TextBox& field = row.field(i);
                EXPECT_EQ(field.place().left, field_x[i]);
                EXPECT_EQ(field.place().top, top);
                EXPECT_EQ(field.place().width, 330);
                EXPECT_EQ(field.place().height, 270);
                EXPECT_EQ(field.alignment(), Alignment::Centre);
                EXPECT_EQ(field.pointer(), MousePointer::IBeam);
                EXPECT_FALSE(field.visible());
                const Label& label = row.label(i);
                EXPECT_EQ(label.caption(), label_text[i]);
                EXPECT_EQ(label.place().left, label_x[i]);
                EXPECT_EQ(label.place().top, top + 45);
                EXPECT_FALSE(label.visible());
            }
        }

        EXPECT_EQ(editor.Command1[0].name(), "Command1(0)");
        EXPECT_EQ(editor.Command1[0].caption(), "ＯＫ");
        EXPECT_EQ(editor.Command1[0].place().left, 3285);
        EXPECT_EQ(editor.Command1[1].caption(), "キャンセル");
        EXPECT_EQ(editor.Command1[1].place().left, 4500);
        EXPECT_EQ(editor.Command1[1].place().top, 4320);
        editor.Command1[1].click();
    });
}

} // namespace
