#include "platform/wine/wine_host.h"

#include "platform/error.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "platform/wine/file_names.h"
#include "platform/wine/process.h"
#include "platform/wine/starter/protocol.h"

#include <fstream>
#include <system_error>
#include <utility>

namespace platform::wine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view label_file_name = ".windows-label";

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

} // namespace

WineHost::WineHost(std::filesystem::path prefix, std::optional<std::filesystem::path> starter)
    : m_drives(std::move(prefix)), m_starter(std::move(starter)) {}

std::optional<std::filesystem::path> WineHost::installed_starter() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    // Beside the program in a build folder; from its folder to the private files once installed.
    for (const fs::path& folder :
         {program.parent_path(), program.parent_path() / RACEFEED_INSTALLED_STARTER_FOLDER}) {
        fs::path starter = (folder / wine::starter::file_name).lexically_normal();
        if (fs::is_regular_file(starter, error))
            return starter;
    }
    return std::nullopt;
}

std::filesystem::path WineHost::windows_directory() const {
    fs::path folder = m_drives.prefix();
    for (const std::string_view name : {"drive_c", "windows"})
        folder /= wine::find_entry(folder, name).value_or(std::string(name));
    return folder;
}

std::vector<Drive> WineHost::drives() const {
    std::vector<Drive> drives;
    for (const char letter : m_drives.letters()) {
        if (const std::optional<fs::path> root = m_drives.root(letter))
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
    wine::start_program(m_drives, m_starter, program, command_line);
}

} // namespace platform::wine
