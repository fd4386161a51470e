/*
 * Tests the personnel dialog by calling the click methods of the forms' controls, with no widgets
 * involved. A test stores three values in the INI file, registers with expect_modal what is to
 * happen in the dialog, and then clicks CMD_YOYAKU2 on the main window, which opens it; the
 * registration has to come before the click. Afterwards the file and the main window's list are
 * compared with what the boxes should have produced.
 */
#include "reservation/frm_yoyaku2.h"

#include "main_window_fixture.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using namespace platform::ui;
using reservation::FRM_YOYAKU2;

// The third value carries two flags: its first character belongs to the box by race, its last to
// the box by horse. The other two values have one box each.
struct PersonnelValues {
    std::string jockeys, trainers, special;
    friend bool operator==(const PersonnelValues&, const PersonnelValues&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PersonnelValues& v) {
        // The quotes make an empty value visible when a comparison fails.
        return out << '"' << v.jockeys << "\", \"" << v.trainers << "\", \"" << v.special << '"';
    }
};

enum class Answer { Ok, Cancel };

// Boxes are numbered jockeys, trainers, special by race, special by horse. In the first case {1,
// 0, 0, 1} with clicks on 0, 2 and 3 becomes {0, 0, 1, 0}, so "0", "0" and "10" are written and
// only the line by race is listed.
struct PersonnelCase {
    const char* name;
    PersonnelValues stored;
    std::array<int, 4> boxes; // as the dialog opens
    std::vector<int> clicks;  // boxes the user then clicks
    Answer answer;
    PersonnelValues written; // what the file holds afterwards
    std::vector<std::string> list;
};

struct PersonnelDialog : reservation_tests::MainWindowFixture {
    void store(const PersonnelValues& values) const {
        app.profile.INI_WRITE("騎手", "DOWNLOAD", values.jockeys);
        app.profile.INI_WRITE("調教師", "DOWNLOAD", values.trainers);
        app.profile.INI_WRITE("特別登録馬", "DOWNLOAD", values.special);
    }
    PersonnelValues stored() const {
        return {value("騎手", "DOWNLOAD"), value("調教師", "DOWNLOAD"), value("特別登録馬", "DOWNLOAD")};
    }
};

TEST_F(PersonnelDialog, OpensFromTheValuesAndOkWritesTheBoxes) {
    // The last two cases fix how odd values are read. Neither "x" nor "11" is "1", so the first
    // two boxes are clear; "1x" ticks the box by race from its first character and leaves the
    // other clear, and OK then writes "10". A lone "1" is both first and last character, so it
    // ticks both boxes and comes back as "11".
    const PersonnelCase cases[] = {
        {"jockeys and by horse",
         {"1", "0", "01"},
         {1, 0, 0, 1},
         {0, 2, 3},
         Answer::Ok,
         {"0", "0", "10"},
         {"特別登録馬（レース）"}},
        {"trainers and by race",
         {"0", "1", "10"},
         {0, 1, 1, 0},
         {},
         Answer::Ok,
         {"0", "1", "10"},
         {"調教師（現役）", "特別登録馬（レース）"}},
        {"cancel leaves the values",
         {"1", "0", "01"},
         {1, 0, 0, 1},
         {1, 2},
         Answer::Cancel,
         {"1", "0", "01"},
         {"騎手（現役）", "特別登録馬（競走馬）"}},
        {"hand-edited values open unticked",
         {"x", "11", "1x"},
         {0, 0, 1, 0},
         {},
         Answer::Ok,
         {"0", "0", "10"},
         {"特別登録馬（レース）"}},
        {"one character is first and last",
         {"0", "0", "1"},
         {0, 0, 1, 1},
         {},
         Answer::Ok,
         {"0", "0", "11"},
         {"特別登録馬（レース）", "特別登録馬（競走馬）"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        // The whole file is kept, so that the cancel case can show that nothing at all was
        // written.
        const std::string before = app.ini_bytes();
        // Without this flag the cancel case, which expects no change, could pass although the
        // dialog never opened.
        bool ran = false;
        app.toolkit.expect_modal<FRM_YOYAKU2>("FRM_YOYAKU2", [&](FRM_YOYAKU2& dialog) {
            ran = true;
            EXPECT_EQ(dialog.pointer(), MousePointer::Default);
            std::array<int, 4> boxes{};
            std::transform(dialog.Check1.begin(), dialog.Check1.end(), boxes.begin(),
                           [](const CheckBox& box) { return box.value(); });
            EXPECT_EQ(boxes, c.boxes);
            for (int index : c.clicks)
                dialog.Check1[static_cast<std::size_t>(index)].click();
            // The first button is OK and the second is Cancel.
            dialog.Command1[c.answer == Answer::Ok ? 0 : 1].click();
            EXPECT_TRUE(dialog.closed());
            // If the button failed to close the dialog, it is closed here, so that the failure
            // above is reported and the next case can run.
            if (!dialog.closed())
                dialog.close();
        });
        main.CMD_YOYAKU2.click();
        EXPECT_TRUE(ran);
        EXPECT_EQ(stored(), c.written);
        if (c.answer == Answer::Cancel) {
            // In this case boxes 1 and 2 were clicked first, so a wrongly saved dialog would show
            // up as "1", "1", "11".
            EXPECT_EQ(app.ini_bytes(), before);
        }
        EXPECT_EQ(main.List1.items(), c.list);
    }
}

TEST_F(PersonnelDialog, AMissingValueEndsTheProgramBeforeTheDialogShows) {
    // The empty trainers value is the one that counts as missing.
    store({"1", "", "01"});
    const std::string before = app.ini_bytes();
    // This is expected not to run. Should the dialog show after all, it is closed at once and the
    // count of pending scripts below gives it away.
    app.toolkit.expect_modal("FRM_YOYAKU2", [](Form& dialog) { dialog.close(); });

    EXPECT_THROW(main.CMD_YOYAKU2.click(), platform::ProgramEnd);

    EXPECT_EQ(app.toolkit.message_texts(),
              std::vector<std::string>{"RACEFEED.INIが正常に読み込めませんでした"});
    // The registered script is still waiting, which proves that the dialog did not open before the
    // program ended.
    EXPECT_EQ(app.toolkit.pending_scripts(), 1u);
    EXPECT_EQ(app.ini_bytes(), before);
    EXPECT_TRUE(main.List1.items().empty()); // no refresh ran
}

TEST_F(PersonnelDialog, ControlsStandWhereTheTableSays) {
    // All three values are filled in, since an empty one would end the program before there is a
    // dialog to measure.
    store({"0", "0", "00"});
    app.toolkit.expect_modal<FRM_YOYAKU2>("FRM_YOYAKU2", [&](FRM_YOYAKU2& dialog) {
        EXPECT_EQ(dialog.caption(), "ダウンロード予約設定");
        EXPECT_EQ(dialog.design().client.width, 3660);
        EXPECT_EQ(dialog.design().client.height, 3405);
        EXPECT_EQ(dialog.design().buttons, TitleButtons::None);
        EXPECT_TRUE(dialog.design().shows_icon);
        // Each half is taken before subtracting, which matters for odd sizes: in whole numbers 100
        // and 51 give 50 - 25 = 25, while half the difference would be 24.
        EXPECT_EQ(dialog.left(), app.toolkit.screen_size().width / 2 - dialog.width() / 2);
        EXPECT_EQ(dialog.top(), app.toolkit.screen_size().height / 2 - dialog.height() / 2);

        EXPECT_EQ(dialog.TXT_TITLE.text(), "騎手･調教師･特別登録馬\r\n");
        EXPECT_EQ(dialog.TXT_TITLE.place().left, 90);
        EXPECT_EQ(dialog.TXT_TITLE.editing(), Editing::ReadOnly);
        EXPECT_EQ(dialog.TXT_TITLE.back_colour(), cyan);
        EXPECT_EQ(dialog.TXT_TITLE.fore_colour(), red);
        EXPECT_EQ(dialog.TXT_TITLE.font(), (Font{"ＭＳ ゴシック", 12, FontWeight::Bold}));

        // The tops are 585 apart, from 540 to 2295. With a height of 510 that leaves a gap of 75
        // between boxes.
        const std::pair<const char*, int> boxes[] = {{"騎手（現役）", 540},
                                                     {"調教師（現役）", 1125},
                                                     {"特別登録馬（レース）", 1710},
                                                     {"特別登録馬（競走馬）", 2295}};
        for (int i = 0; i < 4; ++i) {
            const CheckBox& box = dialog.Check1[static_cast<std::size_t>(i)];
            EXPECT_EQ(box.name(), array_name("Check1", i));
            EXPECT_EQ(box.caption(), boxes[i].first);
            EXPECT_EQ(box.place().left, 585);
            EXPECT_EQ(box.place().top, boxes[i].second);
            EXPECT_EQ(box.place().width, 2490);
            EXPECT_EQ(box.place().height, 510);
        }
        EXPECT_EQ(dialog.Command1[0].name(), "Command1(0)");
        EXPECT_EQ(dialog.Command1[0].caption(), "ＯＫ");
        EXPECT_EQ(dialog.Command1[0].place().left, 1215);
        EXPECT_EQ(dialog.Command1[1].caption(), "キャンセル");
        EXPECT_EQ(dialog.Command1[1].place().left, 2430);
        EXPECT_EQ(dialog.Command1[1].place().top, 2925);
        // Closes the dialog so that the click on the main window below can return.
        dialog.Command1[1].click();
    });
    main.CMD_YOYAKU2.click();
    // Nothing is left waiting, so the checks inside the script did run.
    EXPECT_EQ(app.toolkit.pending_scripts(), 0u);
}

} // namespace
