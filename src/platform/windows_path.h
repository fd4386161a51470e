#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A full Windows path taken apart: the drive letter and the folders below the root, with "."
// and ".." resolved (never above the root) and empty components dropped. Pure text: it never
// looks at a disk, so every host parses paths the same way.
struct DrivePath {
    char letter = 'c'; // lower case
    std::vector<std::string> components;

    // "C:\" for the root, "C:\DL\HYO" below it: upper-case letter, single backslashes.
    std::string text() const { return text(components.size()); }
    // The path of the first `count` components (0: the root).
    std::string text(std::size_t count) const;
};

// "C:\DL\HYO", "c:/dl", "C:\\DL\\\\HYO", "C:", "C:\". A drive-relative "C:DL" is taken from the
// root, as the program never keeps relative paths. std::nullopt when the text is not a drive path.
std::optional<DrivePath> parse_drive_path(std::string_view text);

// A drive path in its plain form (DrivePath::text); std::nullopt when the text is not a drive path.
std::optional<std::string> normalised_windows_path(std::string_view windows_path);

} // namespace platform
