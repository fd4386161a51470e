#include "list_host.h"

#include "platform/error.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using platform::ErrorNumber;
using test_support::ListHost;

struct DriveListTest : ::testing::Test {
    test_support::TempPrefix prefix;
    platform::WineHost wine{prefix.path()};
    platform::ui::HeadlessToolkit toolkit;

    void SetUp() override {
        test_support::make_folders(prefix.path(), {"floppy", "data"});
        test_support::write_file(prefix.drive_c() / ".windows-label", "SYSTEM\n");
        test_support::write_file(prefix.path() / "data" / ".windows-label", "競馬データ\n");
        test_support::write_file(prefix.path() / "floppy" / ".windows-label", "FLOPPY\n");
        prefix.add_drive('a', "../floppy");
        prefix.add_drive('d', "../data");
        prefix.add_drive('e', "../no-disk");
    }
};

TEST_F(DriveListTest, EntriesAreLowerCaseLettersWithLabelsOfFixedDrivesAndStartOnTheCurrentDrive) {
    ListHost host(toolkit, wine);
    EXPECT_EQ(host.drives.items(), (std::vector<std::string>{"a:", "c: [SYSTEM]", "d: [競馬データ]", "e:"}));
    EXPECT_EQ(host.drives.drive(), "c: [SYSTEM]");
    EXPECT_EQ(host.drives.list_index(), 1);
}

TEST_F(DriveListTest, SettingTheDriveTakesTheFirstLetterInEitherCaseAndFiresChangeOnlyOnAChange) {
    struct Case {
        const char* text;
        const char* drive;
        int changes;
    };
    const Case cases[] = {
        {"D:\\DL\\HYO", "d: [競馬データ]", 1},
        {"d", "d: [競馬データ]", 1}, // the drive it already has
        {"C:", "c: [SYSTEM]", 2},
        {"c:\\", "c: [SYSTEM]", 2},
        {"e", "e:", 3}, // no disk: the list itself does not look
        {"A:\\", "a:", 4},
    };
    ListHost host(toolkit, wine);
    for (const Case& c : cases) {
        host.drives.set_drive(c.text);
        EXPECT_EQ(host.drives.drive(), c.drive) << c.text;
        EXPECT_EQ(host.drive_changes, c.changes) << c.text;
    }
}

TEST_F(DriveListTest, ALetterThatIsNoDriveRaisesDeviceUnavailableAndChangesNothing) {
    ListHost host(toolkit, wine);
    for (const char* text : {"Q:\\DL", "q", "", "\\\\server\\share", "1:"}) {
        try {
            host.drives.set_drive(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.number(), ErrorNumber::DeviceUnavailable) << text;
        }
        EXPECT_EQ(host.drives.drive(), "c: [SYSTEM]") << text;
    }
    EXPECT_EQ(host.drive_changes, 0);
}

TEST_F(DriveListTest, AUserPickFiresChangeButNotOnTheSameEntryOrWhenDisabled) {
    ListHost host(toolkit, wine);
    host.drives.select(2);
    EXPECT_EQ(host.drives.drive(), "d: [競馬データ]");
    host.drives.select(2);
    host.drives.select(9);
    EXPECT_EQ(host.drive_changes, 1);

    host.drives.set_enabled(false);
    host.drives.select(0);
    EXPECT_EQ(host.drives.drive(), "d: [競馬データ]");
    EXPECT_EQ(host.drive_changes, 1);
}

TEST_F(DriveListTest, RefreshFindsNewDrivesAndKeepsTheSelectedOne) {
    ListHost host(toolkit, wine);
    host.drives.set_drive("d");
    prefix.add_drive('z', "/");
    fs::remove(prefix.path() / "dosdevices" / "a:");
    host.drives.refresh();
    EXPECT_EQ(host.drives.items(), (std::vector<std::string>{"c: [SYSTEM]", "d: [競馬データ]", "e:", "z:"}));
    EXPECT_EQ(host.drives.drive(), "d: [競馬データ]");
    host.drives.set_drive("Z:\\");
    EXPECT_EQ(host.drives.drive(), "z:");
}

} // namespace
