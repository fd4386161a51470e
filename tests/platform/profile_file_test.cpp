/*
 * Checks profile reads and writes against what is really left on disk. Each test gets its own
 * temporary Windows folder, plants a file there or lets the store create one, calls the store,
 * then compares the returned value and often the file's bytes, time, identity or folder listing.
 * Looking past the store shows what its own answers would hide, such as a changed line end, a
 * needless rewrite or a stray temporary file. A refused write returns false, and a value that
 * can't be found reads as an empty string.
 */
#include "platform/profile_file.h"

#include "support/temp_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;

// The system is declared before the store because members are initialised in that order and the
// store's initialiser asks it for the folder.
class ProfileStoreTest : public ::testing::Test {
protected:
    fs::path windows_file(const std::string& name) const { return system.windows_directory() / name; }

    test_support::TempSystem system;
    platform::ProfileStore store{system.windows_directory()};
};

TEST_F(ProfileStoreTest, WritesCodePage932AndReadsItBack) {
    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "札幌", "10000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "DOWNLOAD", "DEN_PATH", "C:\\競馬\\表"));
    // Callers pass UTF-8 and the file holds code page 932. The second byte of 表 is 5C, the same as
    // a backslash, so the header ends in 5C right before its bracket and the path holds that byte
    // both as a separator and as half a character.
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"),
              "[\x8F\x6F\x94\x6E\x95\x5C]\r\n\x8E\x44\x96\x79=10000-00-0000\r\n"
              "[DOWNLOAD]\r\nDEN_PATH=C:\\\x8B\xA3\x94\x6E\\\x95\x5C\r\n");
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "札幌"), "10000-00-0000");
    EXPECT_EQ(store.get("RACEFEED.INI", "download", "den_path"), "C:\\競馬\\表");
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "函館"), "");
    EXPECT_EQ(store.get("Hideterm.INI", "HideTerm", "ExeDir"), "");
}

TEST_F(ProfileStoreTest, CutsTheResultWithoutSplittingACharacter) {
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "競";
    ASSERT_TRUE(store.write("RACEFEED.INI", "s", "k", forty));
    // The result holds at most 79 bytes of code page 932. Forty of these characters take 80, so
    // the last one is dropped whole rather than halved: 39 remain, 78 bytes in the code page and
    // 117 in the UTF-8 returned.
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), forty.substr(0, 39 * std::string("競").size()));
    ASSERT_TRUE(store.write("RACEFEED.INI", "s", "k", std::string(100, 'x')));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), std::string(79, 'x'));
}

TEST_F(ProfileStoreTest, FileNamesIgnoreAsciiCase) {
    system.write_windows_file("hideterm.ini", "[HideTerm]\r\nExeDir=C:\\HIDETERM\r\n");
    EXPECT_EQ(store.get("Hideterm.INI", "HideTerm", "ExeDir"), "C:\\HIDETERM");
    EXPECT_EQ(store.host_path("Hideterm.INI"), windows_file("hideterm.ini"));

    // A third spelling still finds the existing file, so the key is added there and no second file
    // appears.
    EXPECT_TRUE(store.write("HIDETERM.INI", "HideTerm", "DOWNLOADPATH", "C:\\DL"));
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"hideterm.ini"});
    EXPECT_EQ(store.get("hideterm.ini", "HideTerm", "DOWNLOADPATH"), "C:\\DL");

    // The exact spelling wins over another spelling; a new file gets the spelling asked for.
    system.write_windows_file("HIDETERM.INI", "[HideTerm]\r\nExeDir=C:\\OTHER\r\n");
    EXPECT_EQ(store.get("HIDETERM.INI", "HideTerm", "ExeDir"), "C:\\OTHER");
    EXPECT_TRUE(store.write("Racefeed.Ini", "SAVE", "AUTO", "NO"));
    EXPECT_TRUE(system.windows_file_exists("Racefeed.Ini"));
}

TEST_F(ProfileStoreTest, ReadsTheFileAfreshEveryTime) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    const auto written = fs::last_write_time(file);
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "NO");
    // Another program changes the file without changing its size or time.
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=OK\r\n");
    // NO and OK have the same length, so with the old time put back neither size nor time betrays
    // the change. A store that trusted those two to reuse an earlier read would still answer NO.
    fs::last_write_time(file, written);
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "OK");
}

TEST_F(ProfileStoreTest, UnchangedWriteLeavesTheFileUntouched) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    const auto long_ago = fs::last_write_time(file) - std::chrono::hours(24);
    fs::last_write_time(file, long_ago);
    const auto identity = test_support::file_identity(file);

    // The names differ from the file's only in case and the value is equal, so there is nothing to
    // write. The identity check would also catch a replacement that carried the old time over.
    EXPECT_TRUE(store.write("RACEFEED.INI", "save", "auto", "NO"));
    EXPECT_EQ(fs::last_write_time(file), long_ago);
    EXPECT_EQ(test_support::file_identity(file), identity);
}

// A file nobody may write has no write permission on Linux and the read-only attribute on
// Windows; the check looks at both, so it holds when the tests run as root.
TEST_F(ProfileStoreTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old_bytes = "[SAVE]\r\nAUTO=NO\r\n";
    struct Case {
        const char* name;
        fs::perms file_mode;
        std::string value;
        // True when the value itself is refused, whatever the file: its line break would end the
        // value early and turn the rest into a [SAVE] header. Read-only mode guards just the file
        // that has it.
        bool new_file_fails_too;
    };
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const Case cases[] = {
        {"read-only file", r, "YES", false},
        {"value with a line break", rw, "YES\r\n[SAVE]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.write_windows_file("RACEFEED.INI", old_bytes);
        fs::permissions(windows_file("RACEFEED.INI"), c.file_mode);
        EXPECT_FALSE(store.write("RACEFEED.INI", "SAVE", "AUTO", c.value));
        if (c.new_file_fails_too) {
            EXPECT_FALSE(store.write("NEW.INI", "SAVE", "AUTO", c.value));
        }
        fs::permissions(windows_file("RACEFEED.INI"), rw);
        EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), old_bytes);
        // Rules out both a leftover temporary file and a NEW.INI created by the refused write.
        EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
    }
}

TEST_F(ProfileStoreTest, MissingFolderFailsAndReadsEmpty) {
    const fs::path missing = system.windows_directory().parent_path() / "missing";
    // Two folder levels are missing, and the write must fail without creating either.
    platform::ProfileStore nowhere(missing / "windows");
    EXPECT_FALSE(nowhere.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    EXPECT_EQ(nowhere.get("RACEFEED.INI", "SAVE", "AUTO"), "");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ProfileStoreTest, FilesThatAreNoProfileAreNeitherReadNorReplaced) {
    // A folder in the file's place, a name with a folder.
    fs::create_directory(windows_file("RACEFEED.INI"));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), "");
    EXPECT_FALSE(store.write("RACEFEED.INI", "s", "k", "v"));
    EXPECT_TRUE(fs::is_directory(windows_file("RACEFEED.INI")));

    // Joined to the Windows folder, this name would lead out to its parent.
    EXPECT_FALSE(store.write("../OUTSIDE.INI", "s", "k", "v"));
    EXPECT_FALSE(fs::exists(system.windows_directory().parent_path() / "OUTSIDE.INI"));
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

// Puts the low byte of each unit first, so A becomes 41 00. A character past U+FFFF is already two
// units in the text and comes out as four bytes.
std::string utf16le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A profile a Windows editor saved as "Unicode": UTF-16LE after the mark FF FE. It is read and
// written in UTF-16LE by the same rules as a code page 932 one, every other byte kept; names
// and values pass through code page 932 as they do through the narrow profile functions.
TEST_F(ProfileStoreTest, ReadsAndWritesUtf16Files) {
    system.write_windows_file("RACEFEED.INI",
                              utf16le(u"; メモ 𝄞\r\n[DOWNLOAD]\r\nPATH=C:\\競馬\r\nCAFE=café\r\n\r\n"
                                      u"[出馬表]\n 札幌 = \"10000-00-0000\"\n"));
    EXPECT_EQ(store.get("RACEFEED.INI", "download", "path"), "C:\\競馬");
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "札幌"), "10000-00-0000");
    // Code page 932 has no é, so the reader gets a question mark, while the file keeps its é
    // through the writes below.
    EXPECT_EQ(store.get("RACEFEED.INI", "DOWNLOAD", "CAFE"), "caf?");

    // The changed line is written anew without its blanks and quotes but keeps its bare line feed.
    // The added key and section end in CR LF, even beside lines that don't.
    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "札幌", "00000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "函館", "10000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "DOWNLOAD", "PATH", "C:\\競馬"));
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"),
              utf16le(u"; メモ 𝄞\r\n[DOWNLOAD]\r\nPATH=C:\\競馬\r\nCAFE=café\r\n\r\n"
                      u"[出馬表]\n札幌=00000-00-0000\n函館=10000-00-0000\r\n[SAVE]\r\nAUTO=NO\r\n"));

    // The result is cut as the code page 932 text it is returned as: 79 bytes, whole characters.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "競";
    EXPECT_TRUE(store.write("RACEFEED.INI", "s", "k", forty));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), forty.substr(0, 39 * std::string("競").size()));
}

} // namespace
