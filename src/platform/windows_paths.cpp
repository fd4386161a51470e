/*
 * Translates between Windows drive paths and host paths through the links in a Wine prefix's
 * dosdevices folder. to_host() starts at a drive's target and goes down by component, matching
 * names without regard to ASCII case; to_windows() climbs from a host path until it meets a
 * drive's root. Links and folders are read from disk at each call. The current folders and the
 * current drive are kept in the object, and set_current_folder() changes them once its checks have
 * passed.
 */
#include "platform/windows_paths.h"

#include "platform/error.h"
#include "platform/text.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file in a drive's root folder; read_label() takes its first line as the drive's label.
constexpr std::string_view label_file_name = ".windows-label";

struct DrivePath {
    char letter; // lower case
    std::vector<std::string> components;
};

// "C:\DL\HYO", "c:/dl", "C:\\DL\\\\HYO", "C:", "C:\". A drive-relative "C:DL" is taken from the
// root, as the program never keeps relative paths.
std::optional<DrivePath> parse_drive_path(std::string_view text) {
    if (text.size() < 2 || !is_ascii_letter(text[0]) || text[1] != ':')
        return std::nullopt;
    DrivePath path{ascii_lower(text[0]), {}};
    std::string_view rest = text.substr(2);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\\/");
        const std::string_view component = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (component.empty() || component == ".")
            continue;
        // ".." is resolved as text, before any link on disk is followed, and is dropped at the
        // root: "C:\..\DL" is "C:\DL".
        if (component == "..") {
            if (!path.components.empty())
                path.components.pop_back();
            continue;
        }
        path.components.emplace_back(component);
    }
    return path;
}

// The separator goes before the second and later components, so no components give "C:\" and DL
// and HYO give "C:\DL\HYO".
std::string format_drive_path(char letter, const std::vector<std::string>& components) {
    std::string text{ascii_upper(letter), ':', '\\'};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            text += '\\';
        text += components[i];
    }
    return text;
}

// The entry of `folder` called `name`: that spelling when it exists, otherwise the first in byte
// order that differs only in ASCII case.
std::optional<std::string> find_entry(const fs::path& folder, std::string_view name) {
    std::error_code error;
    // Looks at the entry itself and not at what it points to, so a link with a missing target
    // still counts as found.
    if (fs::symlink_status(folder / name, error).type() != fs::file_type::not_found && !error)
        return std::string(name);
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        // A directory is listed in no fixed order; taking the smallest name keeps the answer
        // stable. For "dl" with both "Dl" and "DL" present it is "DL", as "L" sorts before "l".
        if (equal_ignoring_ascii_case(entry, name) && (!found || entry < *found))
            found = std::move(entry);
    }
    return found;
}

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
    // Turns <prefix>/dosdevices/../drive_c into <prefix>/drive_c.
    target = target.lexically_normal();
    // A target such as /mnt/usb/ ends in an empty file name, and parent_path() takes just the
    // slash away. The root "/" has no relative path and stays as it is.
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

// Gives an empty label when the file is missing or empty. The bytes are taken as they stand,
// except that the "\r" of a Windows line ending is removed.
std::string read_label(const fs::path& root) {
    std::ifstream in(root / label_file_name, std::ios::binary);
    std::string label;
    if (!in || !std::getline(in, label))
        return {};
    while (!label.empty() && (label.back() == '\r' || label.back() == '\n'))
        label.pop_back();
    return label;
}

WinePrefix::Drive make_drive(char letter, fs::path target) {
    std::error_code error;
    // A link whose target is missing, such as a disk not mounted, still makes a drive, but one
    // that is not ready.
    const bool ready = fs::is_directory(target, error);
    // The label is read before the target is moved into the result below.
    std::string label = ready ? read_label(target) : std::string();
    return {letter, std::move(target), ready, letter == 'a' || letter == 'b', std::move(label)};
}

// Device and inode together identify a folder whichever path led to it, so to_windows() can
// compare folders reached through different links or spellings.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity(const fs::path& path) {
    struct stat info {};
    // stat() follows links, so a link and the folder it points to have the same identity. A path
    // that does not exist has none.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

std::optional<std::string> normalised_windows_path(std::string_view windows_path) {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        return std::nullopt;
    return format_drive_path(path->letter, path->components);
}

WinePrefix::WinePrefix(std::filesystem::path prefix) : m_prefix(std::move(prefix)) {}

std::filesystem::path WinePrefix::windows_directory() const {
    fs::path folder = m_prefix;
    // The second name is looked up in the folder found by the first. A name not on disk is used as
    // written, so a path comes back even for an empty prefix.
    for (const std::string_view name : {"drive_c", "windows"})
        folder /= find_entry(folder, name).value_or(std::string(name));
    return folder;
}

std::vector<WinePrefix::Drive> WinePrefix::drives() const {
    std::vector<Drive> drives;
    for (const char letter : drive_letters(m_prefix)) {
        if (std::optional<fs::path> target = link_target(m_prefix, letter))
            drives.push_back(make_drive(letter, std::move(*target)));
    }
    return drives;
}

std::optional<WinePrefix::Drive> WinePrefix::drive(char letter) const {
    letter = ascii_lower(letter);
    // Checked before the letter becomes part of a link's name.
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    std::optional<fs::path> target = link_target(m_prefix, letter);
    if (!target)
        return std::nullopt;
    return make_drive(letter, std::move(*target));
}

// Only a text that is not a drive path or a drive without a link gives std::nullopt. With DL on
// disk and "new" missing, "C:\dl\new" becomes DL/new below the drive's target, so a file yet to be
// created has a host path too.
std::optional<std::filesystem::path> WinePrefix::to_host(std::string_view windows_path) const {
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

std::optional<std::string> WinePrefix::to_windows(const std::filesystem::path& host_path) const {
    // Drives whose target cannot be read are left out, as no folder could match them.
    std::vector<std::pair<char, FileIdentity>> roots;
    for (const char letter : drive_letters(m_prefix)) {
        if (const std::optional<fs::path> target = link_target(m_prefix, letter))
            if (const std::optional<FileIdentity> root = identity(*target))
                roots.emplace_back(letter, *root);
    }

    std::error_code error;
    // Makes a relative path absolute from the process's working folder and resolves "." and ".."
    // as text.
    fs::path folder = fs::absolute(host_path, error).lexically_normal();
    if (error)
        return std::nullopt;
    // A trailing slash would otherwise add an empty component to the result.
    if (folder.has_relative_path() && !folder.has_filename())
        folder = folder.parent_path();
    // Walk up from the path itself; the first folder that is a drive's root is the deepest one.
    std::vector<std::string> below;
    while (true) {
        // A path that does not exist has no identity; the climb goes on to its parents, so a file
        // not yet written can still be translated.
        if (const std::optional<FileIdentity> here = identity(folder)) {
            // The roots are in letter order, so when two drives share a folder the earlier letter
            // is taken.
            const auto root = std::find_if(roots.begin(), roots.end(),
                                           [&](const auto& drive) { return drive.second == *here; });
            if (root != roots.end()) {
                // Names were gathered from the bottom up. With Z: at "/" and C: at drive_c,
                // drive_c/DL/HYO collects HYO, then DL, and stops at drive_c: the answer is
                // "C:\DL\HYO", not a path on Z:.
                std::reverse(below.begin(), below.end());
                return format_drive_path(root->first, below);
            }
        }
        // The parent of "/" is "/" again, so without this test the loop would not end.
        if (!folder.has_relative_path())
            return std::nullopt;
        below.push_back(folder.filename().string());
        folder = folder.parent_path();
    }
}

// A drive with no folder set is at its root. Whether the drive exists is not checked here.
std::string WinePrefix::current_folder(char letter) const {
    letter = ascii_lower(letter);
    const auto found = m_current_folders.find(letter);
    if (found != m_current_folders.end())
        return found->second;
    return format_drive_path(letter, {});
}

// The checks come before the two assignments, so a throw leaves the current folder and drive as
// they were. The process's own working folder is not changed.
void WinePrefix::set_current_folder(std::string_view windows_path) {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        throw Error(ErrorNumber::PathNotFound, "パスが見つかりません。");
    const std::optional<Drive> found = drive(path->letter);
    if (!found || !found->ready)
        throw Error(ErrorNumber::DeviceUnavailable, "デバイスが準備されていません。");
    std::error_code error;
    const std::optional<fs::path> host = to_host(windows_path);
    if (!host || !fs::is_directory(*host, error))
        throw Error(ErrorNumber::PathNotFound, "パスが見つかりません。");
    // Stored in plain form with the caller's spelling: "c:/dl" is kept as "C:\dl" even when the
    // disk says DL.
    m_current_folders[path->letter] = format_drive_path(path->letter, path->components);
    m_current_drive = path->letter;
}

} // namespace platform
