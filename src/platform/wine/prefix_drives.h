#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

// The drives of a Wine prefix, its dosdevices/<letter>: links, and the mapping between Windows
// paths and host paths through them. Components match ignoring ASCII case, as Wine does. It
// keeps nothing of the links: each call looks at them as they are. It knows no Windows
// directory, no current folder and no way to start a program; WineHost builds those on it.
class PrefixDrives {
public:
    explicit PrefixDrives(std::filesystem::path prefix) : m_prefix(std::move(prefix)) {}

    const std::filesystem::path& prefix() const { return m_prefix; }

    // The letters that have a link, in order ('a'..'z').
    std::vector<char> letters() const;
    // Where a drive's link points (resolved against dosdevices/); std::nullopt when no link.
    std::optional<std::filesystem::path> root(char letter) const;

    // The host path of a full Windows path ("C:\DL\HYO", doubled backslashes tolerated),
    // matching each existing component ignoring ASCII case; components that do not exist are
    // appended as written; "." and ".." are resolved, never above the drive's root. "C:" is the
    // root. std::nullopt when the drive letter has no link or the text is not a drive path.
    std::optional<std::filesystem::path> to_host(std::string_view windows_path) const;
    // The Windows path of a host path below one of the drives, preferring the drive whose
    // root is the deepest folder of the path (so C: wins over Z: for the prefix's drive_c).
    // Folders are compared by identity, so links on the way (dosdevices/c:) are no detour.
    std::optional<std::string> to_windows(const std::filesystem::path& host_path) const;

private:
    std::filesystem::path m_prefix;
};

} // namespace platform::wine
