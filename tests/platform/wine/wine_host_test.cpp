#include "platform/windows_path.h"
#include "platform/wine/wine_host.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::wine::WineHost;
using test_support::TempPrefix;

// "Z:" followed by a host path written the Windows way.
std::string on_drive_z(const fs::path& host) {
    std::string text = "Z:" + host.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

class WineHostTest : public ::testing::Test {
protected:
    void make_folders(const std::vector<std::string>& below_drive_c) const {
        for (const std::string& folder : below_drive_c)
            fs::create_directories(prefix.drive_c() / folder);
    }

    TempPrefix prefix;
    WineHost wine{prefix.path()};
};

// The drives are the one-letter links of dosdevices (the host suite holds their order, kinds,
// readiness and labels), each where its link points.
TEST_F(WineHostTest, DrivesAreTheLetterLinksOfDosdevicesAndNothingElse) {
    fs::create_directories(prefix.path() / "floppy");
    prefix.add_drive('z', "/");
    prefix.add_drive('a', "../floppy");
    // Not drives: the raw device beside c:, a port, a longer name, a plain file.
    const fs::path dosdevices = prefix.path() / "dosdevices";
    fs::create_symlink("/dev/null", dosdevices / "c::");
    fs::create_symlink("/dev/null", dosdevices / "com1");
    fs::create_symlink("../drive_c", dosdevices / "ab:");
    test_support::write_file(dosdevices / "f:", "");

    std::string letters;
    for (const platform::Drive& drive : wine.drives())
        letters += drive.letter;
    EXPECT_EQ(letters, "acz");
    EXPECT_EQ(wine.drive_root('c'), prefix.drive_c());
    EXPECT_EQ(wine.drive_root('a'), prefix.path() / "floppy");
    EXPECT_EQ(wine.drive_root('z'), fs::path("/"));
    EXPECT_EQ(wine.drive_root('f'), std::nullopt);
}

TEST_F(WineHostTest, ToHostMatchesComponentsOnDiskIgnoringAsciiCase) {
    make_folders({"dl/Hyo", "競馬/表", "ソ", "Data", "DATA", "Program Files/HTERM"});
    struct Case {
        const char* windows;
        const char* below_drive_c;
    };
    const Case cases[] = {
        {R"(C:\DL\HYO)", "dl/Hyo"},
        {R"(c:/dl/hyo)", "dl/Hyo"},
        {R"(C:\\DL\\\\HYO)", "dl/Hyo"},
        {R"(C:\DL\HYO\)", "dl/Hyo"},
        {R"(C:)", ""},
        {R"(C:\)", ""},
        {R"(C:\DL\NEW\SUB)", "dl/NEW/SUB"},
        {R"(C:\NEW\dl)", "NEW/dl"},
        {R"(C:\競馬\表)", "競馬/表"},
        {R"(c:\ソ)", "ソ"},
        {R"(C:\Program Files\hterm)", "Program Files/HTERM"},
        {R"(C:\Data)", "Data"},
        {R"(C:\DATA)", "DATA"},
        {R"(C:\data)", "DATA"},
        {R"(C:\.\DL\.\HYO)", "dl/Hyo"},
        {R"(C:\DL\HYO\..\..\..\DL)", "dl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        const std::string below = c.below_drive_c;
        EXPECT_EQ(wine.to_host(c.windows), below.empty() ? prefix.drive_c() : prefix.drive_c() / below);
    }
}

TEST_F(WineHostTest, ToHostRefusesMissingLettersAndOtherPaths) {
    prefix.add_drive('e', "../no-disk");
    EXPECT_EQ(wine.to_host(R"(E:\DL)"), prefix.path() / "no-disk" / "DL");
    for (const char* text :
         {R"(X:\DL)", R"(\HIDETERM.EXE)", "HIDETERM.EXE", "", R"(\\server\share)", R"(1:\)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(wine.to_host(text), std::nullopt);
    }
}

TEST_F(WineHostTest, ToWindowsGivesBackTheDiskSpelling) {
    make_folders({"dl/Hyo", "競馬/表"});
    for (const char* windows : {R"(C:\dl\Hyo)", R"(C:\競馬\表)", R"(C:\)", R"(C:\dl\Hyo\NEW)"}) {
        SCOPED_TRACE(windows);
        const std::optional<fs::path> host = wine.to_host(windows);
        ASSERT_TRUE(host);
        EXPECT_EQ(wine.to_windows(*host), windows);
    }
    EXPECT_EQ(wine.to_windows(*wine.to_host(R"(c:/DL//hyo)")), R"(C:\dl\Hyo)");
}

TEST_F(WineHostTest, ToWindowsTakesTheDrivesWhoseRootIsDeepest) {
    make_folders({"dl/Hyo"});
    fs::create_directories(prefix.path() / "outside");
    fs::create_directories(prefix.path() / "elsewhere" / "x");
    prefix.add_drive('z', "/");
    prefix.add_drive('d', "../drive_c/dl");
    // As Wine links a user's folders out of drive_c.
    fs::create_symlink(prefix.path() / "elsewhere", prefix.drive_c() / "Desktop");

    EXPECT_EQ(wine.to_windows(prefix.drive_c()), R"(C:\)");
    EXPECT_EQ(wine.to_windows(prefix.drive_c() / "dl"), R"(D:\)");
    EXPECT_EQ(wine.to_windows(prefix.drive_c() / "dl" / "Hyo"), R"(D:\Hyo)");
    EXPECT_EQ(wine.to_windows(prefix.drive_c() / "Desktop" / "x"), R"(C:\Desktop\x)");
    EXPECT_EQ(wine.to_windows(prefix.path() / "dosdevices" / "c:" / "nowhere"), R"(C:\nowhere)");
    EXPECT_EQ(wine.to_windows(prefix.drive_c() / "nowhere" / ".." / "Desktop"), R"(C:\Desktop)");
    EXPECT_EQ(wine.to_windows(prefix.path() / "outside"), on_drive_z(prefix.path() / "outside"));
    EXPECT_EQ(wine.to_windows("/"), R"(Z:\)");
}

TEST_F(WineHostTest, ToWindowsFindsNothingOutsideTheDrives) {
    fs::create_directories(prefix.path() / "outside");
    EXPECT_EQ(wine.to_windows(prefix.path() / "outside"), std::nullopt);
    EXPECT_EQ(wine.to_windows("/"), std::nullopt);
}

TEST_F(WineHostTest, WindowsDirectoryIsFoundIgnoringCase) {
    EXPECT_EQ(wine.windows_directory(), prefix.windows_directory());
    fs::rename(prefix.windows_directory(), prefix.drive_c() / "WINDOWS");
    EXPECT_EQ(wine.windows_directory(), prefix.drive_c() / "WINDOWS");
    fs::remove(prefix.drive_c() / "WINDOWS");
    EXPECT_EQ(wine.windows_directory(), prefix.windows_directory());
}

TEST(NormalisedWindowsPathTest, GivesThePlainForm) {
    struct Case {
        const char* text;
        std::optional<std::string> normal;
    };
    const Case cases[] = {
        {R"(c:/dl//Hyo/)", R"(C:\dl\Hyo)"}, {"C:", R"(C:\)"},
        {R"(C:\a\..\..\b)", R"(C:\b)"},     {R"(C:\HTERM\\HIDETERM.EXE)", R"(C:\HTERM\HIDETERM.EXE)"},
        {R"(\HIDETERM.EXE)", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::normalised_windows_path(c.text), c.normal);
    }
}

} // namespace
