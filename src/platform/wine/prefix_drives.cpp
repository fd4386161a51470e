/*
 * Reads the symbolic links in a prefix's dosdevices folder as drives and maps paths both ways
 * through them. Going to the host, a path is parsed, its drive's link resolved, and the components
 * are then matched one folder at a time. Going back, the path is climbed towards the root until a
 * folder has the same device and inode as a drive's target.
 */
#include "platform/wine/prefix_drives.h"

#include "platform/text.h"
#include "platform/windows_path.h"
#include "platform/wine/file_names.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace platform::wine {
namespace {

namespace fs = std::filesystem;

fs::path dosdevices(const fs::path& prefix) {
    return prefix / "dosdevices";
}

// Where dosdevices/<letter>: points, relative targets taken from dosdevices/.
std::optional<fs::path> link_target(const fs::path& prefix, char letter) {
    std::error_code error;
    const fs::path link = dosdevices(prefix) / std::string{letter, ':'};
    fs::path target = fs::read_symlink(link, error);
    // Fails both when there is no such entry and when it is not a symbolic link, so a plain folder
    // named c: is no drive.
    if (error)
        return std::nullopt;
    if (target.is_relative())
        target = dosdevices(prefix) / target;
    target = target.lexically_normal();
    // A target such as ../drive_c/ keeps its final slash when normalised, leaving an empty last
    // component; parent_path drops it. For / there is no relative part, so the root stays whole.
    if (target.has_relative_path() && !target.has_filename())
        target = target.parent_path();
    return target;
}

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity(const fs::path& path) {
    struct stat info {};
    // stat follows links, so a link and the folder it leads to get the same identity.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

// Wine names the links "c:"; "c::" (the raw device) and any other name are no drives.
std::vector<char> PrefixDrives::letters() const {
    std::vector<char> letters;
    std::error_code error;
    for (fs::directory_iterator it(dosdevices(m_prefix), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 2 && name[0] >= 'a' && name[0] <= 'z' && name[1] == ':' && it->is_symlink(error))
            letters.push_back(name[0]);
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

std::optional<fs::path> PrefixDrives::root(char letter) const {
    letter = ascii_lower(letter);
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    return link_target(m_prefix, letter);
}

std::optional<fs::path> PrefixDrives::to_host(std::string_view windows_path) const {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        return std::nullopt;
    std::optional<fs::path> host = link_target(m_prefix, path->letter);
    if (!host)
        return std::nullopt;
    // Once a component is missing, nothing below it can be on disk.
    bool on_disk = true;
    for (const std::string& component : path->components) {
        std::optional<std::string> entry = on_disk ? find_entry(*host, component) : std::nullopt;
        on_disk = entry.has_value();
        *host /= entry.value_or(component);
    }
    return host;
}

std::optional<std::string> PrefixDrives::to_windows(const fs::path& host_path) const {
    std::vector<std::pair<char, FileIdentity>> roots;
    for (const char letter : letters()) {
        if (const std::optional<fs::path> target = link_target(m_prefix, letter))
            if (const std::optional<FileIdentity> found = identity(*target))
                roots.emplace_back(letter, *found);
    }

    std::error_code error;
    fs::path folder = fs::absolute(host_path, error).lexically_normal();
    if (error)
        return std::nullopt;
    if (folder.has_relative_path() && !folder.has_filename())
        folder = folder.parent_path();
    // Walk up from the path itself; the first folder that is a drive's root is the deepest one.
    std::vector<std::string> below;
    while (true) {
        // A path that does not exist yet has no identity; its name is still collected and the
        // climb goes on from its parent.
        if (const std::optional<FileIdentity> here = identity(folder)) {
            // Letters come sorted, so when two drives share a target the lower letter is chosen.
            const auto drive = std::find_if(roots.begin(), roots.end(),
                                            [&](const auto& candidate) { return candidate.second == *here; });
            if (drive != roots.end()) {
                // Names were gathered from the deepest up: for DL/HYO under a drive's root the
                // list holds HYO, DL and must be turned round.
                std::reverse(below.begin(), below.end());
                return DrivePath{drive->first, std::move(below)}.text();
            }
        }
        // Tested after the comparison, so that a drive pointing at / itself is still matched.
        if (!folder.has_relative_path())
            return std::nullopt;
        below.push_back(folder.filename().string());
        folder = folder.parent_path();
    }
}

} // namespace platform::wine
