#include "app/frm_main.h"
#include "app/startup.h"
#include "platform/error.h"
#include "profile/tables.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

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
    // The second line is the folder the terminal's profile was looked for in.
    const std::u8string folder = app.system.windows_directory().u8string();
    EXPECT_EQ(app.toolkit.message_texts(),
              std::vector<std::string>{"HIDETERM.INIが存在しません\r探した場所: " +
                                       std::string(folder.begin(), folder.end())});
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

// RACEFEED.INI as a first start leaves it, then as the user left it: keeping the reservations
// or not, with some made.
std::string program_profile(std::string_view keep_state) {
    HeadlessApp app;
    app.install_terminal_profile("C:\\DL");
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};
    main.load();
    app.profile.INI_WRITE("SAVE", "AUTO", keep_state);
    app.profile.INI_WRITE("出馬表", "東京", "10196-08-3103");
    app.profile.INI_WRITE("成績", "一括", "01000-00-0000");
    app.profile.INI_WRITE("特別登録馬", "DOWNLOAD", "10");
    return app.ini_bytes();
}

// The start-up's steps run in one transaction; the file it leaves is byte for byte the one
// its steps leave when each write is made on its own, as they always were, whatever the file held.
TEST(StartUpTransaction, LeavesTheBytesItsWritesMadeOneAtATimeLeave) {
    namespace fs = std::filesystem;
    const auto cp932 = [](std::string_view utf8) { return platform::utf8_to_cp932(utf8); };
    const std::string terminal_profile = cp932("[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=C:\\HTERM\r\n");
    const struct {
        const char* name;
        std::optional<std::string> profile; // RACEFEED.INI's bytes; none: no file
        std::optional<std::string> terminal_profile = std::nullopt;
    } cases[] = {
        {"fresh machine", std::nullopt, terminal_profile},
        {"no download folder anywhere", std::nullopt},
        {"a terminal profile without the folder", std::nullopt, cp932("[HideTerm]\r\nExeDir=C:\\HTERM\r\n")},
        {"own folder only", cp932("[DOWNLOAD]\r\nPATH=E:\\RACE\r\n")},
        {"only DEN_PATH decides", cp932("[DOWNLOAD]\r\nPATH=C:\\DL\r\nDEN_PATH=C:\\DEN\r\n")},
        {"earlier layout", cp932("[DOWNLOAD]\r\nPATH=C:\\DL\r\nHORSE_PATH=D:\\UMA\r\nSHEET_PATH=\r\n"
                                 "TRAINER_PATH=D:\\CHO\r\n")},
        {"kept profile, reservations reset", program_profile("NO"), terminal_profile},
        {"kept profile, reservations kept", program_profile("YES")},
        {"keep-state switch in lower case", cp932("[DOWNLOAD]\r\nPATH=C:\\DL\r\n[SAVE]\r\nAUTO=yes\r\n"
                                                  "[出馬表]\r\n東京=10000-00-0000\r\n")},
        {"keep-state switch empty", cp932("[DOWNLOAD]\r\nPATH=C:\\DL\r\n[SAVE]\r\nAUTO=\r\n")},
        {"a reservation missing while keeping",
         cp932("[DOWNLOAD]\r\nPATH=C:\\DL\r\nDEN_PATH=C:\\DL\r\n[SAVE]\r\nAUTO=YES\r\n[FILE_NAME]\r\nAUTO="
               "NO\r\n"
               "[JRAVAN_LOGIN]\r\nONLY=YES\r\n[騎手]\r\nDOWNLOAD=1\r\n[調教師]\r\nDOWNLOAD=0\r\n"
               "[特別登録馬]\r\nDOWNLOAD=00\r\n")},
        {"hand-edited: LF lines, comments, blanks, other spellings, no last line end",
         cp932("; 秀Term の設定\n[download]\n path = C:\\DL \n\n[出馬表]\n札幌=\"11000-00-0000\"\n; 途中\n"
               "[save]\nauto=NO\n[出馬表]\n函館=10000-00-0000")},
        {"a UTF-16LE profile",
         test_support::utf16le_file(u"[DOWNLOAD]\r\nPATH=C:\\競馬\r\n[出馬表]\r\n札幌=11000-00-0000\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp in_transaction;
        HeadlessApp write_by_write;
        for (HeadlessApp* app : {&in_transaction, &write_by_write}) {
            if (c.profile)
                app->system.write_windows_file("RACEFEED.INI", *c.profile);
            if (c.terminal_profile)
                app->system.write_windows_file("Hideterm.INI", *c.terminal_profile);
        }
        app::FRM_MAIN main{in_transaction.toolkit, in_transaction.profile, in_transaction.state,
                           in_transaction.host};
        bool ended = false;
        try {
            main.load();
        } catch (const platform::ProgramEnd&) {
            ended = true;
        }
        app::TerminalFolder terminal(write_by_write.profile);
        const app::PreparedProfile prepared = app::prepare_profile(write_by_write.profile, terminal);

        using Outcome = app::PreparedProfile::Outcome;
        EXPECT_EQ(in_transaction.system.windows_file_exists("RACEFEED.INI"),
                  write_by_write.system.windows_file_exists("RACEFEED.INI"));
        if (write_by_write.system.windows_file_exists("RACEFEED.INI")) {
            EXPECT_EQ(in_transaction.ini_bytes(), write_by_write.ini_bytes());
        }
        if (prepared.outcome != Outcome::Kept) {
            EXPECT_EQ(ended, prepared.outcome == Outcome::NoBaseFolder ||
                                 prepared.outcome == Outcome::NoKeepStateSwitch);
        }
        if (prepared.outcome != Outcome::NoBaseFolder) {
            EXPECT_EQ(in_transaction.state.CUR_PATH, prepared.base_folder);
        }
    }
}

// The steps may run again on a file another program changed before it was written: the
// second run sees that program's write, and the terminal's profile, another file, is read once.
TEST(StartUpTransaction, ItsStepsRunAgainOnAChangedFileAndReadTheTerminalsProfileOnce) {
    HeadlessApp app;
    app.install_terminal_profile("C:\\DL");
    platform::ProfileStore other(app.system.windows_directory());
    app::TerminalFolder terminal(app.profile);
    int runs = 0;
    app::PreparedProfile prepared;
    ASSERT_TRUE(app.profile.transact([&] {
        prepared = app::prepare_profile(app.profile, terminal);
        if (++runs == 1) {
            EXPECT_TRUE(other.write("RACEFEED.INI", "騎手", "NOTE", "another writer"));
            app.system.remove_windows_file("Hideterm.INI");
        }
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(prepared.outcome, app::PreparedProfile::Outcome::Reset);
    EXPECT_EQ(prepared.base_folder, "C:\\DL");

    // The same steps, a write at a time, after the other program's write.
    HeadlessApp expected;
    expected.install_terminal_profile("C:\\DL");
    expected.profile.INI_WRITE("騎手", "NOTE", "another writer");
    app::TerminalFolder expected_terminal(expected.profile);
    app::prepare_profile(expected.profile, expected_terminal);
    EXPECT_EQ(app.ini_bytes(), expected.ini_bytes());
}

// The file a start-up leaves of `bytes`.
std::string started(const std::string& bytes) {
    HeadlessApp app;
    app.system.write_windows_file("RACEFEED.INI", bytes);
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};
    main.load();
    return app.ini_bytes();
}

// A profile the store will not let the start-up make or reset: the program says what it could not
// do, where the file is, why and what the user can do, ends with status 1 and writes nothing; so
// no window ever shows an empty list over reservations the terminal still reads. A profile the
// start-up need not change starts as ever.
TEST(StartUpRefused, SaysWhatItCouldNotDoAndEndsWithNothingWritten) {
    namespace fs = std::filesystem;
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // After a start that kept them: connect-only ticked meanwhile, which every start clears.
    const std::string kept = [] {
        std::string bytes = program_profile("YES");
        const std::string only = platform::utf8_to_cp932("ONLY=NO");
        return bytes.replace(bytes.find(only), only.size(), platform::utf8_to_cp932("ONLY=YES"));
    }();
    const struct {
        const char* name;
        std::optional<std::string> profile;
        bool folder_read_only;
        const char* first_line; // none: the program starts
    } cases[] = {
#ifndef _WIN32 // a folder's mode protects it on Linux only (Windows: the Wine session tests)
        {"first start in a folder it may not write", std::nullopt, true,
         "RACEFEED.INIを作成できなかったため、RACEFEEDを終了します。"},
#endif
        {"reservations to reset in a read-only file", program_profile("NO"), false,
         "RACEFEED.INIの予約を取り消せなかったため、RACEFEEDを終了します。"},
        {"kept reservations, connect-only to clear", kept, false,
         "RACEFEED.INIを起動時の設定にできなかったため、RACEFEEDを終了します。"},
        {"a read-only file the start-up leaves as it is", started(program_profile("NO")), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp app;
        app.install_terminal_profile("C:\\DL");
        const fs::path file = app.system.windows_directory() / "RACEFEED.INI";
        if (c.profile) {
            app.system.write_windows_file("RACEFEED.INI", *c.profile);
            fs::permissions(file, read_only);
        }
        if (c.folder_read_only)
            fs::permissions(app.system.windows_directory(), read_only | fs::perms::owner_exec |
                                                                fs::perms::group_exec |
                                                                fs::perms::others_exec);
        app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};
        bool ended = false;
        try {
            main.load();
        } catch (const platform::ProgramEnd& end) {
            ended = true;
            EXPECT_EQ(platform::exit_status(end.reason), 1);
        }
        fs::permissions(app.system.windows_directory(), fs::perms::owner_all);
        EXPECT_EQ(ended, c.first_line != nullptr);
        if (c.profile) {
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(app.ini_bytes(), *c.profile);
        } else {
            EXPECT_FALSE(app.system.windows_file_exists("RACEFEED.INI"));
        }
        EXPECT_EQ(app.system.windows_directory_entries().size(), c.profile ? 2u : 1u);
        if (!c.first_line) {
            EXPECT_TRUE(app.toolkit.messages().empty());
            continue;
        }
        // One message: what, the file, the system's reason, and where write access is needed.
        ASSERT_EQ(app.toolkit.message_texts().size(), 1u);
        const std::string text = app.toolkit.message_texts().front();
        const auto host_text = [](const fs::path& path) {
            const std::u8string utf8 = path.u8string();
            return std::string(utf8.begin(), utf8.end());
        };
        const fs::path refused = c.folder_read_only ? app.system.windows_directory() : file;
        EXPECT_EQ(text.substr(0, text.find('\r')), c.first_line);
        EXPECT_NE(text.find("\rファイル: " + host_text(file) + "\r理由: "), std::string::npos) << text;
        EXPECT_NE(text.find("\r「" + host_text(refused) + "」への書き込み権限が必要です。"),
                  std::string::npos)
            << text;
        EXPECT_EQ(main.List1.list_count(), 0);
    }
}

} // namespace
