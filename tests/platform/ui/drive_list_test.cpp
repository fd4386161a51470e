#include "list_host.h"

#include "platform/error.h"

#include <gtest/gtest.h>

namespace {

using platform::ErrorNumber;
using test_support::DriveKind;
using test_support::ListHost;

struct DriveListTest : ::testing::Test {
    test_support::TempSystem system;
    platform::ui::HeadlessToolkit toolkit;

    void SetUp() override {
        if (!system.can_make_drives())
            GTEST_SKIP() << "drives are made only on a Wine prefix";
        system.add_floppy_labelled_and_empty_drives();
    }

    // The entries of the drives this test knows: c: and its own.
    std::vector<std::string> entries(const ListHost& host) const {
        return test_support::own_drive_entries(system, host.drives.items());
    }
    // c: with the label the system gives it.
    std::string c_entry() const {
        const std::string label = system.host().drive('c').value().label;
        return label.empty() ? "c:" : "c: [" + label + "]";
    }
};

TEST_F(DriveListTest, EntriesAreLowerCaseLettersWithLabelsOfFixedDrivesAndStartOnTheCurrentDrive) {
    ListHost host(toolkit, system.host());
    EXPECT_EQ(entries(host), (std::vector<std::string>{"a:", c_entry(), "d: [競馬データ]", "e:"}));
    EXPECT_EQ(host.drives.drive(), c_entry());
    EXPECT_EQ(host.drives.list_index(), 1);
}

TEST_F(DriveListTest, SettingTheDriveTakesTheFirstLetterInEitherCaseAndFiresChangeOnlyOnAChange) {
    struct Case {
        const char* text;
        std::string drive;
        int changes;
    };
    const Case cases[] = {
        {"D:\\DL\\HYO", "d: [競馬データ]", 1},
        {"d", "d: [競馬データ]", 1}, // the drive it already has
        {"C:", c_entry(), 2},
        {"c:\\", c_entry(), 2},
        {"e", "e:", 3}, // no disk: the list itself does not look
        {"A:\\", "a:", 4},
    };
    ListHost host(toolkit, system.host());
    for (const Case& c : cases) {
        host.drives.set_drive(c.text);
        EXPECT_EQ(host.drives.drive(), c.drive) << c.text;
        EXPECT_EQ(host.drive_changes, c.changes) << c.text;
    }
}

TEST_F(DriveListTest, ALetterThatIsNoDriveRaisesDeviceUnavailableAndChangesNothing) {
    ListHost host(toolkit, system.host());
    for (const char* text : {"Q:\\DL", "q", "", "\\\\server\\share", "1:"}) {
        try {
            host.drives.set_drive(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.number(), ErrorNumber::DeviceUnavailable) << text;
        }
        EXPECT_EQ(host.drives.drive(), c_entry()) << text;
    }
    EXPECT_EQ(host.drive_changes, 0);
}

TEST_F(DriveListTest, AUserPickFiresChangeButNotOnTheSameEntryOrWhenDisabled) {
    ListHost host(toolkit, system.host());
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
    ListHost host(toolkit, system.host());
    host.drives.set_drive("d");
    system.add_drive('y', DriveKind::Fixed);
    system.remove_drive('a');
    host.drives.refresh();
    EXPECT_EQ(entries(host), (std::vector<std::string>{c_entry(), "d: [競馬データ]", "e:", "y:"}));
    EXPECT_EQ(host.drives.drive(), "d: [競馬データ]");
    host.drives.set_drive("Y:\\");
    EXPECT_EQ(host.drives.drive(), "y:");
}

} // namespace
