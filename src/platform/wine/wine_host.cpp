#include "platform/wine/wine_host.h"

#include "platform/error.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "platform/wine/file_names.h"
#include "platform/wine/process.h"
#include "platform/wine/starter/protocol.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view label_file_name = ".windows-label";

fs::path dosdevices(const fs::path& prefix) {
    return prefix / "dosdevices";
}

// Where dosdevices/<letter>: points, relative targets taken from dosdevices/.
std::optional<fs::path> link_target(const fs::path& prefix, char letter) {
    std::error_code error;
    const fs::path link = dosdevices(prefix) / std::string{letter, ':'};
    fs::path target = fs::read_symlink(link, error);
    if (error)
        return std::nullopt;
    if (target.is_relative())
        target = dosdevices(prefix) / target;
    target = target.lexically_normal();
    if (target.has_relative_path() && !target.has_filename())
        target = target.parent_path();
    return target;
}

// The letters that have a link, in order. Wine names them "c:"; "c::" (the raw device) and any
// other name are no drives.
std::vector<char> drive_letters(const fs::path& prefix) {
    std::vector<char> letters;
    std::error_code error;
    for (fs::directory_iterator it(dosdevices(prefix), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 2 && name[0] >= 'a' && name[0] <= 'z' && name[1] == ':' && it->is_symlink(error))
            letters.push_back(name[0]);
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

std::string read_label(const fs::path& root) {
    std::ifstream in(root / label_file_name, std::ios::binary);
    std::string label;
    if (!in || !std::getline(in, label))
        return {};
    while (!label.empty() && (label.back() == '\r' || label.back() == '\n'))
        label.pop_back();
    return label;
}

Drive make_drive(char letter, const fs::path& root) {
    std::error_code error;
    const bool ready = fs::is_directory(root, error);
    std::string label = ready ? read_label(root) : std::string();
    return {letter, ready, letter == 'a' || letter == 'b', std::move(label)};
}

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

WineHost::WineHost(std::filesystem::path prefix, std::optional<std::filesystem::path> starter)
    : m_prefix(std::move(prefix)), m_starter(std::move(starter)) {}

std::optional<std::filesystem::path> WineHost::installed_starter() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    fs::path starter = program.parent_path() / wine::starter::file_name;
    if (!fs::is_regular_file(starter, error))
        return std::nullopt;
    return starter;
}

std::filesystem::path WineHost::windows_directory() const {
    fs::path folder = m_prefix;
    for (const std::string_view name : {"drive_c", "windows"})
        folder /= wine::find_entry(folder, name).value_or(std::string(name));
    return folder;
}

std::vector<Drive> WineHost::drives() const {
    std::vector<Drive> drives;
    for (const char letter : drive_letters(m_prefix)) {
        if (const std::optional<fs::path> root = link_target(m_prefix, letter))
            drives.push_back(make_drive(letter, *root));
    }
    return drives;
}

std::optional<Drive> WineHost::drive(char letter) const {
    const std::optional<fs::path> root = drive_root(letter);
    if (!root)
        return std::nullopt;
    return make_drive(ascii_lower(letter), *root);
}

std::optional<std::filesystem::path> WineHost::drive_root(char letter) const {
    letter = ascii_lower(letter);
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    return link_target(m_prefix, letter);
}

std::optional<std::string> WineHost::existing_folder(std::string_view windows_path) const {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    const std::optional<fs::path> host = path ? to_host(windows_path) : std::nullopt;
    std::error_code error;
    if (!host || !fs::is_directory(*host, error))
        return std::nullopt;
    // to_host() matched each folder ignoring case; give back the names as they are on disk.
    DrivePath on_disk = *path;
    fs::path folder = *host;
    for (std::size_t i = on_disk.components.size(); i > 0; --i) {
        on_disk.components[i - 1] = folder.filename().string();
        folder = folder.parent_path();
    }
    return on_disk.text();
}

std::vector<std::string> WineHost::subfolders(std::string_view windows_path) const {
    std::vector<std::string> names;
    const std::optional<fs::path> host = to_host(windows_path);
    if (!host)
        return names;
    std::error_code error;
    for (fs::directory_iterator it(*host, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code kind_error;
        if (!name.empty() && name.front() != '.' && it->is_directory(kind_error))
            names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::filesystem::path> WineHost::to_host(std::string_view windows_path) const {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        return std::nullopt;
    std::optional<fs::path> host = link_target(m_prefix, path->letter);
    if (!host)
        return std::nullopt;
    // Once a component is missing, nothing below it can be on disk.
    bool on_disk = true;
    for (const std::string& component : path->components) {
        std::optional<std::string> entry = on_disk ? wine::find_entry(*host, component) : std::nullopt;
        on_disk = entry.has_value();
        *host /= entry.value_or(component);
    }
    return host;
}

std::optional<std::string> WineHost::to_windows(const std::filesystem::path& host_path) const {
    std::vector<std::pair<char, FileIdentity>> roots;
    for (const char letter : drive_letters(m_prefix)) {
        if (const std::optional<fs::path> target = link_target(m_prefix, letter))
            if (const std::optional<FileIdentity> root = identity(*target))
                roots.emplace_back(letter, *root);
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
        if (const std::optional<FileIdentity> here = identity(folder)) {
            const auto root = std::find_if(roots.begin(), roots.end(),
                                           [&](const auto& drive) { return drive.second == *here; });
            if (root != roots.end()) {
                std::reverse(below.begin(), below.end());
                return DrivePath{root->first, std::move(below)}.text();
            }
        }
        if (!folder.has_relative_path())
            return std::nullopt;
        below.push_back(folder.filename().string());
        folder = folder.parent_path();
    }
}

std::string WineHost::current_folder(char letter) const {
    letter = ascii_lower(letter);
    const auto found = m_current_folders.find(letter);
    if (found != m_current_folders.end())
        return found->second;
    return DrivePath{letter, {}}.text();
}

void WineHost::set_current_folder(std::string_view windows_path) {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        throw path_not_found();
    const std::optional<Drive> found = drive(path->letter);
    if (!found || !found->ready)
        throw device_unavailable();
    std::error_code error;
    const std::optional<fs::path> host = to_host(windows_path);
    if (!host || !fs::is_directory(*host, error))
        throw path_not_found();
    m_current_folders[path->letter] = path->text();
    m_current_drive = path->letter;
}

void WineHost::start_program(std::string_view program, std::string_view command_line) const {
    wine::start_program(*this, program, command_line);
}

} // namespace platform
