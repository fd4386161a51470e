/*
 * Exercises the main window without a screen. The fixture loads and shows it on a machine that has
 * the terminal's profile, and the tests then click, tab and press shortcuts as a user would.
 * Results are read from the controls, the stored profile and the messages the toolkit recorded.
 * The end of the program arrives as a ProgramEnd exception, so a test can carry on after it and
 * look at the file.
 */
#include "app/frm_main.h"
#include "platform/error.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;
using test_support::HeadlessApp;

struct MainWindow : ::testing::Test {
    HeadlessApp app;
    // Built from app's members, so it must stay declared after app; it is then also destroyed
    // before them.
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};

    // The terminal's profile has to be in place before load(), which ends the program when it
    // finds no download folder.
    void SetUp() override {
        app.install_terminal_profile();
        main.load();
        app.toolkit.show(main);
    }

    std::vector<const Control*> locked_controls() const {
        std::vector<const Control*> controls{&main.Frame2, &main.Frame3, &main.List1, &main.CMD_YOYAKU2};
        for (const auto& button : main.CMD_YOYAKU)
            controls.push_back(&button);
        return controls;
    }
};

TEST_F(MainWindow, ConnectOnlySwitchWritesAndLocksTheReservationControls) {
    main.Check2.click();
    EXPECT_EQ(app.value("JRAVAN_LOGIN", "ONLY"), "YES");
    for (const Control* control : locked_controls())
        EXPECT_FALSE(control->enabled()) << control->name();
    EXPECT_TRUE(main.Frame1.takes_input());
    EXPECT_TRUE(main.Command1.takes_input());
    EXPECT_TRUE(main.DOWNPATH.takes_input());
    EXPECT_TRUE(main.FOLDER_MENU[3].takes_input());

    // The same click now goes the other way: NO replaces YES and the locked controls take input
    // again.
    main.Check2.click();
    EXPECT_EQ(app.value("JRAVAN_LOGIN", "ONLY"), "NO");
    for (const Control* control : locked_controls())
        EXPECT_TRUE(control->takes_input()) << control->name();
}

TEST_F(MainWindow, SettingsMenuMarksFollowTheProfileAndItemsOnlyWriteIt) {
    // Written past the window, so the mark can come only from a read of the profile when the menu
    // opens.
    app.profile.INI_WRITE("SAVE", "AUTO", "YES");
    main.SETTEI.click();
    EXPECT_TRUE(main.SAVE.checked());
    EXPECT_FALSE(main.FILE_NAME.checked());

    // A click flips the stored value: SAVE goes from YES to NO, FILE_NAME from the first start's
    // NO to YES.
    main.SAVE.click();
    EXPECT_EQ(app.value("SAVE", "AUTO"), "NO");
    EXPECT_TRUE(main.SAVE.checked()); // until the menu opens again
    main.FILE_NAME.click();
    EXPECT_EQ(app.value("FILE_NAME", "AUTO"), "YES");

    main.SETTEI.click();
    EXPECT_FALSE(main.SAVE.checked());
    EXPECT_TRUE(main.FILE_NAME.checked());
}

TEST_F(MainWindow, SettingsMenuOnAnEmptiedSwitchEndsTheProgram) {
    // Empty is not the same as NO: the strict read made on opening the menu takes it as
    // unreadable.
    app.profile.INI_WRITE("FILE_NAME", "AUTO", "");
    EXPECT_THROW(main.SETTEI.click(), platform::ProgramEnd);
    EXPECT_EQ(app.toolkit.message_texts(),
              std::vector<std::string>{"RACEFEED.INIが正常に読み込めませんでした"});
}

TEST_F(MainWindow, ListGivesItsFocusToTheConnectButtonWithNoSelection) {
    // One reservation gives the list a line, so that select(0) below has something to select.
    app.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    main.reservation_list().YOYAKU_LIST_REFRESH();

    // Tab passes the list by in both directions, which would only hand the focus on.
    main.CMD_YOYAKU2.set_focus();
    main.press_tab();
    EXPECT_EQ(main.focused(), &main.Check2);
    main.press_tab(TabDirection::Backward);
    EXPECT_EQ(main.focused(), &main.CMD_YOYAKU2);

    main.List1.select(0); // a mouse click selects, then focuses the list
    main.focus_arrived(main.List1);
    EXPECT_EQ(main.focused(), &main.Command1);
    EXPECT_EQ(main.List1.list_index(), -1);
}

TEST_F(MainWindow, ExitByShortcutMenuOrCloseBoxEndsAtOnceWritingNothing) {
    const std::string before = app.ini_bytes();
    EXPECT_THROW(main.press_shortcut(Shortcut::CtrlF4), platform::ProgramEnd);
    EXPECT_THROW(main.END.click(), platform::ProgramEnd);
    EXPECT_THROW(main.click_close_box(), platform::ProgramEnd);
    EXPECT_EQ(app.ini_bytes(), before);
    EXPECT_TRUE(app.toolkit.messages().empty());
}

TEST_F(MainWindow, VersionWindowIsShownModallyCentredAndClosedByOk) {
    // Without this flag the expectations inside the script would be skipped unnoticed if the
    // window never opened.
    bool seen = false;
    app.toolkit.expect_modal<app::FRM_VERSION>("FRM_VERSION", [&](app::FRM_VERSION& version) {
        seen = true;
        EXPECT_EQ(version.caption(), "ﾊﾞｰｼﾞｮﾝ情報");
        EXPECT_EQ(version.left(), app.toolkit.screen_size().width / 2 - version.width() / 2);
        EXPECT_EQ(version.Label1[1].caption(), "for 秀Term95");
        EXPECT_EQ(version.Label1[3].caption(), "Version 2.00");
        version.Command1.click();
    });
    main.VER.click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(app.toolkit.pending_scripts(), 0u);
}

TEST_F(MainWindow, ControlsCarryTheirTableNamesAndCaptions) {
    EXPECT_EQ(main.caption(), "RACEFEED");
    EXPECT_EQ(main.CMD_YOYAKU[5].name(), "CMD_YOYAKU(5)");
    EXPECT_EQ(main.CMD_YOYAKU[5].caption(), "競走馬＋出馬表");
    EXPECT_EQ(main.CMD_YOYAKU[4].place().left, 3060);
    EXPECT_EQ(main.CMD_YOYAKU[3].place().top, 1575);
    EXPECT_EQ(main.Command1.caption(), "ＪＲＡ－ＶＡＮへ接続する");
    EXPECT_EQ(main.find_menu("ﾌｧｲﾙ"), &main.FILE_MENU);
    EXPECT_EQ(main.DOWNPATH.items().size(), 10u);
    EXPECT_EQ(main.DOWNPATH.items()[9]->name(), "TOUR");
}

} // namespace
