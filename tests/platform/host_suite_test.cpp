#include "build_host.h"

#include "platform/error.h"
#include "platform/host.h"
#include "support/temp_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// What every host keeps of the Host contract (the drives, folders and current folders the
// windows see), written once as typed tests over the host and compiled into each build's host
// tests with that build's host: "build_host.h" is the build's own (tests/platform/wine for the
// Wine host, tests/platform/windows for the Windows one) and names it `BuildHost`. Each test has
// a temporary Windows system of its own (`system`, a test_support::TempSystem, which adds its
// drives and folders) and the host over it as its own class (`host`), whose set_current_folder
// no other layer calls. What only one host does is tested in its folder.
namespace host_tests {
namespace {

using platform::ErrorNumber;

template <class Host> class HostContract : public ::testing::Test {
protected:
    // a: a floppy drive with a disk, d: a fixed drive with a label, e: a drive with no disk.
    void SetUp() override {
        if (!system.can_make_drives())
            GTEST_SKIP() << "drives are made only on a Wine prefix";
        system.add_floppy_labelled_and_empty_drives();
    }

    std::optional<ErrorNumber> error_of_setting(const std::string& windows_path) {
        try {
            host.set_current_folder(windows_path);
        } catch (const platform::Error& error) {
            return error.number();
        }
        return std::nullopt;
    }

    test_support::TempSystem system;
    Host& host = dynamic_cast<Host&>(system.host());
};
TYPED_TEST_SUITE(HostContract, ::testing::Types<BuildHost>);

TYPED_TEST(HostContract, DrivesComeInLetterOrderWithTheirKindReadinessAndLabel) {
    const std::vector<char>& others = this->system.other_drives();
    std::vector<platform::Drive> drives;
    for (const platform::Drive& drive : this->host.drives())
        if (std::find(others.begin(), others.end(), drive.letter) == others.end())
            drives.push_back(drive);
    std::string letters;
    for (const platform::Drive& drive : drives)
        letters += drive.letter;
    ASSERT_EQ(letters, "acde");

    const platform::Drive &a = drives[0], &c = drives[1], &d = drives[2], &e = drives[3];
    EXPECT_TRUE(a.removable);
    EXPECT_TRUE(a.ready);
    EXPECT_TRUE(c.ready);
    EXPECT_FALSE(c.removable);
    EXPECT_TRUE(d.ready);
    EXPECT_FALSE(d.removable);
    EXPECT_EQ(d.label, "競馬データ");
    EXPECT_FALSE(e.ready);
    EXPECT_EQ(e.label, "");

    ASSERT_TRUE(this->host.drive('D'));
    EXPECT_EQ(this->host.drive('D')->letter, 'd');
    EXPECT_EQ(this->host.drive('D')->label, "競馬データ");
    ASSERT_TRUE(this->host.drive('e'));
    EXPECT_FALSE(this->host.drive('e')->ready);
    EXPECT_FALSE(this->host.drive('q'));
    EXPECT_FALSE(this->host.drive('1'));
}

TYPED_TEST(HostContract, ExistingFolderIsSpelledAsOnDisk) {
    this->system.make_folders({R"(C:\dl\Hyo)", R"(C:\競馬\表)", R"(D:\JRA)"});
    this->system.write_file(R"(C:\dl\file.txt)", "");
    struct Case {
        const char* asked;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {R"(C:\DL\HYO)", R"(C:\dl\Hyo)"},
        {R"(c:/dl/hyo/)", R"(C:\dl\Hyo)"},
        {R"(C:\\DL\\\\HYO)", R"(C:\dl\Hyo)"},
        {R"(C:\DL\.\HYO\..\HYO)", R"(C:\dl\Hyo)"},
        {R"(C:\競馬\表)", R"(C:\競馬\表)"},
        {R"(d:\jra)", R"(D:\JRA)"},
        {"C:", R"(C:\)"},
        {R"(C:\DL\NEW)", std::nullopt},
        {R"(C:\DL\file.txt)", std::nullopt},
        {R"(C:\DL\H*)", std::nullopt},
        {R"(E:\)", std::nullopt},
        {R"(Q:\DL)", std::nullopt},
        {"DL", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(this->host.existing_folder(c.asked), c.found) << c.asked;
}

TYPED_TEST(HostContract, SubfoldersLeaveOutFilesAndHiddenFolders) {
    this->system.make_folders({R"(C:\DL\HYO)", R"(C:\DL\beta)", R"(C:\DL\競馬表)", R"(C:\DL\.secret)"});
    this->system.hide(R"(C:\DL\.secret)");
    this->system.write_file(R"(C:\DL\file.txt)", "");
    std::vector<std::string> names = this->host.subfolders(R"(c:\dl\)");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"HYO", "beta", "競馬表"}));
    EXPECT_TRUE(this->host.subfolders(R"(C:\DL\HYO)").empty());
    EXPECT_TRUE(this->host.subfolders(R"(C:\NOWHERE)").empty());
}

TYPED_TEST(HostContract, CurrentFolderIsKeptPerDrive) {
    this->system.make_folders({R"(C:\DL)", R"(D:\sub\deep)"});
    EXPECT_EQ(this->host.current_folder('c'), R"(C:\)");
    EXPECT_EQ(this->host.current_folder('D'), R"(D:\)");
    EXPECT_EQ(this->host.current_drive(), 'c');

    this->host.set_current_folder(R"(d:\sub\\Deep\)");
    EXPECT_EQ(this->host.current_folder('d'), R"(D:\sub\Deep)");
    EXPECT_EQ(this->host.current_drive(), 'd');
    EXPECT_EQ(this->host.current_folder('c'), R"(C:\)");

    this->host.set_current_folder(R"(C:\DL)");
    EXPECT_EQ(this->host.current_folder('c'), R"(C:\DL)");
    EXPECT_EQ(this->host.current_folder('d'), R"(D:\sub\Deep)"); // kept while c: is current
    EXPECT_EQ(this->host.current_drive(), 'c');
}

TYPED_TEST(HostContract, SettingACurrentFolderThatCannotBeOpenedChangesNothing) {
    this->system.make_folders({R"(C:\DL)"});
    this->host.set_current_folder(R"(C:\DL)");
    struct Case {
        const char* path;
        ErrorNumber number;
    };
    const Case cases[] = {
        {R"(Q:\DL)", ErrorNumber::DeviceUnavailable},
        {R"(E:\)", ErrorNumber::DeviceUnavailable},
        {R"(C:\NOWHERE)", ErrorNumber::PathNotFound},
        {"DL", ErrorNumber::PathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(this->error_of_setting(c.path), c.number) << c.path;
        EXPECT_EQ(this->host.current_folder('c'), R"(C:\DL)") << c.path;
        EXPECT_EQ(this->host.current_folder('e'), R"(E:\)") << c.path;
        EXPECT_EQ(this->host.current_drive(), 'c') << c.path;
    }
}

} // namespace
} // namespace host_tests
