// Where the program's profile lives on a Windows that virtualizes the terminal: the program's
// composition over a Windows host given the facts Windows decides by (the user's token, the
// policy of User Account Control, the terminal's program file, a copy of the terminal's profile
// in the VirtualStore or none), each case starting the program, then a user's click. What is
// checked is where every read and write landed, byte for byte. Under Wine as root the system
// refuses no write (it checks no access list, and opens a read-only file for writing), so the real
// RACEFEED.INI is given the read-only attribute, which the store refuses for want of access as
// Windows does, as the protected Windows directory refuses a user's write.

#include "app/frm_main.h"
#include "platform/encoding.h"
#include "platform/error.h"
#include "platform/profile_store/profile_file.h"
#include "platform/ui/headless.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/wide_text.h"
#include "program/program.h"
#include "support/files.h"
#include "support/program_images.h"
#include "support/sample_profile.h"
#include "support/temp_system.h"
#include "support/windows_programs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::program_image;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Bits = test_support::ProgramImageSpec::Bits;

// The terminal ExeDir names.
enum class Terminal {
    Legacy32,          // PE32, no manifest: the terminal as it is
    AsInvoker32,       // PE32 whose manifest names asInvoker
    AsInvokerBeside32, // PE32 with HIDETERM.EXE.manifest beside it naming asInvoker
    Bits64,            // PE32+
    None,              // no HIDETERM.EXE in that folder
};

// Where the profile went.
enum class Lands {
    Real,        // the real file, which could be written
    NewCopy,     // a copy made of the real file's bytes at the first refused write
    EarlierCopy, // the copy an earlier program left in the VirtualStore
    // Nowhere: the real file refuses the write and the terminal reads it as it is, so the start-up
    // says it cannot prepare it and the program ends.
    Refused,
};

const platform::VirtualizationFacts standard_user{true, 1, 1};

// The line of the reservation that only the earlier program's copy holds.
const std::string earlier_line = "出馬表　　　　  札幌  最新";

class VirtualStoreTest : public ::testing::Test {
protected:
    VirtualStoreTest() {
        system.write_file(R"(C:\RFVS\LEGACY\HIDETERM.EXE)", program_image({Bits::Bits32, {}}));
        system.write_file(R"(C:\RFVS\INVOKER\HIDETERM.EXE)",
                          program_image({Bits::Bits32, test_support::manifest_with_level()}));
        system.write_file(R"(C:\RFVS\BESIDE\HIDETERM.EXE)", program_image({Bits::Bits32, {}}));
        system.write_file(R"(C:\RFVS\BESIDE\HIDETERM.EXE.manifest)", test_support::manifest_with_level());
        system.write_file(R"(C:\RFVS\WIDE\HIDETERM.EXE)", program_image({Bits::Bits64, {}}));
        system.make_folders({R"(C:\RFVS\NONE)", R"(C:\RFVS\DL)", local_app_data});
    }

    static std::string folder_of(Terminal terminal) {
        switch (terminal) {
        case Terminal::Legacy32:
            return R"(C:\RFVS\LEGACY)";
        case Terminal::AsInvoker32:
            return R"(C:\RFVS\INVOKER)";
        case Terminal::AsInvokerBeside32:
            return R"(C:\RFVS\BESIDE)";
        case Terminal::Bits64:
            return R"(C:\RFVS\WIDE)";
        case Terminal::None:
            break;
        }
        return R"(C:\RFVS\NONE)";
    }

    // A kept profile, complete, so that the start-up's only write is the connect-only switch
    // back to NO, and the terminal's profile naming `terminal`.
    void install(Terminal terminal) const {
        test_support::write_sample_profiles(system.windows_directory(), R"(C:\RFVS\DL)");
        platform::ProfileStore plain(system.windows_directory());
        plain.write("Hideterm.INI", "HideTerm", "ExeDir", folder_of(terminal));
        plain.write("RACEFEED.INI", "DOWNLOAD", "PATH", R"(C:\RFVS\DL)");
        plain.write("RACEFEED.INI", "DOWNLOAD", "DEN_PATH", R"(C:\RFVS\DL)");
        plain.write("RACEFEED.INI", "JRAVAN_LOGIN", "ONLY", "YES");
    }

    test_support::TempSystem system;
    const std::string local_app_data = R"(C:\RFVS\Users\競馬\AppData\Local)";
};

// The file's bytes, or that there is none.
std::string bytes_at(const fs::path& file) {
    return fs::exists(file) ? test_support::read_file(file) : "(no file)";
}

std::string with_only(std::string bytes, std::string_view from, std::string_view to) {
    const std::string key = "[JRAVAN_LOGIN]\r\nONLY=";
    const std::size_t at = bytes.find(key + std::string(from) + "\r\n");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        bytes.replace(at + key.size(), from.size(), to);
    return bytes;
}

TEST_F(VirtualStoreTest, TheProfileIsWhereTheTerminalWillReadIt) {
    const platform::VirtualizationFacts elevated{false, 1, 1};
    const struct {
        const char* name;
        platform::VirtualizationFacts facts;
        Terminal terminal;
        bool protected_real = true;
        // ExeDir of a copy of Hideterm.INI in the VirtualStore, when there is one.
        std::optional<Terminal> terminal_of_copy = std::nullopt;
        bool earlier_copy = false;
        Lands lands = Lands::Refused;
    } cases[] = {
        {"legacy terminal", standard_user, Terminal::Legacy32, true, {}, false, Lands::NewCopy},
        {"legacy terminal, the real file writable",
         standard_user,
         Terminal::Legacy32,
         false,
         {},
         false,
         Lands::Real},
        {"legacy terminal, an earlier program's copy",
         standard_user,
         Terminal::Legacy32,
         true,
         {},
         true,
         Lands::EarlierCopy},
        {"asInvoker terminal", standard_user, Terminal::AsInvoker32, true, {}, false, Lands::Refused},
        {"asInvoker terminal, an earlier copy",
         standard_user,
         Terminal::AsInvoker32,
         true,
         {},
         true,
         Lands::Refused},
        {"asInvoker beside the terminal",
         standard_user,
         Terminal::AsInvokerBeside32,
         true,
         {},
         false,
         Lands::Refused},
        {"64-bit terminal", standard_user, Terminal::Bits64, true, {}, false, Lands::Refused},
        {"64-bit terminal, the real file writable",
         standard_user,
         Terminal::Bits64,
         false,
         {},
         false,
         Lands::Real},
        {"no terminal", standard_user, Terminal::None, true, {}, false, Lands::Refused},
        {"elevated", elevated, Terminal::Legacy32, true, {}, true, Lands::Refused},
        {"User Account Control off", {true, 0, 1}, Terminal::Legacy32, true, {}, false, Lands::Refused},
        {"virtualization off", {true, 1, 0}, Terminal::Legacy32, true, {}, true, Lands::Refused},
        {"policy values missing", {true, {}, {}}, Terminal::Legacy32, true, {}, false, Lands::NewCopy},
        // The terminal's profile in the VirtualStore names the terminal.
        {"copied terminal profile names the legacy terminal", standard_user, Terminal::Bits64, true,
         Terminal::Legacy32, false, Lands::NewCopy},
        {"copied terminal profile names a 64-bit terminal", standard_user, Terminal::Legacy32, true,
         Terminal::Bits64, false, Lands::Refused},
        {"copied terminal profile, elevated", elevated, Terminal::Bits64, true, Terminal::Legacy32, false,
         Lands::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.remove(R"(C:\RFVS\Users)");
        system.make_folders({local_app_data});
        for (const char* name : {"RACEFEED.INI", "Hideterm.INI"})
            if (system.windows_file_exists(name)) {
                fs::permissions(system.windows_directory() / name, fs::perms::owner_all);
                system.remove_windows_file(name);
            }
        install(c.terminal);

        const platform::windows::WindowsHost host(system.windows_directory(), {c.facts, local_app_data});
        const platform::windows::WindowsHost virtualizing(system.windows_directory(),
                                                          {standard_user, local_app_data});
        const fs::path store = *virtualizing.virtual_store();
        const fs::path real = system.windows_directory() / "RACEFEED.INI";
        const fs::path copy = store / "RACEFEED.INI";
        if (c.terminal_of_copy) {
            fs::create_directories(store);
            test_support::write_file(store / "Hideterm.INI",
                                     "[HideTerm]\r\nDOWNLOADPATH=C:\\RFVS\\DL\r\nExeDir=" +
                                         folder_of(*c.terminal_of_copy) + "\r\n");
        }
        const std::string real_bytes = test_support::read_file(real);
        std::string earlier_bytes;
        if (c.earlier_copy) {
            fs::create_directories(store);
            test_support::write_file(copy, real_bytes);
            platform::ProfileStore(store).write("RACEFEED.INI", "出馬表", "札幌", "10000-00-0000");
            earlier_bytes = test_support::read_file(copy);
        }
        if (c.protected_real)
            fs::permissions(real, fs::perms::owner_read);

        platform::ui::HeadlessToolkit toolkit;
        program::Program program(host, toolkit);
        app::FRM_MAIN main(toolkit, program.profile, program.state, host);
        if (c.lands == Lands::Refused) {
            // The start-up cannot prepare the file the terminal reads, and says so, naming it.
            EXPECT_THROW(main.load(), platform::ProgramEnd);
            EXPECT_THAT(
                toolkit.message_texts(),
                ElementsAre(HasSubstr("\rファイル: " + platform::windows_common::to_utf8(real.wstring()) +
                                      "\r理由: ")));
            EXPECT_EQ(bytes_at(real), real_bytes);
            EXPECT_EQ(bytes_at(copy), c.earlier_copy ? earlier_bytes : "(no file)");
            fs::permissions(real, fs::perms::owner_all);
            continue;
        }
        main.load();
        EXPECT_THAT(toolkit.message_texts(), IsEmpty());
        // The list shows the file the terminal reads.
        const std::vector<std::string> lines = main.List1.items();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), earlier_line),
                  c.lands == Lands::EarlierCopy ? 1 : 0);

        // The start-up's write, then the user's tick of the connect-only box.
        for (const auto& [before, after] : {std::pair("YES", "NO"), std::pair("NO", "YES")}) {
            if (std::string_view(after) == "YES")
                main.Check2.set_value(1);
            const std::string written_real = with_only(real_bytes, "YES", after);
            switch (c.lands) {
            case Lands::Real:
                EXPECT_EQ(bytes_at(real), written_real) << before;
                EXPECT_EQ(bytes_at(copy), "(no file)");
                break;
            case Lands::NewCopy:
                EXPECT_EQ(bytes_at(copy), written_real) << before;
                EXPECT_EQ(bytes_at(real), real_bytes);
                break;
            case Lands::EarlierCopy:
                EXPECT_EQ(bytes_at(copy), with_only(earlier_bytes, "YES", after)) << before;
                EXPECT_EQ(bytes_at(real), real_bytes);
                break;
            case Lands::Refused:
                break;
            }
        }
        EXPECT_THAT(toolkit.message_texts(), IsEmpty());
        fs::permissions(real, fs::perms::owner_all);
    }
}

TEST_F(VirtualStoreTest, TheCopiesAreInTheUsersVirtualStoreBelowTheWindowsDirectorysPath) {
    const platform::windows::WindowsHost host(system.windows_directory(), {standard_user, local_app_data});
    const std::string windows = platform::windows_common::to_utf8(system.windows_directory().wstring());
    ASSERT_EQ(windows.substr(0, 3), "C:\\");
    EXPECT_EQ(host.virtual_store(),
              system.host_path(local_app_data + "\\VirtualStore\\" + windows.substr(3)));
}

// Where no terminal's profile is found, the message says where it was looked for: its copy's
// folder first, as that is read first, then the Windows directory.
TEST_F(VirtualStoreTest, AMissingTerminalProfileIsSaidToBeLookedForInBothPlaces) {
    const platform::windows::WindowsHost host(system.windows_directory(), {standard_user, local_app_data});
    platform::ui::HeadlessToolkit toolkit;
    program::Program program(host, toolkit);
    app::FRM_MAIN main(toolkit, program.profile, program.state, host);
    EXPECT_THROW(main.load(), platform::ProgramEnd);
    const auto text = [](const fs::path& folder) {
        return platform::windows_common::to_utf8(folder.wstring());
    };
    EXPECT_EQ(toolkit.message_texts(), std::vector<std::string>{"HIDETERM.INIが存在しません\r探した場所: " +
                                                                text(*host.virtual_store()) + "\r" +
                                                                text(system.windows_directory())});
}

// Wine virtualizes nothing, and its token says so: the real system's facts give the real file.
TEST_F(VirtualStoreTest, UnderWineTheRealSystemSeesTheRealFile) {
    if (!test_support::running_under_wine())
        GTEST_SKIP() << "Windows itself";
    const platform::windows::WindowsHost host(system.windows_directory());
    EXPECT_EQ(host.virtual_store(), std::nullopt);
    EXPECT_FALSE(host.virtualizes(folder_of(Terminal::Legacy32) + "\\HIDETERM.EXE"));
}

} // namespace
