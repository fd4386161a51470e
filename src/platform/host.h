#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One drive as the drive list shows it.
struct Drive {
    char letter = 'c';  // lower case, 'a'..'z'
    bool ready = false; // a disk is in it: its root can be opened
    bool removable = false;
    std::string label; // empty when none
};

// The Windows system as the windows see it: the Windows directory (and whether Windows shows a
// program of this user copies of its files in their place), the drives, folders, the process's
// current folder per drive, and starting a command line. Paths here are full Windows
// paths in UTF-8 ("C:\DL\HYO"). The build picks one implementation: over a Wine prefix on
// Linux (platform/wine), over the real system on Windows (platform/windows). It knows nothing
// of what the program keeps in its profile.
class Host {
public:
    virtual ~Host() = default;

    // Where the profile functions put a bare file name, as a path of this machine.
    virtual std::filesystem::path windows_directory() const = 0;

    // Where Windows keeps this user's copies of the Windows directory's files, which it shows the
    // user's virtualized programs in their place (%LOCALAPPDATA%\VirtualStore\Windows), as a
    // path of this machine; std::nullopt where it virtualizes none of this user's programs (an
    // elevated user, User Account Control or virtualization off by policy, Wine).
    virtual std::optional<std::filesystem::path> virtual_store() const = 0;
    // Whether Windows virtualizes the program at the Windows path `program` when this user
    // starts it: a 32-bit image whose manifest names no execution level, for a user of whose
    // programs it virtualizes any. false when there is no such program.
    virtual bool virtualizes(std::string_view program) const = 0;

    // The drives in letter order.
    virtual std::vector<Drive> drives() const = 0;
    // std::nullopt when the letter is no drive.
    virtual std::optional<Drive> drive(char letter) const = 0;

    // The folder a full path names, spelled as on disk and in its plain form ("C:\dl\Hyo" for
    // "c:/DL//hyo" when that is how the disk spells it); std::nullopt when there is no such folder.
    virtual std::optional<std::string> existing_folder(std::string_view windows_path) const = 0;
    // The names of an existing folder's subfolders, in no particular order; hidden ones are left out.
    virtual std::vector<std::string> subfolders(std::string_view windows_path) const = 0;

    // The process's current folder on a drive ("D:\" until it is changed).
    virtual std::string current_folder(char letter) const = 0;
    // The drive of the process's current folder.
    virtual char current_drive() const = 0;

    // Starts the program at the Windows path `program` as a new process with a normal window and
    // hands it `command_line` exactly as given (which names the program first, as Windows
    // expects). Only that file is started: no search (such as Windows' search for the program of
    // an unquoted line with blanks) can put another in its place. It waits for the program only
    // as long as it takes to tell whether Windows could load it (about a second at most, and
    // longer under Wine only while Wine itself starts), so a caller with windows runs it off
    // the user-interface thread (Toolkit::run_busy).
    // Throws Error 53 when there is no program at the path, another Error for any other failure
    // to start, with a message that says why: a program that could not run here (a 32-bit one
    // where Wine has no 32-bit side) or that ended at once because Windows could not load it
    // included.
    virtual void start_program(std::string_view program, std::string_view command_line) const = 0;
};

} // namespace platform
