#include "platform/profile_store/profile_file.h"

#include "support/temp_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/windows_common/error_text.h"

#include <windows.h>
#endif

namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;

class ProfileStoreTest : public ::testing::Test {
protected:
    fs::path windows_file(const std::string& name) const { return system.windows_directory() / name; }

    test_support::TempSystem system;
    platform::ProfileStore store{system.windows_directory()};
};

TEST_F(ProfileStoreTest, WritesCodePage932AndReadsItBack) {
    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "札幌", "10000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "DOWNLOAD", "DEN_PATH", "C:\\競馬\\表"));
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
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), forty.substr(0, 39 * std::string("競").size()));
    ASSERT_TRUE(store.write("RACEFEED.INI", "s", "k", std::string(100, 'x')));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), std::string(79, 'x'));
}

TEST_F(ProfileStoreTest, FileNamesIgnoreAsciiCase) {
    system.write_windows_file("hideterm.ini", "[HideTerm]\r\nExeDir=C:\\HIDETERM\r\n");
    EXPECT_EQ(store.get("Hideterm.INI", "HideTerm", "ExeDir"), "C:\\HIDETERM");
    EXPECT_EQ(store.host_path("Hideterm.INI"), windows_file("hideterm.ini"));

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
    fs::last_write_time(file, written);
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "OK");
}

TEST_F(ProfileStoreTest, UnchangedWriteLeavesTheFileUntouched) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = windows_file("RACEFEED.INI");
    const auto long_ago = fs::last_write_time(file) - std::chrono::hours(24);
    fs::last_write_time(file, long_ago);
    const auto identity = test_support::file_identity(file);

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
        EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
    }
}

TEST_F(ProfileStoreTest, MissingFolderFailsAndReadsEmpty) {
    const fs::path missing = system.windows_directory().parent_path() / "missing";
    platform::ProfileStore nowhere(missing / "windows");
    EXPECT_FALSE(nowhere.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    EXPECT_EQ(nowhere.get("RACEFEED.INI", "SAVE", "AUTO"), "");
    EXPECT_FALSE(fs::exists(missing));
}

// What the program tells the user of a refused write comes from here: which failure it was, where,
// and the system's own words for it.
TEST_F(ProfileStoreTest, ARefusedWriteSaysWhyAndWhere) {
    using platform::ErrorNumber;
    const fs::path missing_folder = system.windows_directory() / "missing";
    platform::ProfileStore nowhere(missing_folder);
    const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    struct Case {
        const char* name;
        std::function<platform::FileResult()> write;
        ErrorNumber number;
        fs::path where;
    };
    const Case cases[] = {
        {"read-only file",
         [&] {
             system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
             fs::permissions(windows_file("RACEFEED.INI"), r);
             return store.write("RACEFEED.INI", "SAVE", "AUTO", "YES");
         },
         ErrorNumber::AccessDenied, windows_file("RACEFEED.INI")},
        {"a transaction on it",
         [&] {
             platform::ProfileTransaction transaction(store, "RACEFEED.INI");
             return transaction.run([&] { transaction.write("SAVE", "AUTO", "YES"); });
         },
         ErrorNumber::AccessDenied, windows_file("RACEFEED.INI")},
        {"value with a line break", [&] { return store.write("OTHER.INI", "SAVE", "AUTO", "YES\r\n[SAVE]"); },
         ErrorNumber::InvalidParameter, windows_file("OTHER.INI")},
        {"missing folder", [&] { return nowhere.write("RACEFEED.INI", "SAVE", "AUTO", "NO"); },
         ErrorNumber::PathNotFound, missing_folder},
        {"a transaction there",
         [&] {
             platform::ProfileTransaction transaction(nowhere, "RACEFEED.INI");
             return transaction.run([&] { transaction.write("SAVE", "AUTO", "NO"); });
         },
         ErrorNumber::PathNotFound, missing_folder},
        {"a folder in the file's place",
         [&] {
             fs::create_directory(windows_file("FOLDER.INI"));
             return store.write("FOLDER.INI", "SAVE", "AUTO", "NO");
         },
         ErrorNumber::AccessDenied, windows_file("FOLDER.INI")},
        {"a transaction's write on it",
         [&] {
             platform::ProfileTransaction transaction(store, "FOLDER.INI");
             platform::FileResult written;
             transaction.run([&] { written = transaction.write("SAVE", "AUTO", "NO"); });
             return written;
         },
         ErrorNumber::AccessDenied, windows_file("FOLDER.INI")},
        {"no bare file name", [&] { return store.write("..\\OUT.INI", "SAVE", "AUTO", "NO"); },
         ErrorNumber::InvalidName, system.windows_directory()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::FileResult result = c.write();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.number(), c.number);
        EXPECT_EQ(result.where(), c.where);
#ifdef _WIN32
        const DWORD code =
            c.number == ErrorNumber::PathNotFound ? ERROR_PATH_NOT_FOUND : static_cast<DWORD>(c.number);
        EXPECT_EQ(result.reason(), platform::windows_common::error_text(code));
#else
        EXPECT_NE(result.reason(), "");
#endif
    }
    fs::permissions(windows_file("RACEFEED.INI"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=NO\r\n");
}

TEST_F(ProfileStoreTest, FilesThatAreNoProfileAreNeitherReadNorReplaced) {
    // A folder in the file's place, a name with a folder.
    fs::create_directory(windows_file("RACEFEED.INI"));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), "");
    EXPECT_FALSE(store.write("RACEFEED.INI", "s", "k", "v"));
    EXPECT_TRUE(fs::is_directory(windows_file("RACEFEED.INI")));

    EXPECT_FALSE(store.write("../OUTSIDE.INI", "s", "k", "v"));
    EXPECT_FALSE(fs::exists(system.windows_directory().parent_path() / "OUTSIDE.INI"));
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

// A profile a Windows editor saved as "Unicode": UTF-16LE after the mark FF FE. It is read and
// written in UTF-16LE by the same rules as a code page 932 one, every other byte kept; names
// and values pass through code page 932 as they do through the narrow profile functions.
TEST_F(ProfileStoreTest, ReadsAndWritesUtf16Files) {
    system.write_windows_file(
        "RACEFEED.INI",
        test_support::utf16le_file(u"; メモ 𝄞\r\n[DOWNLOAD]\r\nPATH=C:\\競馬\r\nCAFE=café\r\n\r\n"
                                   u"[出馬表]\n 札幌 = \"10000-00-0000\"\n"));
    EXPECT_EQ(store.get("RACEFEED.INI", "download", "path"), "C:\\競馬");
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "札幌"), "10000-00-0000");
    EXPECT_EQ(store.get("RACEFEED.INI", "DOWNLOAD", "CAFE"), "caf?");

    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "札幌", "00000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "出馬表", "函館", "10000-00-0000"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "DOWNLOAD", "PATH", "C:\\競馬"));
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"),
              test_support::utf16le_file(
                  u"; メモ 𝄞\r\n[DOWNLOAD]\r\nPATH=C:\\競馬\r\nCAFE=café\r\n\r\n"
                  u"[出馬表]\n札幌=00000-00-0000\n函館=10000-00-0000\r\n[SAVE]\r\nAUTO=NO\r\n"));

    // The result is cut as the code page 932 text it is returned as: 79 bytes, whole characters.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "競";
    EXPECT_TRUE(store.write("RACEFEED.INI", "s", "k", forty));
    EXPECT_EQ(store.get("RACEFEED.INI", "s", "k"), forty.substr(0, 39 * std::string("競").size()));
}

} // namespace

// A transaction's writes, and the same writes made one at a time by the store on a copy.
struct Write {
    std::string section;
    std::string key;
    std::string value;
};

class ProfileTransactionTest : public ProfileStoreTest {
protected:
    // The file the store's single writes leave from `bytes`.
    std::string written_one_at_a_time(const std::string& bytes, const std::vector<Write>& writes) {
        system.write_windows_file("COPY.INI", bytes);
        for (const Write& write : writes)
            store.write("COPY.INI", write.section, write.key, write.value);
        std::string result = system.read_windows_file("COPY.INI");
        system.remove_windows_file("COPY.INI");
        return result;
    }
    void make_old(const std::string& name) const {
        fs::last_write_time(windows_file(name),
                            fs::last_write_time(windows_file(name)) - std::chrono::hours(24));
    }
};

TEST_F(ProfileTransactionTest, ReadsItsOwnWritesAndWritesTheFileOnceAtTheEnd) {
    const std::string before = "; notes\r\n[DOWNLOAD]\nPATH=C:\\DL\r\n\r\n[SAVE]\r\nAUTO=YES";
    system.write_windows_file("RACEFEED.INI", before);
    const std::vector<Write> writes = {
        {"DOWNLOAD", "DEN_PATH", "C:\\DL\\出馬表"},
        {"出馬表", "札幌", "10000-00-0000"},
        {"出馬表", "札幌", "00000-00-0000"},
        {"save", "auto", "NO"},
        {"SAVE", "AUTO", "NO"},
        {"SAVE", "AUTO", "a\r\nb"},
    };
    platform::ProfileTransaction transaction(store, "RACEFEED.INI");
    int runs = 0;
    EXPECT_TRUE(transaction.run([&] {
        ++runs;
        EXPECT_EQ(transaction.get("download", "path"), "C:\\DL");
        for (const Write& write : writes)
            EXPECT_EQ(static_cast<bool>(transaction.write(write.section, write.key, write.value)),
                      write.value != "a\r\nb");
        EXPECT_EQ(transaction.get("DOWNLOAD", "DEN_PATH"), "C:\\DL\\出馬表");
        EXPECT_EQ(transaction.get("出馬表", "札幌"), "00000-00-0000");
        EXPECT_EQ(transaction.get("SAVE", "AUTO"), "NO");
        // Nothing reaches the file before the end.
        EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), before);
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), written_one_at_a_time(before, writes));
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
    // Afterwards it reads what it wrote, and writes no more.
    EXPECT_EQ(transaction.get("SAVE", "AUTO"), "NO");
    EXPECT_FALSE(transaction.write("SAVE", "AUTO", "YES"));
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "NO");
}

TEST_F(ProfileTransactionTest, WritesThatChangeNothingLeaveTheFileAndMakeNone) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    make_old("RACEFEED.INI");
    const auto time = fs::last_write_time(windows_file("RACEFEED.INI"));
    const auto identity = test_support::file_identity(windows_file("RACEFEED.INI"));
    platform::ProfileTransaction transaction(store, "RACEFEED.INI");
    EXPECT_TRUE(transaction.run([&] {
        EXPECT_TRUE(transaction.write("SAVE", "AUTO", "YES"));
        EXPECT_TRUE(transaction.write("save", "auto", "NO"));
    }));
    EXPECT_EQ(fs::last_write_time(windows_file("RACEFEED.INI")), time);
    EXPECT_EQ(test_support::file_identity(windows_file("RACEFEED.INI")), identity);

    platform::ProfileTransaction reads_only(store, "NEW.INI");
    EXPECT_TRUE(reads_only.run([&] { EXPECT_EQ(reads_only.get("SAVE", "AUTO"), ""); }));
    EXPECT_FALSE(system.windows_file_exists("NEW.INI"));
    platform::ProfileTransaction new_file(store, "NEW.INI");
    EXPECT_TRUE(new_file.run([&] { new_file.write("SAVE", "AUTO", "NO"); }));
    EXPECT_EQ(system.read_windows_file("NEW.INI"), "[SAVE]\r\nAUTO=NO\r\n");
}

// As a single write is made again on what another writer wrote between its read and its
// replace, so are the steps of a transaction: on the new bytes, every read seeing them.
TEST_F(ProfileTransactionTest, RunsItsStepsAgainOnWhatAnotherWriterWroteMeanwhile) {
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    platform::ProfileStore other(system.windows_directory());
    platform::ProfileTransaction transaction(store, "RACEFEED.INI");
    std::vector<std::string> seen;
    EXPECT_TRUE(transaction.run([&] {
        seen.push_back(transaction.get("SAVE", "AUTO"));
        transaction.write("出馬表", "札幌", seen.back() == "YES" ? "10000-00-0000" : "00000-00-0000");
        if (seen.size() == 1) {
            EXPECT_TRUE(other.write("RACEFEED.INI", "SAVE", "AUTO", "YES"));
        }
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"NO", "YES"}));
    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "YES");
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "札幌"), "10000-00-0000");
}

struct StepsFailed {};

TEST_F(ProfileTransactionTest, StepsThatThrowLeaveTheFileAsItWas) {
    const std::string before = "[SAVE]\r\nAUTO=NO\r\n";
    system.write_windows_file("RACEFEED.INI", before);
    platform::ProfileTransaction first(store, "RACEFEED.INI");
    EXPECT_THROW(first.run([&] {
        first.write("SAVE", "AUTO", "YES");
        throw StepsFailed{};
    }),
                 StepsFailed);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), before);

    // Thrown when run again on another writer's bytes: those stay, and nothing else.
    platform::ProfileStore other(system.windows_directory());
    platform::ProfileTransaction again(store, "RACEFEED.INI");
    int runs = 0;
    EXPECT_THROW(again.run([&] {
        again.write("SAVE", "AUTO", "YES");
        if (++runs == 2)
            throw StepsFailed{};
        other.write("RACEFEED.INI", "出馬表", "札幌", "10000-00-0000");
    }),
                 StepsFailed);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"),
              written_one_at_a_time(before, {{"出馬表", "札幌", "10000-00-0000"}}));
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
}

TEST_F(ProfileTransactionTest, AFileThatCannotBeReadOrReplacedFailsAsItsWritesWould) {
    fs::create_directory(windows_file("FOLDER.INI"));
    platform::ProfileTransaction folder(store, "FOLDER.INI");
    EXPECT_FALSE(folder.run([&] {
        EXPECT_EQ(folder.get("s", "k"), "");
        EXPECT_FALSE(folder.write("s", "k", "v"));
    }));
    EXPECT_TRUE(fs::is_directory(windows_file("FOLDER.INI")));

    const std::string before = "[SAVE]\r\nAUTO=NO\r\n";
    system.write_windows_file("RACEFEED.INI", before);
    fs::permissions(windows_file("RACEFEED.INI"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    platform::ProfileTransaction read_only(store, "RACEFEED.INI");
    EXPECT_FALSE(read_only.run([&] { EXPECT_TRUE(read_only.write("SAVE", "AUTO", "YES")); }));
    fs::permissions(windows_file("RACEFEED.INI"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), before);
    EXPECT_EQ(system.windows_directory_entries(), (std::vector<std::string>{"FOLDER.INI", "RACEFEED.INI"}));

    platform::ProfileStore nowhere(system.windows_directory() / "missing");
    platform::ProfileTransaction missing(nowhere, "RACEFEED.INI");
    EXPECT_FALSE(missing.run([&] { missing.write("SAVE", "AUTO", "NO"); }));
    EXPECT_FALSE(fs::exists(system.windows_directory() / "missing"));
}

TEST_F(ProfileTransactionTest, Utf16FilesAreWrittenAsSingleWritesWriteThem) {
    const std::string before =
        test_support::utf16le_file(u"[DOWNLOAD]\nPATH=C:\\競馬\r\n[出馬表]\r\n 札幌 = 1\r\n");
    system.write_windows_file("RACEFEED.INI", before);
    const std::vector<Write> writes = {{"出馬表", "札幌", "00000-00-0000"},
                                       {"出馬表", "函館", "café"},
                                       {"DOWNLOAD", "PATH", "C:\\競馬"},
                                       {"SAVE", "AUTO", "NO"}};
    platform::ProfileTransaction transaction(store, "RACEFEED.INI");
    EXPECT_TRUE(transaction.run([&] {
        for (const Write& write : writes)
            EXPECT_TRUE(transaction.write(write.section, write.key, write.value));
        EXPECT_EQ(transaction.get("出馬表", "函館"), "caf?");
    }));
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), written_one_at_a_time(before, writes));
}
