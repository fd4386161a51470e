#pragma once

#include "platform/host.h"
#include "platform/language.h"
#include "platform/virtual_store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::windows {

// The real Windows system, for the Windows build: the system's Windows directory (or one the
// caller names, for tests), whether Windows virtualizes this user's programs, its drives, its
// folders, the process's current folder per drive as Windows keeps it, and starting programs
// (see process.h). It holds no state of its own beyond that directory and the facts of
// virtualization a test gives it: every other answer comes from the system at the time of the call.
class WindowsHost final : public Host {
public:
    // The facts Windows decides the virtualization of this user's programs by, given in place of
    // the system's: the token and the policy, and the user's local application data folder, a
    // Windows path (%LOCALAPPDATA%).
    struct Virtualization {
        VirtualizationFacts facts;
        std::string local_app_data;
    };

    WindowsHost();
    explicit WindowsHost(std::filesystem::path windows_directory);
    WindowsHost(std::filesystem::path windows_directory, Virtualization virtualization);
    // What the program's help says of this host, in lines of at most 79 columns that end in a
    // line break: where the profiles are, where Windows may show the terminal copies of them,
    // and where each of the two programs prints.
    static std::string_view help(Language language);

    std::filesystem::path windows_directory() const override;
    // From the user's token, the policy of User Account Control and %LOCALAPPDATA%, or the facts given.
    std::optional<std::filesystem::path> virtual_store() const override;
    // From the program's file as Windows reads it when it starts it (process.h).
    bool virtualizes(std::string_view program) const override;

    // A drive is ready when its root can be opened; the label is read only then.
    std::vector<Drive> drives() const override;
    std::optional<Drive> drive(char letter) const override;

    std::optional<std::string> existing_folder(std::string_view windows_path) const override;
    // Folders with the hidden attribute are left out.
    std::vector<std::string> subfolders(std::string_view windows_path) const override;

    std::string current_folder(char letter) const override;
    char current_drive() const override;
    // Makes an existing folder the process's current folder and its drive the current drive,
    // keeping the current folder of the drive it leaves as the command prompt does. Throws
    // Error 68 when the drive is missing or has no disk, Error 76 when the folder is missing or
    // the text is not a drive path; nothing changes then.
    void set_current_folder(std::string_view windows_path);

    void start_program(std::string_view program, std::string_view command_line) const override;

private:
    std::filesystem::path m_windows_directory;
    std::optional<Virtualization> m_virtualization;
};

} // namespace platform::windows
