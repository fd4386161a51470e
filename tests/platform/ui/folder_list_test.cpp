/*
 * Drives a FolderList through ListHost over folders made on temporary drives, and compares its
 * lines whole: text, depth, look and full path. A path set by code and a double click both move
 * the list and rebuild its lines, while a highlight moves only the list index. A path that cannot
 * be opened raises an error and must leave lines, path and change count as they were. The list
 * starts from the system's current folders and is checked not to set them.
 */
#include "list_host.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::ErrorNumber;
using platform::ui::FolderLine;
using platform::ui::FolderLook;
using test_support::DriveKind;
using test_support::ListHost;

constexpr auto Open = FolderLook::Open;
constexpr auto Closed = FolderLook::Closed;

struct FolderListTest : ::testing::Test {
    test_support::TempSystem system;
    platform::ui::HeadlessToolkit toolkit;

    void SetUp() override {
        if (!system.can_make_drives())
            GTEST_SKIP() << "drives are made only on a Wine prefix";
        // "beta" sorts between "Alpha" and "HYO" only when case is ignored.
        system.make_folders({"C:\\DL\\HYO\\1996", "C:\\DL\\beta", "C:\\DL\\Alpha", "C:\\DL\\.hidden",
                             "C:\\DL\\競馬表", "C:\\DL\\ソフト"});
        // The hidden folder and the file under C:\DL must not turn up among the expected lines.
        system.hide("C:\\DL\\.hidden");
        system.write_file("C:\\DL\\file.txt", "");
        system.add_drive('d', DriveKind::Fixed);
        system.add_drive('e', DriveKind::NoDisk);
        system.make_folders({"D:\\JRA"});
    }

    // Finds a line by its text, since its index depends on which folders sort before it. A text
    // that is not there is recorded as a failure.
    static int line_of(const ListHost& host, const std::string& text) {
        const auto& lines = host.folders.lines();
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const FolderLine& line) { return line.text == text; });
        EXPECT_NE(found, lines.end()) << text;
        return static_cast<int>(found - lines.begin());
    }
};

TEST_F(FolderListTest, LinesAreRootAncestorsAndCurrentOpenThenSortedSubfoldersClosed) {
    ListHost host(toolkit, system.host());
    host.folders.set_path("C:\\DL");
    EXPECT_EQ(host.folders.path(), "C:\\DL");
    EXPECT_EQ(host.folders.lines(), (std::vector<FolderLine>{
                                        {"c:\\", 0, Open, "C:\\"},
                                        {"DL", 1, Open, "C:\\DL"},
                                        {"Alpha", 2, Closed, "C:\\DL\\Alpha"},
                                        {"beta", 2, Closed, "C:\\DL\\beta"},
                                        {"HYO", 2, Closed, "C:\\DL\\HYO"},
                                        {"ソフト", 2, Closed, "C:\\DL\\ソフト"},
                                        {"競馬表", 2, Closed, "C:\\DL\\競馬表"},
                                    }));
    EXPECT_EQ(host.folders.current_index(), 1);

    host.folders.set_path("C:\\DL\\HYO");
    EXPECT_EQ(host.folders.lines(), (std::vector<FolderLine>{
                                        {"c:\\", 0, Open, "C:\\"},
                                        {"DL", 1, Open, "C:\\DL"},
                                        {"HYO", 2, Open, "C:\\DL\\HYO"},
                                        {"1996", 3, Closed, "C:\\DL\\HYO\\1996"},
                                    }));
}

TEST_F(FolderListTest, StartsInTheProcessCurrentFolderOfTheCurrentDrive) {
    ListHost host(toolkit, system.host());
    EXPECT_EQ(host.folders.path(), "C:\\");
    EXPECT_EQ(host.folders.lines().front(), (FolderLine{"c:\\", 0, Open, "C:\\"}));
    // Seen from the root, DL is only a subfolder and so closed; in the test above, where it is
    // current, the same folder is open.
    EXPECT_EQ(host.folders.lines()[line_of(host, "DL")], (FolderLine{"DL", 1, Closed, "C:\\DL"}));
}

TEST_F(FolderListTest, PathsAreTakenInEveryWindowsSpellingAndShownAsOnDisk) {
    struct Case {
        const char* text;
        const char* path;
    };
    // One host takes the rows in turn, so each is a move from the folder before it.
    // C:\DL\.\HYO\..\beta comes down to C:\DL\beta, and a step above the root stays at the root,
    // which makes C:\..\DL the same as C:\DL.
    const Case cases[] = {
        {"c:\\dl\\hyo", "C:\\DL\\HYO"},
        {"C:/DL/HYO/", "C:\\DL\\HYO"},
        {"C:\\\\DL\\\\HYO", "C:\\DL\\HYO"},
        {"C:\\DL\\.\\HYO\\..\\beta", "C:\\DL\\beta"},
        {"C:\\..\\DL", "C:\\DL"},
        {"C:\\DL\\競馬表", "C:\\DL\\競馬表"},
        {"C:\\", "C:\\"},
        {"D:\\jra", "D:\\JRA"},
    };
    ListHost host(toolkit, system.host());
    for (const Case& c : cases) {
        host.folders.set_path(c.text);
        EXPECT_EQ(host.folders.path(), c.path) << c.text;
    }
}

TEST_F(FolderListTest, ABareDriveGoesToThatDrivesCurrentFolderWhichTheListNeverChanges) {
    system.set_current_folder("C:\\DL");
    system.set_current_folder("D:\\JRA");
    ListHost host(toolkit, system.host());
    EXPECT_EQ(host.folders.path(), "D:\\JRA"); // the current drive is now d:
    host.folders.set_path("C:");
    EXPECT_EQ(host.folders.path(), "C:\\DL");
    // With no backslash after the colon the path starts at the current folder of c:, which is
    // C:\DL, and so gives C:\DL\HYO.
    host.folders.set_path("c:HYO");
    EXPECT_EQ(host.folders.path(), "C:\\DL\\HYO");
    // The list is moved on d: by code and by a double click before the system is asked whether its
    // current folders are still the two set above.
    host.folders.set_path("D:\\");
    host.folders.activate(line_of(host, "JRA"));
    EXPECT_EQ(system.host().current_folder('c'), "C:\\DL");
    EXPECT_EQ(system.host().current_folder('d'), "D:\\JRA");
    EXPECT_EQ(system.host().current_drive(), 'd');
}

TEST_F(FolderListTest, MissingFoldersRaise76AndMissingDrivesOrDisks68WithNothingChanged) {
    struct Case {
        const char* text;
        ErrorNumber number;
    };
    // A path without a drive letter is not completed from the current folder: DL is refused
    // although C:\DL exists and c: stands at its root. A letter without a drive and a drive
    // without a disk give the same error.
    const Case cases[] = {
        {"C:\\NOWHERE", ErrorNumber::PathNotFound},
        {"C:\\DL\\HYO\\NOWHERE", ErrorNumber::PathNotFound},
        {"C:\\DL\\file.txt", ErrorNumber::PathNotFound},
        {"DL", ErrorNumber::PathNotFound},
        {"", ErrorNumber::PathNotFound},
        {"Q:\\DL", ErrorNumber::DeviceUnavailable},
        {"E:\\", ErrorNumber::DeviceUnavailable},
        {"e:", ErrorNumber::DeviceUnavailable},
    };
    ListHost host(toolkit, system.host());
    host.folders.set_path("C:\\DL");
    // A copy, so that the lines after each refused row can be compared with those from before.
    const auto lines = host.folders.lines();
    const int changes = host.path_changes;
    for (const Case& c : cases) {
        try {
            host.folders.set_path(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.number(), c.number) << c.text;
        }
        EXPECT_EQ(host.folders.path(), "C:\\DL") << c.text;
        EXPECT_EQ(host.folders.lines(), lines) << c.text;
    }
    EXPECT_EQ(host.path_changes, changes);
}

TEST_F(FolderListTest, ASingleClickOnlyHighlightsADoubleClickMakesTheFolderCurrent) {
    ListHost host(toolkit, system.host());
    host.folders.set_path("C:\\DL");
    ASSERT_EQ(host.path_changes, 1);

    const int hyo = line_of(host, "HYO");
    host.folders.highlight(hyo);
    EXPECT_EQ(host.folders.list_index(), hyo);
    EXPECT_EQ(host.folders.path(), "C:\\DL");
    EXPECT_EQ(host.path_changes, 1);

    host.folders.activate(hyo);
    EXPECT_EQ(host.folders.path(), "C:\\DL\\HYO");
    EXPECT_EQ(host.folders.list_index(), host.folders.current_index());
    EXPECT_EQ(host.path_changes, 2);

    host.folders.activate(host.folders.current_index()); // the current folder again: no change
    EXPECT_EQ(host.path_changes, 2);

    host.folders.activate(0); // up to the root
    EXPECT_EQ(host.folders.path(), "C:\\");
    EXPECT_EQ(host.path_changes, 3);
}

TEST_F(FolderListTest, ADoubleClickOnAFolderThatHasGoneOnlyRefreshesTheLines) {
    ListHost host(toolkit, system.host());
    host.folders.set_path("C:\\DL");
    // The index is taken while beta is still listed; the folder then goes without the list being
    // told.
    const int beta = line_of(host, "beta");
    system.remove("C:\\DL\\beta");
    host.folders.activate(beta);
    EXPECT_EQ(host.folders.path(), "C:\\DL");
    EXPECT_EQ(host.path_changes, 1);
    // Seven lines less beta: the root, DL and four subfolders.
    EXPECT_EQ(host.folders.list_count(), 6);
}

TEST_F(FolderListTest, AClickOnADisabledListDoesNothing) {
    ListHost host(toolkit, system.host());
    host.folders.set_path("C:\\DL");
    host.folders.set_enabled(false);
    host.folders.highlight(line_of(host, "HYO"));
    host.folders.activate(line_of(host, "HYO"));
    EXPECT_EQ(host.folders.path(), "C:\\DL");
    // The highlight was refused too, so the selected line is still that of the current folder.
    EXPECT_EQ(host.folders.list_index(), host.folders.current_index());
}

} // namespace
