#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Wine prefix the program works in: its Windows directory, its drives (the
// dosdevices/<letter>: links) and the mapping between Windows paths and host paths.
// Windows paths are UTF-8 text such as "C:\DL\HYO"; components match ignoring ASCII case,
// as Wine does. It also keeps the process's current folder per drive, as Windows does.
class WinePrefix {
public:
    explicit WinePrefix(std::filesystem::path prefix);

    const std::filesystem::path& prefix() const { return m_prefix; }
    // drive_c/windows, found ignoring ASCII case; drive_c/windows as spelled when missing.
    std::filesystem::path windows_directory() const;

    struct Drive {
        char letter;                  // lower case, 'a'..'z'
        std::filesystem::path target; // where the link points (resolved against dosdevices/)
        bool ready;                   // the target exists and is a folder
        bool removable;               // a: and b:, shown without a label
        std::string label;            // empty when none
    };
    // The drives in letter order. A letter with a link whose target is missing is a drive
    // that is not ready (no disk).
    std::vector<Drive> drives() const;
    std::optional<Drive> drive(char letter) const;

    // The host path of a full Windows path ("C:\DL\HYO", doubled backslashes tolerated),
    // matching each existing component ignoring ASCII case; components that do not exist are
    // appended as written; "." and ".." are resolved, never above the drive's root. "C:" is the
    // root. std::nullopt when the drive letter has no link or the text is not a drive path.
    std::optional<std::filesystem::path> to_host(std::string_view windows_path) const;
    // The Windows path of a host path below one of the drives, preferring the drive whose
    // root is the deepest folder of the path (so C: wins over Z: for the prefix's drive_c).
    // Folders are compared by identity, so links on the way (dosdevices/c:) are no detour.
    std::optional<std::string> to_windows(const std::filesystem::path& host_path) const;

    // The process's current folder on a drive ("C:\"), initially the drive's root.
    std::string current_folder(char letter) const;
    // Makes an existing folder the current folder of its drive and that drive the current
    // drive. Throws Error 68 when the drive has no link or no disk, Error 76 when the folder
    // is missing or the text is not a drive path; nothing changes then.
    void set_current_folder(std::string_view windows_path);
    // The drive of the process's current folder ('c' at first).
    char current_drive() const { return m_current_drive; }

private:
    std::filesystem::path m_prefix;
    std::map<char, std::string> m_current_folders;
    char m_current_drive = 'c';
};

// A drive path in its plain form: upper-case letter, single backslashes, "." and ".." resolved
// (never above the root), no trailing backslash but on the root ("C:\", "C:\DL\HYO"). Case and
// spelling of the components are kept. std::nullopt when the text is not a drive path.
std::optional<std::string> normalised_windows_path(std::string_view windows_path);

} // namespace platform
