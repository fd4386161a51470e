/*
 * Puts something other than a plain profile at RACEFEED.INI in a fresh temporary prefix and checks
 * what ProfileStore makes of it. The store calls that could hang run through forked_child::run,
 * whose result is compared with 0, so a check made in the child reports through its return code.
 * The parent then looks at the folder itself for stray files and changed links. Special files and
 * link loops must read empty and refuse writes, while links to an ordinary or missing file must
 * work through to their target.
 */
#include "forked_child.h"
#include "platform/profile_store/profile_file.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

// Files in the profile's place that are not profiles. Each case runs in a child process with a
// time and a memory limit, so that a read that blocks or grows without end fails the case.
namespace {

namespace fs = std::filesystem;
using test_support::TempPrefix;

constexpr forked_child::Limits limits{.seconds = 10, .memory_bytes = 512ull << 20};

// 0 when a get reads "" and a write is refused, leaving `file` as it was.
int reads_empty_and_refuses_writes(const fs::path& windows_directory, const fs::path& file) {
    // The codes tell the failed step apart: 10 for a get that found text, 11 for a write that was
    // accepted, 12 for an entry that changed.
    platform::ProfileStore store(windows_directory);
    if (!store.get("RACEFEED.INI", "SAVE", "AUTO").empty())
        return 10;
    // lstat describes the entry itself, so a link to /dev/zero is compared as a link, and a link
    // loop can still be examined.
    struct stat before {};
    ::lstat(file.c_str(), &before);
    if (store.write("RACEFEED.INI", "SAVE", "AUTO", "NO"))
        return 11;
    struct stat after {};
    ::lstat(file.c_str(), &after);
    // A new file renamed over the entry would show another inode, and st_mode also holds the file
    // type, so a link turned into a regular file is noticed.
    return before.st_ino == after.st_ino && before.st_mode == after.st_mode ? 0 : 12;
}

TEST(ProfileHostileFiles, OnlyRegularFilesAreReadOrReplaced) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        {"link to /dev/urandom", [](const fs::path& file) { fs::create_symlink("/dev/urandom", file); }},
        {"socket",
         [](const fs::path& file) {
             const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The comparison is strict to leave room for the ending zero, which the zeroed
             // address supplies: with the 108 bytes Linux has here, a path of 107 fits and one of
             // 108 fails.
             ASSERT_LT(file.native().size(), sizeof address.sun_path);
             file.native().copy(address.sun_path, sizeof address.sun_path - 1);
             // Binding is what creates the socket's entry in the folder, and closing the
             // descriptor does not remove it.
             ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(socket);
         }},
        {"folder", [](const fs::path& file) { fs::create_directory(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prefix for each case keeps the count below at the one entry that make created.
        TempPrefix prefix;
        const fs::path file = prefix.windows_directory() / "RACEFEED.INI";
        c.make(file);
        EXPECT_EQ(
            forked_child::run(
                [&] { return reads_empty_and_refuses_writes(prefix.windows_directory(), file); }, limits),
            0)
            << "-1: the call hung or ran out of memory";
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(prefix.windows_directory()))
            ++entries;
        EXPECT_EQ(entries, 1) << "a write left a file behind";
    }
}

// As on Windows and under Wine, a link is followed: the file it names is read and replaced in
// its own folder, the link stays a link, and a link to a missing file creates that file.
TEST(ProfileHostileFiles, LinksAreFollowedToTheFileTheyName) {
    struct Case {
        const char* name;
        fs::path link_target; // relative to the Windows directory unless absolute
        bool target_exists;
    };
    const Case cases[] = {
        {"relative link into another folder", "../profiles/real.ini", true},
        {"dangling relative link", "../profiles/real.ini", false},
        {"link to a link", "second-link.ini", true},
        {"dangling link to a link", "second-link.ini", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempPrefix prefix;
        const fs::path windows = prefix.windows_directory();
        const fs::path profiles = prefix.drive_c() / "profiles";
        fs::create_directory(profiles);
        const fs::path real = profiles / "real.ini";
        // This makes a chain of two links, RACEFEED.INI to second-link.ini to real.ini. A relative
        // target is resolved from the folder holding the link, hence the leading "..".
        if (c.link_target == "second-link.ini")
            fs::create_symlink("../profiles/real.ini", windows / "second-link.ini");
        if (c.target_exists)
            test_support::write_file(real, "; kept\r\n[SAVE]\r\nAUTO=NO\r\n");
        fs::create_symlink(c.link_target, windows / "RACEFEED.INI");

        platform::ProfileStore store(windows);
        const int code = forked_child::run(
            [&] { return store.write("RACEFEED.INI", "SAVE", "AUTO", "YES") ? 0 : 1; }, limits);
        EXPECT_EQ(code, 0);
        // A rename onto the link's own path, not its target's, would leave a regular file here.
        EXPECT_TRUE(fs::is_symlink(windows / "RACEFEED.INI"));
        ASSERT_TRUE(fs::is_regular_file(real));
        // With an existing target only NO becomes YES, and the comment line and CR LF ends stay.
        // With a missing one the file holds just the new section and key.
        EXPECT_EQ(test_support::read_file(real),
                  c.target_exists ? "; kept\r\n[SAVE]\r\nAUTO=YES\r\n" : "[SAVE]\r\nAUTO=YES\r\n");
        // The write happened in the child, so this store object has to find YES in the file.
        EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "YES");
        int in_profiles = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(profiles))
            ++in_profiles;
        EXPECT_EQ(in_profiles, 1) << "a temporary file was left beside the file";
    }
}

TEST(ProfileHostileFiles, LinkLoopReadsEmptyAndRefusesWrites) {
    TempPrefix prefix;
    const fs::path windows = prefix.windows_directory();
    // A link can be made before its target exists, so the loop is closed by the second call.
    fs::create_symlink("loop-b.ini", windows / "RACEFEED.INI");
    fs::create_symlink("RACEFEED.INI", windows / "loop-b.ini");
    EXPECT_EQ(forked_child::run(
                  [&] { return reads_empty_and_refuses_writes(windows, windows / "RACEFEED.INI"); }, limits),
              0);
}

} // namespace
