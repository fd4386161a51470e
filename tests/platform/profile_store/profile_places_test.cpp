#include "platform/profile_store/profile_file.h"
#include "platform/profile_store/profile_places.h"

#include "support/files.h"
#include "support/temp_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The store over files that live where the host says: the real file, or the VirtualStore copy
// Windows shows a virtualized terminal in its place. The real file is made read-only (no write
// permission on Linux, the read-only attribute on Windows; the store's check looks at both, so
// this holds when the tests run as root), as the protected Windows directory refuses a user's
// write for want of access.
namespace {

namespace fs = std::filesystem;
using Terminal = platform::TerminalPlaces::Terminal;

const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// Bytes a copy must keep as they are: a comment, a line ending in LF alone, code page 932.
const std::string real_bytes = "; the terminal's\r\n[SAVE]\nAUTO=NO\r\n[\x8F\x6F\x94\x6E\x95\x5C]\r\n"
                               "\x8E\x44\x96\x79=00000-00-0000\r\n";

class ProfilePlacesTest : public ::testing::Test {
protected:
    fs::path real(const std::string& name) const { return system.windows_directory() / name; }
    fs::path copy(const std::string& name) const { return virtual_store / name; }

    // A store that sees the files as a terminal that Windows virtualizes, or does not, sees them.
    platform::ProfileStore store_for(Terminal terminal) const {
        return platform::ProfileStore(std::make_shared<platform::TerminalPlaces>(
            system.windows_directory(), virtual_store, "Hideterm.INI", terminal));
    }
    void protect(const std::string& name) const {
        system.write_windows_file(name, real_bytes);
        fs::permissions(real(name), read_only);
    }
    void expect_real_untouched(const std::string& name) const {
        EXPECT_EQ(test_support::read_file(real(name)), real_bytes);
        EXPECT_EQ(fs::status(real(name)).permissions() & fs::perms::owner_write, fs::perms::none);
    }

    test_support::TempSystem system;
    // The user's VirtualStore folder of the Windows directory, in the test's own folder.
    const fs::path virtual_store = system.windows_directory().parent_path() / "VirtualStore" / "Windows";
};

TEST(TerminalPlaces, SeeTheTerminalsProfileAsAVirtualizedProgramAndTheRestAsTheTerminal) {
    const struct {
        const char* file;
        Terminal terminal;
        bool through_copy;
    } cases[] = {
        {"Hideterm.INI", Terminal::NotVirtualized, true}, {"HIDETERM.INI", Terminal::NotVirtualized, true},
        {"Hideterm.INI", Terminal::Virtualized, true},    {"RACEFEED.INI", Terminal::NotVirtualized, false},
        {"RACEFEED.INI", Terminal::Virtualized, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.terminal == Terminal::Virtualized ? ", virtualized" : ""));
        const platform::TerminalPlaces places("windows", "store", "Hideterm.INI", c.terminal);
        const platform::ProfilePlace place = places.place(c.file);
        EXPECT_EQ(place.folder, fs::path("windows"));
        EXPECT_EQ(place.copy_folder, c.through_copy ? std::optional<fs::path>("store") : std::nullopt);
        EXPECT_EQ(places.folders(), (std::vector<fs::path>{"windows", "store"}));
    }
}

TEST_F(ProfilePlacesTest, AnExistingCopyIsReadAndWrittenInTheRealFilesPlace) {
    system.write_windows_file("RACEFEED.INI", real_bytes);
    fs::create_directories(virtual_store);
    test_support::write_file(copy("racefeed.ini"), "[SAVE]\r\nAUTO=YES\r\n");
    platform::ProfileStore store = store_for(Terminal::Virtualized);

    EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "YES");
    EXPECT_EQ(store.host_path("RACEFEED.INI"), copy("racefeed.ini"));
    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    platform::ProfileTransaction transaction(store, "RACEFEED.INI");
    EXPECT_TRUE(transaction.run([&] { transaction.write("JRAVAN_LOGIN", "ONLY", "NO"); }));
    EXPECT_EQ(test_support::read_file(copy("racefeed.ini")),
              "[SAVE]\r\nAUTO=NO\r\n[JRAVAN_LOGIN]\r\nONLY=NO\r\n");
    EXPECT_EQ(test_support::read_file(real("RACEFEED.INI")), real_bytes);

    // A terminal Windows does not virtualize sees the real file, copy or no copy.
    EXPECT_EQ(store_for(Terminal::NotVirtualized).get("RACEFEED.INI", "SAVE", "AUTO"), "NO");
}

TEST_F(ProfilePlacesTest, AWriteTheRealFileRefusesMakesTheCopyFromItsBytes) {
    const struct {
        const char* name;
        bool in_transaction;
    } cases[] = {{"a write", false}, {"a transaction", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(virtual_store.parent_path());
        protect("RACEFEED.INI");
        platform::ProfileStore store = store_for(Terminal::Virtualized);
        EXPECT_EQ(store.host_path("RACEFEED.INI"), real("RACEFEED.INI"));
        EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "NO");

        platform::FileResult written;
        if (c.in_transaction) {
            platform::ProfileTransaction transaction(store, "RACEFEED.INI");
            written = transaction.run([&] {
                transaction.write("SAVE", "AUTO", "YES");
                transaction.write("JRAVAN_LOGIN", "ONLY", "NO");
            });
        } else {
            written = store.write("RACEFEED.INI", "SAVE", "AUTO", "YES");
            if (written)
                written = store.write("RACEFEED.INI", "JRAVAN_LOGIN", "ONLY", "NO");
        }
        EXPECT_TRUE(written) << written.reason();
        // The folders made, the copy holding the real file's bytes with the writes made on them,
        // and the real file as it was.
        EXPECT_EQ(test_support::read_file(copy("RACEFEED.INI")),
                  "; the terminal's\r\n[SAVE]\nAUTO=YES\r\n[\x8F\x6F\x94\x6E\x95\x5C]\r\n"
                  "\x8E\x44\x96\x79=00000-00-0000\r\n[JRAVAN_LOGIN]\r\nONLY=NO\r\n");
        expect_real_untouched("RACEFEED.INI");
        EXPECT_EQ(store.host_path("RACEFEED.INI"), copy("RACEFEED.INI"));
        EXPECT_EQ(store.get("RACEFEED.INI", "SAVE", "AUTO"), "YES");
        fs::permissions(real("RACEFEED.INI"), fs::perms::owner_read | fs::perms::owner_write);
    }
}

// A writer killed in the middle of a write into the copy leaves its temporary file beside it: the
// next start removes it there too. No process has so large a number.
TEST_F(ProfilePlacesTest, WhatAKilledWriterLeftBesideTheCopyIsRemovedAtTheStart) {
    fs::create_directories(virtual_store);
    const std::string left = platform::profile_files::temporary_name("RACEFEED.INI", 1ul << 30, 7);
    test_support::write_file(copy(left), "[SAVE]\r\nAU");
    store_for(Terminal::Virtualized);
    EXPECT_FALSE(fs::exists(copy(left)));
}

// The first start on a protected Windows directory: no real file, and a folder that refuses one.
TEST_F(ProfilePlacesTest, AFileTheFolderRefusesIsMadeInTheVirtualStore) {
    const auto folder_mode = fs::status(system.windows_directory()).permissions();
    fs::permissions(system.windows_directory(), fs::perms::owner_read | fs::perms::owner_exec |
                                                    fs::perms::group_read | fs::perms::group_exec |
                                                    fs::perms::others_read | fs::perms::others_exec);
    const platform::FileResult probe =
        platform::ProfileStore(system.windows_directory()).write("PROBE.INI", "s", "k", "v");
    if (probe || probe.number() != platform::ErrorNumber::AccessDenied) {
        fs::permissions(system.windows_directory(), folder_mode);
        GTEST_SKIP()
            << "a read-only folder takes new files here (the read-only attribute of a Windows folder)";
    }
    platform::ProfileStore store = store_for(Terminal::Virtualized);
    EXPECT_TRUE(store.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    fs::permissions(system.windows_directory(), folder_mode);
    EXPECT_EQ(test_support::read_file(copy("RACEFEED.INI")), "[SAVE]\r\nAUTO=NO\r\n");
    EXPECT_EQ(system.windows_directory_entries(), std::vector<std::string>{});
}

TEST_F(ProfilePlacesTest, NoCopyWhereTheFileIsNotSeenThroughOneOrTheWriteFailsOtherwise) {
    protect("RACEFEED.INI");
    // A terminal Windows does not virtualize: the refusal is the write's.
    platform::ProfileStore real_only = store_for(Terminal::NotVirtualized);
    const platform::FileResult refused = real_only.write("RACEFEED.INI", "SAVE", "AUTO", "YES");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.number(), platform::ErrorNumber::AccessDenied);
    EXPECT_EQ(refused.where(), real("RACEFEED.INI"));
    // A write that no file could take is no want of access.
    platform::ProfileStore virtualized = store_for(Terminal::Virtualized);
    const platform::FileResult invalid = virtualized.write("RACEFEED.INI", "SAVE", "AUTO", "YES\r\n[X]");
    EXPECT_EQ(invalid.number(), platform::ErrorNumber::InvalidParameter);
    // Nor is a write that changes nothing a write to make a copy for.
    EXPECT_TRUE(virtualized.write("RACEFEED.INI", "SAVE", "AUTO", "NO"));
    EXPECT_FALSE(fs::exists(virtual_store.parent_path()));
    expect_real_untouched("RACEFEED.INI");
}

TEST_F(ProfilePlacesTest, TheTerminalsProfileIsReadFromItsCopyWhereAVirtualizedProgramWouldBe) {
    system.write_windows_file("Hideterm.INI", "[HideTerm]\r\nExeDir=C:\\REAL\r\n");
    const platform::ProfileStore store = store_for(Terminal::NotVirtualized);
    EXPECT_EQ(store.get("Hideterm.INI", "HideTerm", "ExeDir"), "C:\\REAL");
    EXPECT_EQ(store.folders_of("Hideterm.INI"),
              (std::vector<fs::path>{virtual_store, system.windows_directory()}));
    fs::create_directories(virtual_store);
    test_support::write_file(copy("Hideterm.INI"), "[HideTerm]\r\nExeDir=C:\\COPY\r\n");
    EXPECT_EQ(store.get("Hideterm.INI", "HideTerm", "ExeDir"), "C:\\COPY");
    EXPECT_EQ(store.folders_of("RACEFEED.INI"), std::vector<fs::path>{system.windows_directory()});
}

} // namespace
