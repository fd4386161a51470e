#include "app/frm_main.h"
#include "platform/error.h"
#include "profile/tables.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

namespace {

using test_support::HeadlessApp;

struct StartUp : ::testing::Test {
    HeadlessApp app;
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};

    void expect_reset() const {
        for (const auto& kind : profile::reservable_kinds)
            for (const auto& course : profile::courses)
                ASSERT_EQ(app.value(kind.label, course.label), "00000-00-0000") << kind.label << course.label;
        EXPECT_EQ(app.value("騎手", "DOWNLOAD"), "0");
        EXPECT_EQ(app.value("調教師", "DOWNLOAD"), "0");
        EXPECT_EQ(app.value("特別登録馬", "DOWNLOAD"), "00");
    }
};

TEST_F(StartUp, FreshMachineTakesTheTerminalsFolderAndResetsEverything) {
    app.install_terminal_profile("C:\\DL");
    main.load();

    EXPECT_EQ(app.state.CUR_PATH, "C:\\DL");
    EXPECT_EQ(app.value("DOWNLOAD", "PATH"), "C:\\DL");
    for (const auto& kind : profile::data_kinds)
        EXPECT_EQ(app.value("DOWNLOAD", kind.folder_key), "C:\\DL") << kind.folder_key;
    EXPECT_EQ(app.value("SAVE", "AUTO"), "NO");
    EXPECT_EQ(app.value("FILE_NAME", "AUTO"), "NO");
    EXPECT_EQ(app.value("JRAVAN_LOGIN", "ONLY"), "NO");
    expect_reset();
    EXPECT_EQ(main.List1.list_count(), 0);
    EXPECT_TRUE(app.toolkit.messages().empty());
    EXPECT_EQ(main.pointer(), platform::ui::MousePointer::Default);
    // The terminal reads the file as code page 932 with CR LF lines.
    EXPECT_NE(app.ini_bytes().find(platform::utf8_to_cp932("[出馬表]\r\n札幌=00000-00-0000\r\n")),
              std::string::npos);
}

TEST_F(StartUp, NoDownloadFolderAnywhereEndsBeforeWritingAnything) {
    EXPECT_THROW(main.load(), platform::ProgramEnd);
    EXPECT_EQ(app.toolkit.message_texts(), std::vector<std::string>{"HIDETERM.INIが存在しません"});
    EXPECT_FALSE(app.system.windows_file_exists("RACEFEED.INI"));

    // A terminal profile without the key is no better.
    HeadlessApp other;
    other.write_ini("Hideterm.INI", "[HideTerm]\r\nExeDir=C:\\HTERM\r\n");
    app::FRM_MAIN other_main{other.toolkit, other.profile, other.state, other.host};
    EXPECT_THROW(other_main.load(), platform::ProgramEnd);
    EXPECT_FALSE(other.system.windows_file_exists("RACEFEED.INI"));
}

TEST_F(StartUp, OwnFolderWinsAndTheTerminalsProfileIsNotNeeded) {
    app.write_ini("RACEFEED.INI", "[DOWNLOAD]\r\nPATH=E:\\RACE\r\n");
    main.load();
    EXPECT_EQ(app.state.CUR_PATH, "E:\\RACE");
    EXPECT_EQ(app.value("DOWNLOAD", "DEN_PATH"), "E:\\RACE");
    EXPECT_TRUE(app.toolkit.messages().empty());
}

TEST_F(StartUp, OnlyDenPathDecidesWhetherFoldersAreSeeded) {
    app.write_ini("RACEFEED.INI", "[DOWNLOAD]\r\nPATH=C:\\DL\r\nDEN_PATH=C:\\DEN\r\n");
    main.load();
    EXPECT_EQ(app.value("DOWNLOAD", "DEN_PATH"), "C:\\DEN");
    EXPECT_EQ(app.value("DOWNLOAD", "SEI_PATH"), "");
    EXPECT_EQ(app.ini_bytes().find("SEI_PATH"), std::string::npos);
}

TEST_F(StartUp, EarlierLayoutIsMovedOnceAndItsKeysLeftEmpty) {
    app.write_ini("RACEFEED.INI", "[DOWNLOAD]\r\nPATH=C:\\DL\r\nHORSE_PATH=D:\\UMA\r\nSHEET_PATH=\r\n"
                                  "TRAINER_PATH=D:\\CHO\r\n");
    main.load();
    EXPECT_EQ(app.value("DOWNLOAD", "UMAJ_PATH"), "D:\\UMA");
    EXPECT_EQ(app.value("DOWNLOAD", "CHOK_PATH"), "D:\\CHO");
    EXPECT_EQ(app.value("DOWNLOAD", "UMAJDEN_PATH"), "C:\\DL"); // empty old key: the seeded value stays
    EXPECT_NE(app.ini_bytes().find("HORSE_PATH=\r\n"), std::string::npos);
    EXPECT_NE(app.ini_bytes().find("TRAINER_PATH=\r\n"), std::string::npos);

    const std::string after_first = app.ini_bytes();
    app::FRM_MAIN second{app.toolkit, app.profile, app.state, app.host};
    second.load();
    EXPECT_EQ(app.ini_bytes(), after_first);
}

TEST_F(StartUp, KeepStateSwitchKeepsReservationsAndFillsTheList) {
    app.install_terminal_profile();
    main.load();
    app.profile.INI_WRITE("SAVE", "AUTO", "YES");
    app.profile.INI_WRITE("出馬表", "東京", "10196-08-3103");
    app.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    app.profile.INI_WRITE("JRAVAN_LOGIN", "ONLY", "YES");

    app::FRM_MAIN next{app.toolkit, app.profile, app.state, app.host};
    next.load();
    EXPECT_EQ(app.value("出馬表", "東京"), "10196-08-3103");
    EXPECT_EQ(app.value("騎手", "DOWNLOAD"), "1");
    EXPECT_EQ(app.value("JRAVAN_LOGIN", "ONLY"), "NO");
    EXPECT_EQ(next.List1.items(), (std::vector<std::string>{"騎手（現役）", "出馬表　　　　  東京  最新",
                                                            "出馬表　　　　  東京  96-08-31以降03日分"}));
}

TEST_F(StartUp, SwitchValuesOtherThanExactlyYesReset) {
    for (const char* value : {"yes", "Yes", "1", "NO", ""}) {
        SCOPED_TRACE(value);
        HeadlessApp fresh;
        fresh.write_ini("RACEFEED.INI", std::string("[DOWNLOAD]\r\nPATH=C:\\DL\r\n[SAVE]\r\nAUTO=") + value +
                                            "\r\n[出馬表]\r\n東京=10000-00-0000\r\n");
        app::FRM_MAIN window{fresh.toolkit, fresh.profile, fresh.state, fresh.host};
        window.load();
        EXPECT_EQ(fresh.value("出馬表", "東京"), "00000-00-0000");
    }
}

TEST_F(StartUp, MissingReservationWhileKeepingEndsWithNothingWrittenAfterTheFailedRead) {
    app.write_ini("RACEFEED.INI",
                  "[DOWNLOAD]\r\nPATH=C:\\DL\r\nDEN_PATH=C:\\DL\r\n[SAVE]\r\nAUTO=YES\r\n"
                  "[FILE_NAME]\r\nAUTO=NO\r\n[JRAVAN_LOGIN]\r\nONLY=YES\r\n[騎手]\r\nDOWNLOAD=1\r\n"
                  "[調教師]\r\nDOWNLOAD=0\r\n[特別登録馬]\r\nDOWNLOAD=00\r\n");
    EXPECT_THROW(main.load(), platform::ProgramEnd);
    EXPECT_EQ(app.toolkit.message_texts(),
              std::vector<std::string>{"RACEFEED.INIが正常に読み込めませんでした"});
    // ONLY was reset before the list was built; the failed read stopped everything after it.
    EXPECT_EQ(app.value("JRAVAN_LOGIN", "ONLY"), "NO");
    EXPECT_EQ(app.ini_bytes().find(platform::utf8_to_cp932("出馬表")), std::string::npos);
    EXPECT_EQ(main.pointer(), platform::ui::MousePointer::Hourglass);
}

} // namespace
