/*
 * Opens the download folder dialog as the menu command does and plays the user in it. A script is
 * queued first and runs while the dialog is shown; each script ends by pressing OK or Cancel. The
 * tests then look at what outlives the dialog: the path key in the profile, CUR_PATH and CUR_NAME
 * in the shared state, and the recorded messages. Label1 carries the path that OK stores, and the
 * folder and drive lists feed it as the user picks.
 */
#include "app/frm_main.h"
#include "folders/frm_download.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using folders::Frm_DOWNLOAD;
using platform::ui::FolderLine;
using test_support::DriveKind;
using test_support::HeadlessApp;

// Index of the 票数 kind in profile::data_kinds and also in the main window's FOLDER_MENU, so both
// must keep the same order.
constexpr std::size_t HYO = 3;
const std::string missing_folder_message =
    "設定済みのダウンロード先が見つかりません。\r存在するパスを設定してください。";

// Turns the text of a line into the index that highlight() and activate() take. EXPECT_NE only
// records a failure: for a text that is not found, the index returned is one past the last line.
int line_of(const Frm_DOWNLOAD& dialog, const std::string& text) {
    const auto& lines = dialog.Dir1.lines();
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const FolderLine& line) { return line.text == text; });
    EXPECT_NE(found, lines.end()) << text;
    return static_cast<int>(found - lines.begin());
}

// Compares only the start of an entry, such as "d:", so whatever follows the drive letter does not
// matter. As in line_of, an entry not found gives an index past the end.
int entry_of(const Frm_DOWNLOAD& dialog, const std::string& prefix) {
    const auto& items = dialog.Drive1.items();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const std::string& item) { return item.starts_with(prefix); });
    EXPECT_NE(found, items.end()) << prefix;
    return static_cast<int>(found - items.begin());
}

struct DownloadDialog : ::testing::Test {
    HeadlessApp app;

    // Only folders are made here; each test writes the profile it needs before opening the dialog.
    void SetUp() override { make_folders({"C:\\DL\\HYO", "C:\\DL\\SEI"}); }

    void make_folders(const std::vector<std::string>& windows_paths) const {
        app.system.make_folders(windows_paths);
    }
    // The lines go into the same section, straight after PATH, so each has to bring its own CR LF.
    void write_download_section(const std::string& lines) const {
        app.write_ini("RACEFEED.INI", "[DOWNLOAD]\r\nPATH=C:\\DL\r\n" + lines);
    }
    // The folder menu command of a kind, with `script` acting as the user in the dialog.
    void choose(std::size_t kind, std::function<void(Frm_DOWNLOAD&)> script) {
        // The script must be queued before the command, which opens the dialog and comes back when
        // it has been closed.
        app.toolkit.expect_modal<Frm_DOWNLOAD>("Frm_DOWNLOAD", std::move(script));
        folders::choose_download_folder(app.toolkit, app.profile, app.state, app.host,
                                        profile::data_kinds[kind]);
        // A script still pending means that the dialog never opened and the script's expectations
        // were never checked.
        EXPECT_EQ(app.toolkit.pending_scripts(), 0u);
    }
};

TEST_F(DownloadDialog, MainWindowMenuOpensTheKindsFolderAndOkStoresThePickedSubfolder) {
    app.install_terminal_profile("C:\\DL");
    app::FRM_MAIN main(app.toolkit, app.profile, app.state, app.host);
    main.load();
    app.profile.INI_WRITE("DOWNLOAD", "HYO_PATH", "C:\\DL");

    app.toolkit.expect_modal<Frm_DOWNLOAD>("Frm_DOWNLOAD", [&](Frm_DOWNLOAD& dialog) {
        EXPECT_EQ(dialog.caption(), "ﾀﾞｳﾝﾛｰﾄﾞ先指定(票数)");
        // The menu command has already put the stored folder and its key into the shared state by
        // the time the script runs.
        EXPECT_EQ(app.state.CUR_PATH, "C:\\DL");
        EXPECT_EQ(app.state.CUR_NAME, "HYO_PATH");
        EXPECT_EQ(dialog.LOAD_DONE(), '1');
        EXPECT_EQ(dialog.Label1.caption(), "C:\\DL");
        EXPECT_EQ(dialog.Dir1.path(), "C:\\DL");
        EXPECT_EQ(dialog.Drive1.drive(), "c:");

        // Highlighting a line leaves the label alone; only activating it opens the folder and
        // changes the label, and with it what OK stores.
        dialog.Dir1.highlight(line_of(dialog, "HYO"));
        EXPECT_EQ(dialog.Label1.caption(), "C:\\DL");
        dialog.Dir1.activate(line_of(dialog, "HYO"));
        EXPECT_EQ(dialog.Label1.caption(), "C:\\DL\\HYO");
        dialog.Command1[0].click();
    });
    main.FOLDER_MENU[HYO].click();

    EXPECT_EQ(app.toolkit.pending_scripts(), 0u);
    EXPECT_EQ(app.value("DOWNLOAD", "HYO_PATH"), "C:\\DL\\HYO");
    EXPECT_EQ(app.state.CUR_PATH, "C:\\DL\\HYO");
    EXPECT_TRUE(app.toolkit.messages().empty());
}

TEST_F(DownloadDialog, LoadCentresTheDialogAndDrawsIt) {
    write_download_section("HYO_PATH=C:\\DL\r\n");
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        // The literals are the size of the headless screen, so its centre is at 7680 and 5760.
        // Half the outer size is taken off, not half the client size checked below.
        EXPECT_EQ(dialog.left(), 15360 / 2 - dialog.width() / 2);
        EXPECT_EQ(dialog.top(), 11520 / 2 - dialog.height() / 2);
        EXPECT_EQ(dialog.design().client.width, 5235);
        EXPECT_EQ(dialog.design().client.height, 2325);
        EXPECT_EQ(dialog.design().buttons, platform::ui::TitleButtons::None);
        EXPECT_EQ(dialog.Label1.border(), platform::ui::Border::FixedSingle);
        EXPECT_EQ(dialog.Label1.back_colour(), platform::ui::light_grey);
        EXPECT_EQ(dialog.Command1[0].caption(), "ＯＫ");
        EXPECT_EQ(dialog.Command1[1].caption(), "ｷｬﾝｾﾙ");
        const std::vector<const platform::ui::Control*> gothic{&dialog.Label1, &dialog.Command1[0],
                                                               &dialog.Command1[1]};
        for (const auto* control : gothic)
            EXPECT_EQ(control->font().name, "ＭＳ ゴシック") << control->name();
        dialog.Command1[1].click();
    });
}

// Pointing the drive list at d: fires its Change while loading; it must not move the folder list
// to the root of d:.
TEST_F(DownloadDialog, AStoredFolderOnAnotherDriveOpensWithBothListsThere) {
    if (!app.system.can_make_drives())
        GTEST_SKIP() << "drives are made only on a Wine prefix";
    app.system.add_drive('d', DriveKind::Fixed);
    make_folders({"D:\\JRA\\HYO"});
    write_download_section("HYO_PATH=D:\\JRA\r\n");
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        EXPECT_EQ(dialog.Label1.caption(), "D:\\JRA");
        EXPECT_EQ(dialog.Dir1.path(), "D:\\JRA");
        EXPECT_EQ(dialog.Drive1.drive(), "d:");
        // HYO is found in the list only if loading left it in D:\JRA and not in the root of the
        // drive.
        dialog.Dir1.activate(line_of(dialog, "HYO"));
        dialog.Command1[0].click();
    });
    EXPECT_EQ(app.value("DOWNLOAD", "HYO_PATH"), "D:\\JRA\\HYO");
}

TEST_F(DownloadDialog, AMissingStoredFolderIsToldOnceAndStaysInTheLabel) {
    write_download_section("HYO_PATH=C:\\NOWHERE\r\n");
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        // The message has already been shown when the script starts, so it belongs to loading and
        // not to OK.
        EXPECT_EQ(app.toolkit.message_texts(), std::vector<std::string>{missing_folder_message});
        EXPECT_EQ(app.toolkit.messages().front().title, "RACEFEED");
        EXPECT_EQ(dialog.LOAD_DONE(), '1');
        // The label keeps the stored path while the folder list stands elsewhere; the two agree
        // again once a folder is picked.
        EXPECT_EQ(dialog.Label1.caption(), "C:\\NOWHERE");
        EXPECT_EQ(dialog.Drive1.drive(), "c:");
        EXPECT_EQ(dialog.Dir1.path(), "C:\\"); // where the list was when the folder was not found

        dialog.Dir1.activate(line_of(dialog, "DL"));
        EXPECT_EQ(dialog.Label1.caption(), "C:\\DL");
        dialog.Command1[0].click();
    });
    // Still one message: neither picking a folder nor OK repeats it.
    EXPECT_EQ(app.toolkit.messages().size(), 1u);
    EXPECT_EQ(app.value("DOWNLOAD", "HYO_PATH"), "C:\\DL");
}

TEST_F(DownloadDialog, PickingADriveMovesToItsCurrentFolderAndADriveWithNoDiskIsSetBackQuietly) {
    if (!app.system.can_make_drives())
        GTEST_SKIP() << "drives are made only on a Wine prefix";
    app.system.add_drive('d', DriveKind::Fixed);
    app.system.add_drive('e', DriveKind::NoDisk);
    make_folders({"D:\\JRA"});
    write_download_section("HYO_PATH=C:\\DL\\HYO\r\n");
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        dialog.Drive1.select(entry_of(dialog, "d:"));
        EXPECT_EQ(dialog.Dir1.path(), "D:\\");
        EXPECT_EQ(dialog.Label1.caption(), "D:\\");

        // The drive list does not go back to d:, the drive picked just before, but to c:, and the
        // folder list and label follow it.
        dialog.Drive1.select(entry_of(dialog, "e:"));
        // Back on the drive of the process's current folder, and so in that folder.
        EXPECT_EQ(dialog.Drive1.drive(), "c:");
        EXPECT_EQ(dialog.Dir1.path(), "C:\\");
        EXPECT_EQ(dialog.Label1.caption(), "C:\\");
        dialog.Command1[1].click();
    });
    EXPECT_TRUE(app.toolkit.messages().empty());
}

// The stored folder is unusable (its drive does not exist) or there is none: the dialog starts
// in the base download folder when it is on disk, otherwise in the root of c:, and says nothing.
TEST_F(DownloadDialog, AnUnusableOrEmptyStoredFolderFallsBackToTheBaseFolderOrTheRootOfC) {
    struct Case {
        const char* name;
        const char* section;
        // The folder expected in the label and the list, and in the profile after OK.
        const char* start;
    };
    const Case cases[] = {
        {"drive missing", "PATH=C:\\DL\\SEI\r\nHYO_PATH=Q:\\DL\r\n", "C:\\DL\\SEI"},
        {"drive and base missing", "PATH=C:\\GONE\r\nHYO_PATH=Q:\\DL\r\n", "C:\\"},
        {"base on a missing drive", "PATH=Q:\\DL\r\nHYO_PATH=Q:\\DL\r\n", "C:\\"},
        {"key empty", "PATH=C:\\DL\\SEI\r\nHYO_PATH=\r\n", "C:\\DL\\SEI"},
        {"key absent, base empty", "PATH=\r\n", "C:\\"},
    };
    for (const Case& c : cases) {
        app.write_ini("RACEFEED.INI", std::string("[DOWNLOAD]\r\n") + c.section);
        // Read before the dialog opens, because OK overwrites it. CUR_PATH holds this raw value at
        // first: in the first case Q:\DL, while the dialog already shows C:\DL\SEI.
        const std::string stored = app.value("DOWNLOAD", "HYO_PATH");
        choose(HYO, [&](Frm_DOWNLOAD& dialog) {
            EXPECT_EQ(dialog.LOAD_DONE(), '1') << c.name;
            EXPECT_EQ(dialog.Label1.caption(), c.start) << c.name;
            EXPECT_EQ(dialog.Dir1.path(), c.start) << c.name;
            EXPECT_EQ(dialog.Drive1.drive(), "c:") << c.name;
            EXPECT_EQ(app.state.CUR_PATH, stored) << c.name;
            dialog.Command1[0].click();
        });
        // Nothing is said here, unlike for a missing folder on a drive that does exist, which
        // brings up a message.
        EXPECT_TRUE(app.toolkit.messages().empty()) << c.name;
        EXPECT_EQ(app.value("DOWNLOAD", "HYO_PATH"), c.start) << c.name;
        EXPECT_EQ(app.state.CUR_PATH, c.start) << c.name;
    }
}

TEST_F(DownloadDialog, OkNeverStoresAnEmptyFolderWhenNothingCouldBeOpened) {
    if (!test_support::TempSystem::can_remove_drive_c)
        GTEST_SKIP() << "Windows always has its c: drive";
    // Without c: the last fallback is gone too, so the dialog can open no folder at all.
    app.system.remove_drive('c');
    write_download_section("HYO_PATH=Q:\\DL\r\n");
    const std::string before = app.ini_bytes();
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        // '0' stays when loading could not settle on a folder; a fallback folder, or a missing one
        // that was reported, still gives '1'.
        EXPECT_EQ(dialog.LOAD_DONE(), '0');
        EXPECT_EQ(dialog.Label1.caption(), "");
        dialog.Command1[0].click();
    });
    EXPECT_TRUE(app.toolkit.messages().empty());
    // With an empty label OK leaves the file as it was, and CUR_PATH keeps the unusable folder
    // that the menu command put there.
    EXPECT_EQ(app.ini_bytes(), before);
    EXPECT_EQ(app.state.CUR_PATH, "Q:\\DL");
}

TEST_F(DownloadDialog, CancelWritesNothingAndKeepsCurPathFromTheMenuCommand) {
    write_download_section("HYO_PATH=C:\\DL\r\nSEI_PATH=C:\\DL\\SEI\r\n");
    const std::string before = app.ini_bytes();
    // No key holds this path, so finding C:\DL afterwards shows that the menu command set CUR_PATH
    // before Cancel was pressed.
    app.state.CUR_PATH = "C:\\ELSEWHERE";
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        // Moves the label to C:\DL\HYO, so there is a changed choice for Cancel to drop.
        dialog.Dir1.activate(line_of(dialog, "HYO"));
        dialog.Command1[1].click();
    });
    EXPECT_EQ(app.ini_bytes(), before);
    EXPECT_EQ(app.state.CUR_PATH, "C:\\DL");
    EXPECT_EQ(app.state.CUR_NAME, "HYO_PATH");
}

TEST_F(DownloadDialog, EachOpeningIsAFreshWindowWithOneSuffix) {
    write_download_section("HYO_PATH=C:\\DL\r\nKISI_PATH=C:\\DL\r\n");
    std::vector<std::string> captions;
    const auto note_and_cancel = [&](Frm_DOWNLOAD& dialog) {
        captions.push_back(dialog.caption());
        dialog.Command1[1].click();
    };
    // The same kind is opened twice on purpose: if the window or its caption were kept, the second
    // caption would end in (票数)(票数).
    choose(HYO, note_and_cancel);
    choose(HYO, note_and_cancel);
    choose(7, note_and_cancel);
    EXPECT_EQ(captions, (std::vector<std::string>{"ﾀﾞｳﾝﾛｰﾄﾞ先指定(票数)", "ﾀﾞｳﾝﾛｰﾄﾞ先指定(票数)",
                                                  "ﾀﾞｳﾝﾛｰﾄﾞ先指定(騎手)"}));
    EXPECT_EQ(app.state.CUR_NAME, "KISI_PATH");
}

TEST_F(DownloadDialog, AJapaneseFolderIsStoredAsCodePage932AndFoundAgain) {
    make_folders({"C:\\DL\\競馬表"});
    write_download_section("HYO_PATH=C:\\DL\r\n");
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        dialog.Dir1.activate(line_of(dialog, "競馬表"));
        EXPECT_EQ(dialog.Label1.caption(), "C:\\DL\\競馬表");
        dialog.Command1[0].click();
    });
    // 競 8B A3, 馬 94 6E, 表 95 5C: the last byte is a backslash and must stay part of 表.
    EXPECT_NE(app.ini_bytes().find("HYO_PATH=C:\\DL\\\x8B\xA3\x94\x6E\x95\x5C\r\n"), std::string::npos);
    EXPECT_EQ(app.value("DOWNLOAD", "HYO_PATH"), "C:\\DL\\競馬表");

    // Opening again reads the stored bytes back, which finds the folder only if the final 5C was
    // not taken for a separator.
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        EXPECT_EQ(dialog.Label1.caption(), "C:\\DL\\競馬表");
        EXPECT_EQ(dialog.Dir1.path(), "C:\\DL\\競馬表");
        // The open folder has a line of its own, and with no subfolders below it that line is the
        // last.
        EXPECT_EQ(dialog.Dir1.lines().back().text, "競馬表");
        dialog.Command1[1].click();
    });
    EXPECT_TRUE(app.toolkit.messages().empty());
}

TEST_F(DownloadDialog, AFolderSpelledInAnotherCaseOnDiskIsFoundAndTheStoredSpellingKept) {
    // The fixture's upper-case folders must go first; where case is ignored, making C:\dl\hyo
    // would otherwise keep the old spelling on disk.
    app.system.remove("C:\\DL");
    make_folders({"C:\\dl\\hyo"});
    write_download_section("HYO_PATH=C:\\DL\\HYO\r\n");
    choose(HYO, [&](Frm_DOWNLOAD& dialog) {
        // The label shows the stored spelling and the folder list the one on disk. OK stores the
        // label, so the spelling in the profile does not change.
        EXPECT_EQ(dialog.Label1.caption(), "C:\\DL\\HYO");
        EXPECT_EQ(dialog.Dir1.path(), "C:\\dl\\hyo");
        dialog.Command1[0].click();
    });
    EXPECT_TRUE(app.toolkit.messages().empty());
    EXPECT_EQ(app.value("DOWNLOAD", "HYO_PATH"), "C:\\DL\\HYO");
}

} // namespace
