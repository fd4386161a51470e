/*
 * Takes drive paths apart and puts them together as text; normalised_windows_path() is the one
 * followed by the other.
 */
#include "platform/windows_path.h"

#include "platform/text.h"

namespace platform {

// With components DL and HYO, a count of 1 gives "C:\DL". A count beyond the end gives the whole
// path.
std::string DrivePath::text(std::size_t count) const {
    std::string path{ascii_upper(letter), ':', '\\'};
    for (std::size_t i = 0; i < count && i < components.size(); ++i) {
        if (i > 0)
            path += '\\';
        path += components[i];
    }
    return path;
}

std::optional<DrivePath> parse_drive_path(std::string_view text) {
    if (text.size() < 2 || !is_ascii_letter(text[0]) || text[1] != ':')
        return std::nullopt;
    DrivePath path{ascii_lower(text[0]), {}};
    std::string_view rest = text.substr(2);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\\/");
        const std::string_view component = rest.substr(0, end);
        // The last component has no separator after it; emptying the rest ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (component.empty() || component == ".")
            continue;
        // At the root there is nothing to remove, so "C:\DL\..\..\HYO" gives "C:\HYO".
        if (component == "..") {
            if (!path.components.empty())
                path.components.pop_back();
            continue;
        }
        path.components.emplace_back(component);
    }
    return path;
}

std::optional<std::string> normalised_windows_path(std::string_view windows_path) {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        return std::nullopt;
    return path->text();
}

} // namespace platform
