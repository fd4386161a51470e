/*
 * Looks a name up in a folder without regard to ASCII case, trying the exact spelling before it
 * scans the entries.
 */
#include "platform/wine/file_names.h"

#include "platform/text.h"

#include <system_error>

namespace platform::wine {

namespace fs = std::filesystem;

std::optional<std::string> find_entry(const fs::path& folder, std::string_view name) {
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is missing still counts as an
    // entry.
    if (fs::symlink_status(folder / name, error).type() != fs::file_type::not_found && !error)
        return std::string(name);
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (equal_ignoring_ascii_case(entry, name) && (!found || entry < *found))
            found = std::move(entry);
    }
    return found;
}

} // namespace platform::wine
