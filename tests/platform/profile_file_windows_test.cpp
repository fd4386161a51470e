/*
 * Checks how profile writes behave under rules that Windows itself sets for files. A write
 * replaces the file with a new one, so its attributes have to be carried over, and a read-only
 * mark or another program's open handle has to make it fail with the old bytes intact. The tests
 * set up each condition through the Windows API, call the store, then inspect the folder directly.
 */
#include "platform/profile_file.h"

#include "support/temp_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

// The store over Windows files: attributes, a file another program holds, names no Windows
// file has.
namespace {

namespace fs = std::filesystem;

class WindowsProfileStoreTest : public ::testing::Test {
protected:
    fs::path windows_file(const std::string& name) const { return system.windows_directory() / name; }
    // On failure Windows returns a value with every bit set, so the masked comparison with the
    // hidden bit alone also fails if the file is gone.
    DWORD attributes_of(const std::string& name) const {
        return ::GetFileAttributesW(windows_file(name).c_str());
    }

    test_support::TempSystem system;
    platform::ProfileStore store{system.windows_directory()};
};

TEST_F(WindowsProfileStoreTest, ReplacingTheFileKeepsItsAttributes) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    ASSERT_TRUE(::SetFileAttributesW(windows_file("RACEFEED.INI").c_str(),
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const auto identity = test_support::file_identity(windows_file("RACEFEED.INI"));

    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "YES"));
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=YES\r\n");
    EXPECT_NE(test_support::file_identity(windows_file("RACEFEED.INI")), identity)
        << "replaced by a new file, not rewritten in place";
    // Only these two bits are compared: hidden must survive the replacement and read-only must not
    // appear.
    EXPECT_EQ(attributes_of("RACEFEED.INI") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

TEST_F(WindowsProfileStoreTest, AReadOnlyFileIsRefusedAndLeftAsItIs) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    // Taken after the attribute is set, so the later comparison covers just the two store writes:
    // the refused one and the one that changes nothing.
    const auto written = fs::last_write_time(file);

    EXPECT_FALSE(store.write("RACEFEED.INI", "SAVE", "AUTO", "YES"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "NO"))
        << "an unchanged value asks nothing of the file";
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "NO");
    EXPECT_TRUE(attributes_of("RACEFEED.INI") & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(fs::last_write_time(file), written);
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=NO\r\n");
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

// Another program holds the file open and lets nobody delete or rename it.
TEST_F(WindowsProfileStoreTest, AFileThatCannotBeReplacedKeepsItsBytesAndNoTemporaryFileStays) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    // Sharing for reading and writing lets the store still read the old text. Sharing for deletion
    // is left out, which is what makes the replacement fail.
    const HANDLE held = ::CreateFileW(windows_file("RACEFEED.INI").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(store.write("RACEFEED.INI", "SAVE", "AUTO", "YES"));
    // Listed while the handle is still open, so the failed write must have removed its temporary
    // file by itself.
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
    ::CloseHandle(held);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=NO\r\n");
}

// ':' would name a stream of another file, '*' and '?' a pattern.
TEST_F(WindowsProfileStoreTest, NamesNoWindowsFileHasAreNeitherReadNorWritten) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    // The two patterns would match the existing file, and the C: prefix without a backslash means
    // a path relative to that drive's current folder. A vertical bar is not allowed in a Windows
    // file name.
    for (const char* name :
         {"RACEFEED.INI:stream", "RACEFEED.*", "RACEFEED.IN?", "C:RACEFEED.INI", "A|B.INI"}) {
        EXPECT_FALSE(store.write(name, "SAVE", "AUTO", "YES")) << name;
        EXPECT_EQ(store.get(name, "SAVE", "AUTO"), "") << name;
    }
    // The file these names could have reached still has its bytes, and no new file stands beside
    // it.
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=NO\r\n");
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

} // namespace
