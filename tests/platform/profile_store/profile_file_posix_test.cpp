#include "platform/profile_store/profile_file.h"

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

// The store over POSIX files: permissions, links, root, and a write cut short by the system.
namespace {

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

class PosixProfileStoreTest : public ::testing::Test {
protected:
    fs::path windows_file(const std::string& name) const { return prefix.windows_directory() / name; }

    TempPrefix prefix;
    platform::ProfileStore store{prefix.windows_directory()};
};

TEST_F(PosixProfileStoreTest, ReplacesTheFileKeepingItsPermissions) {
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

TEST_F(PosixProfileStoreTest, WritesThroughALinkToItsFile) {
    const fs::path real = prefix.drive_c() / "real.ini";
    test_support::write_file(real, "[s]\r\nk=1\r\n");
    fs::create_symlink(real, windows_file("RACEFEED.INI"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "s", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(windows_file("RACEFEED.INI")));
    EXPECT_EQ(test_support::read_file(real), "[s]\r\nk=2\r\n");
}

// The permission checks look at the mode bits as well, so this holds when the tests run as root.
TEST_F(PosixProfileStoreTest, ReadOnlyFolderTakesNoWriteAndKeepsTheOldFile) {
    const std::string old_bytes = "[SAVE]\r\nAUTO=NO\r\n";
    prefix.write_windows_file("RACEFEED.INI", old_bytes);
    const auto rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(prefix.windows_directory(), rx);
    for (const char* name : {"RACEFEED.INI", "NEW.INI"}) {
        const platform::FileResult written = store.write(name, "SAVE", "AUTO", "YES");
        EXPECT_FALSE(written) << name;
        EXPECT_EQ(written.number(), platform::ErrorNumber::AccessDenied) << name;
        EXPECT_EQ(written.where(), prefix.windows_directory()) << name;
    }
    fs::permissions(prefix.windows_directory(), fs::perms::owner_all);
    EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"), old_bytes);
    EXPECT_EQ(folder_entries(prefix.windows_directory()), std::vector<std::string>{"RACEFEED.INI"});
}

TEST_F(PosixProfileStoreTest, UnreadableFileReadsEmptyAndIsNotReplaced) {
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
TEST_F(PosixProfileStoreTest, WriteCutShortLeavesTheOldFile) {
    const std::string old_bytes = "[DOWNLOAD]\r\nPATH=C:\\DL\r\n";
    prefix.write_windows_file("RACEFEED.INI", old_bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const platform::FileResult written =
            store.write("RACEFEED.INI", "DOWNLOAD", "DEN_PATH", std::string(8000, 'x'));
        ::_exit(written ? 0 : written.number() == platform::ErrorNumber::FileTooLarge ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write must report failure, as the system's size bound";
    EXPECT_EQ(prefix.read_windows_file("RACEFEED.INI"), old_bytes);
    EXPECT_EQ(folder_entries(prefix.windows_directory()), std::vector<std::string>{"RACEFEED.INI"});
}

} // namespace
