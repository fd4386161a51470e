#include "platform/profile_file.h"

#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;
using test_support::TempPrefix;

std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat status_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

class ProfileStoreTest : public ::testing::Test {
protected:
    fs::path windows_file(const std::string& name) const { return prefix.windows_directory() / name; }

    TempPrefix prefix;
    platform::ProfileStore store{prefix.windows_directory()};
};

TEST_F(ProfileStoreTest, WritesCodePage932AndReadsItBack) {
    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "札幌", "10000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "DOWNLOAD", "DEN_PATH", "C:\\競馬\\表"));
    EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"),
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
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), forty.substr(0, 39 * std::string("競").size()));
    ASSERT_TRUE(store.write("RACEFEED.INI", "s", "k", std::string(100, 'x')));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), std::string(79, 'x'));
}

TEST_F(ProfileStoreTest, FileNamesIgnoreAsciiCase) {
    prefix.write_windows_file("hideterm.ini", "[HideTerm]\r\nExeDir=C:\\HIDETERM\r\n");
    EXPECT_EQ(store.get("Hideterm.INI", "HideTerm", "ExeDir"), "C:\\HIDETERM");
    EXPECT_EQ(store.host_path("Hideterm.INI"), windows_file("hideterm.ini"));

    EXPECT_TRUE(store.write("HIDETERM.INI", "HideTerm", "DOWNLOADPATH", "C:\\DL"));
    EXPECT_EQ(folder_entries(prefix.windows_directory()), std::vector<std::string>{"hideterm.ini"});
    EXPECT_EQ(store.get("hideterm.ini", "HideTerm", "DOWNLOADPATH"), "C:\\DL");

    // The exact spelling wins over another spelling; a new file gets the spelling asked for.
    prefix.write_windows_file("HIDETERM.INI", "[HideTerm]\r\nExeDir=C:\\OTHER\r\n");
    EXPECT_EQ(store.get("HIDETERM.INI", "HideTerm", "ExeDir"), "C:\\OTHER");
    EXPECT_TRUE(store.write("Racefeed.Ini", "SAVE", "AUTO", "NO"));
    EXPECT_TRUE(prefix.windows_file_exists("Racefeed.Ini"));
}

TEST_F(ProfileStoreTest, ReadsTheFileAfreshEveryTime) {
    prefix.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    const auto written = fs::last_write_time(file);
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "NO");
    // Another program changes the file without changing its size or time.
    prefix.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=OK\r\n");
    fs::last_write_time(file, written);
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "OK");
}

TEST_F(ProfileStoreTest, UnchangedWriteLeavesTheFileUntouched) {
    prefix.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    const auto long_ago = fs::last_write_time(file) - std::chrono::hours(24);
    fs::last_write_time(file, long_ago);
    const ino_t inode = status_of(file).st_ino;

    EXPECT_TRUE(store.write("RACEFEED.INI", "save", "auto", "NO"));
    EXPECT_EQ(fs::last_write_time(file), long_ago);
    EXPECT_EQ(status_of(file).st_ino, inode);
}

TEST_F(ProfileStoreTest, ReplacesTheFileKeepingItsPermissions) {
    prefix.write_windows_file("RACEFEED.INI", "; mine\n[SAVE]\nAUTO=NO\n");
    const fs::path file = windows_file("RACEFEED.INI");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const ino_t inode = status_of(file).st_ino;

    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "YES"));
    EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"), "; mine\n[SAVE]\nAUTO=YES\n");
    const struct stat after = status_of(file);
    EXPECT_NE(after.st_ino, inode) << "replaced by a new file, not rewritten in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(folder_entries(prefix.windows_directory()), std::vector<std::string>{"RACEFEED.INI"});
}

TEST_F(ProfileStoreTest, WritesThroughALinkToItsFile) {
    const fs::path real = prefix.drive_c() / "real.ini";
    test_support::write_file(real, "[s]\r\nk=1\r\n");
    fs::create_symlink(real, windows_file("RACEFEED.INI"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "s", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(windows_file("RACEFEED.INI")));
    EXPECT_EQ(test_support::read_file(real), "[s]\r\nk=2\r\n");
}

// The permission checks look at the mode bits as well, so these hold when the tests run as root.
TEST_F(ProfileStoreTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old_bytes = "[SAVE]\r\nAUTO=NO\r\n";
    struct Case {
        const char* name;
        fs::perms file_mode;
        fs::perms folder_mode;
        std::string value;
        bool new_file_fails_too;
    };
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    const auto rwx = fs::perms::owner_all;
    const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto rx = r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"read-only file", r, rwx, "YES", false},
        {"read-only folder", rw, rx, "YES", true},
        {"value with a line break", rw, rwx, "YES\r\n[SAVE]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefix.write_windows_file("RACEFEED.INI", old_bytes);
        fs::permissions(windows_file("RACEFEED.INI"), c.file_mode);
        fs::permissions(prefix.windows_directory(), c.folder_mode);
        EXPECT_FALSE(store.write("RACEFEED.INI", "SAVE", "AUTO", c.value));
        if (c.new_file_fails_too) {
            EXPECT_FALSE(store.write("NEW.INI", "SAVE", "AUTO", c.value));
        }
        fs::permissions(prefix.windows_directory(), rwx);
        fs::permissions(windows_file("RACEFEED.INI"), rw);
        EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"), old_bytes);
        EXPECT_EQ(folder_entries(prefix.windows_directory()), std::vector<std::string>{"RACEFEED.INI"});
    }
}

TEST_F(ProfileStoreTest, MissingFolderFailsAndReadsEmpty) {
    platform::ProfileStore nowhere(prefix.path() / "missing" / "windows");
    EXPECT_FALSE(nowhere.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    EXPECT_EQ(nowhere.get("RACEFEED.INI", "SAVE", "AUTO"), "");
    EXPECT_FALSE(fs::exists(prefix.path() / "missing"));
}

TEST_F(ProfileStoreTest, NamesWithAFolderAreRefused) {
    EXPECT_FALSE(store.write("../OUTSIDE.INI", "s", "k", "v"));
    EXPECT_FALSE(fs::exists(prefix.drive_c() / "OUTSIDE.INI"));
    EXPECT_EQ(store.get("../RACEFEED.INI", "s", "k"), "");
    EXPECT_TRUE(folder_entries(prefix.windows_directory()).empty());
}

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
    prefix.write_windows_file("RACEFEED.INI",
                              utf16le(u"; メモ 𝄞\r\n[DOWNLOAD]\r\nPATH=C:\\競馬\r\nCAFE=café\r\n\r\n"
                                      u"[出馬表]\n 札幌 = \"10000-00-0000\"\n"));
    EXPECT_EQ(store.get("RACEFEED.INI", "download", "path"), "C:\\競馬");
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "札幌"), "10000-00-0000");
    EXPECT_EQ(store.get("RACEFEED.INI", "DOWNLOAD", "CAFE"), "caf?");

    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "札幌", "00000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "函館", "10000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "DOWNLOAD", "PATH", "C:\\競馬"));
    EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"),
              utf16le(u"; メモ 𝄞\r\n[DOWNLOAD]\r\nPATH=C:\\競馬\r\nCAFE=café\r\n\r\n"
                      u"[出馬表]\n札幌=00000-00-0000\n函館=10000-00-0000\r\n[SAVE]\r\nAUTO=NO\r\n"));

    // The result is cut as the code page 932 text it is returned as: 79 bytes, whole characters.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "競";
    EXPECT_TRUE(store.write("RACEFEED.INI", "s", "k", forty));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), forty.substr(0, 39 * std::string("競").size()));
}

TEST_F(ProfileStoreTest, UnreadableFileReadsEmptyAndIsNotReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    prefix.write_windows_file("RACEFEED.INI", "[s]\r\nk=v\r\n");
    fs::permissions(windows_file("RACEFEED.INI"), fs::perms::owner_write);
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), "");
    EXPECT_FALSE(store.write("RACEFEED.INI", "s", "j", "w"));
    fs::permissions(windows_file("RACEFEED.INI"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"), "[s]\r\nk=v\r\n");
}

// A full disk, cut short by a file size limit: the write of the temporary file fails part way.
TEST_F(ProfileStoreTest, WriteCutShortLeavesTheOldFile) {
    const std::string old_bytes = "[DOWNLOAD]\r\nPATH=C:\\DL\r\n";
    prefix.write_windows_file("RACEFEED.INI", old_bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = store.write("RACEFEED.INI", "DOWNLOAD", "DEN_PATH", std::string(8000, 'x'));
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write must report failure";
    EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"), old_bytes);
    EXPECT_EQ(folder_entries(prefix.windows_directory()), std::vector<std::string>{"RACEFEED.INI"});
}

} // namespace
