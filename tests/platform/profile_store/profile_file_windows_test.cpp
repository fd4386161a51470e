#include "platform/profile_store/profile_file.h"

#include "support/temp_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cwchar>

// The store over Windows files: attributes, a file another program holds, names no Windows
// file has.
namespace {

namespace fs = std::filesystem;

class WindowsProfileStoreTest : public ::testing::Test {
protected:
    fs::path windows_file(const std::string& name) const { return system.windows_directory() / name; }
    DWORD attributes_of(const std::string& name) const {
        return ::GetFileAttributesW(windows_file(name).c_str());
    }

    // The file's owner, group and access list as one comparable text; `make` makes the file first.
    static std::string security_of(const fs::path& file, bool make = false) {
        if (make)
            test_support::write_file(file, "");
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT,
                                    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                        DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
            return "unreadable";
        LPWSTR text = nullptr;
        std::string result = "none";
        if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
                descriptor, SDDL_REVISION_1,
                OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
                nullptr)) {
            result.assign(text, text + std::wcslen(text));
            ::LocalFree(text);
        }
        ::LocalFree(descriptor);
        if (make)
            fs::remove(file);
        return result;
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
    EXPECT_EQ(attributes_of("RACEFEED.INI") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

TEST_F(WindowsProfileStoreTest, AReadOnlyFileIsRefusedAndLeftAsItIs) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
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

// Another program holds the file open and lets nobody delete or rename it: the terminal reading
// it through kernel32, say. Where it shares writing, the value is written in place (kernel32
// could write it too); where it does not, the write is refused and says so.
TEST_F(WindowsProfileStoreTest, AFileAnotherProgramHoldsIsWrittenInPlaceWhereItSharesWriting) {
    struct Case {
        const char* name;
        DWORD sharing;
        bool written;
    };
    const Case cases[] = {
        {"reading and writing shared", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"reading shared", FILE_SHARE_READ, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
        const auto identity = test_support::file_identity(windows_file("RACEFEED.INI"));
        const HANDLE held = ::CreateFileW(windows_file("RACEFEED.INI").c_str(), GENERIC_READ, c.sharing,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const platform::FileResult written = store.write("RACEFEED.INI", "SAVE", "AUTO", "YES");
        EXPECT_EQ(static_cast<bool>(written), c.written);
        if (!c.written) {
            EXPECT_EQ(written.number(), platform::ErrorNumber::SharingViolation);
        }
        EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
        ::CloseHandle(held);
        EXPECT_EQ(system.read_windows_file("RACEFEED.INI"),
                  c.written ? "[SAVE]\r\nAUTO=YES\r\n" : "[SAVE]\r\nAUTO=NO\r\n");
        EXPECT_EQ(test_support::file_identity(windows_file("RACEFEED.INI")), identity);
    }
}

// The owner, group and access list of the new file are the old one's, so that whoever could
// use the file still can, whoever wrote it last.
TEST_F(WindowsProfileStoreTest, ReplacingTheFileKeepsItsSecurity) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    // Everyone may read and write it: a protected list of one entry.
    PSID everyone = nullptr;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    ASSERT_TRUE(::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;
    access.grfAccessMode = SET_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL list = nullptr;
    ASSERT_EQ(::SetEntriesInAclW(1, &access, nullptr, &list), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<LPWSTR>(file.c_str()), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, list, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(list);
    ::FreeSid(everyone);
    const std::string before = security_of(file);
    const std::string fresh = security_of(windows_file("OTHER.INI"), true);
    if (before == fresh)
        GTEST_SKIP() << "the file system keeps no access list of a file's own";
    const auto identity = test_support::file_identity(file);

    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "YES"));
    EXPECT_NE(test_support::file_identity(file), identity)
        << "replaced by a new file, not rewritten in place";
    EXPECT_EQ(security_of(file), before);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=YES\r\n");
}

// ':' would name a stream of another file, '*' and '?' a pattern.
TEST_F(WindowsProfileStoreTest, NamesNoWindowsFileHasAreNeitherReadNorWritten) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    for (const char* name :
         {"RACEFEED.INI:stream", "RACEFEED.*", "RACEFEED.IN?", "C:RACEFEED.INI", "A|B.INI"}) {
        EXPECT_FALSE(store.write(name, "SAVE", "AUTO", "YES")) << name;
        EXPECT_EQ(store.get(name, "SAVE", "AUTO"), "") << name;
    }
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=NO\r\n");
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

} // namespace
