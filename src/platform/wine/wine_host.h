#pragma once

#include "platform/host.h"
#include "platform/language.h"
#include "platform/wine/prefix_drives.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

// The Windows system of a Wine prefix, for the Linux build: its Windows directory, its drives
// and the mapping between Windows paths and host paths (PrefixDrives). It keeps the process's
// current folder per drive, as Windows does, and starts programs through the prefix (see
// process.h), through the starter racefeed-start.exe when it is given one.
class WineHost final : public Host {
public:
    explicit WineHost(std::filesystem::path prefix,
                      std::optional<std::filesystem::path> starter = std::nullopt);

    // racefeed-start.exe beside the running program, where it is built, or where it is
    // installed with the program's private files (libexec/racefeed from the program's prefix);
    // std::nullopt when there is none.
    static std::optional<std::filesystem::path> installed_starter();
    // What the program's help says of this host, in lines of at most 79 columns that end in a
    // line break: the environment that chooses the prefix and the wine program.
    static std::string_view help(Language language);

    const std::filesystem::path& prefix() const { return m_drives.prefix(); }
    const wine::PrefixDrives& prefix_drives() const { return m_drives; }
    const std::optional<std::filesystem::path>& starter() const { return m_starter; }
    // drive_c/windows, found ignoring ASCII case; drive_c/windows as spelled when missing.
    std::filesystem::path windows_directory() const override;
    // Wine virtualizes nothing: its programs, the terminal among them, see the real files.
    std::optional<std::filesystem::path> virtual_store() const override { return std::nullopt; }
    bool virtualizes(std::string_view) const override { return false; }

    // A letter with a link whose target is missing is a drive that is not ready (no disk).
    std::vector<Drive> drives() const override;
    std::optional<Drive> drive(char letter) const override;
    // Where a drive's link points (resolved against dosdevices/); std::nullopt when no link.
    std::optional<std::filesystem::path> drive_root(char letter) const { return m_drives.root(letter); }

    std::optional<std::string> existing_folder(std::string_view windows_path) const override;
    // Names starting with a dot are hidden on the prefix's drives.
    std::vector<std::string> subfolders(std::string_view windows_path) const override;

    // See PrefixDrives.
    std::optional<std::filesystem::path> to_host(std::string_view windows_path) const {
        return m_drives.to_host(windows_path);
    }
    std::optional<std::string> to_windows(const std::filesystem::path& host_path) const {
        return m_drives.to_windows(host_path);
    }

    std::string current_folder(char letter) const override;
    char current_drive() const override { return m_current_drive; }
    // Makes an existing folder the current folder of its drive and that drive the current
    // drive. Throws Error 68 when the drive has no link or no disk, Error 76 when the folder
    // is missing or the text is not a drive path; nothing changes then.
    void set_current_folder(std::string_view windows_path);

    void start_program(std::string_view program, std::string_view command_line) const override;

private:
    wine::PrefixDrives m_drives;
    std::optional<std::filesystem::path> m_starter;
    std::map<char, std::string> m_current_folders;
    char m_current_drive = 'c';
};

} // namespace platform::wine
