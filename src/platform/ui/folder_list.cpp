#include "platform/ui/folder_list.h"

#include "platform/error.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform::ui {

namespace {

namespace fs = std::filesystem;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The folders of a path below its drive ("\DL\.\HYO\..\SEI" -> DL, SEI), never above the root.
std::vector<std::string> split_components(std::string_view below_drive) {
    std::vector<std::string> components;
    while (!below_drive.empty()) {
        const auto end = std::find_if(below_drive.begin(), below_drive.end(), is_separator);
        const std::string_view component(below_drive.begin(), end);
        below_drive.remove_prefix(component.size() + (end == below_drive.end() ? 0 : 1));
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            if (!components.empty())
                components.pop_back();
            continue;
        }
        components.emplace_back(component);
    }
    return components;
}

std::string join_path(char letter, const std::vector<std::string>& components, std::size_t count) {
    std::string path{ascii_upper(letter), ':', '\\'};
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            path += '\\';
        path += components[i];
    }
    return path;
}

// Sorted ignoring ASCII case, as the folder list shows them; byte order breaks ties.
bool folder_order(const std::string& a, const std::string& b) {
    const auto folded = [](const std::string& text) {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
        return lower;
    };
    const std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
}

[[noreturn]] void path_not_found() {
    throw Error(ErrorNumber::PathNotFound, "パスが見つかりません。");
}

} // namespace

FolderList::FolderList(Form& form, std::string name, Rect place, const WinePrefix& prefix, Frame* container)
    : Control(form, ControlKind::FolderList, std::move(name), place, container), m_prefix(prefix) {
    // A folder list starts in the process's current folder, as a fresh one does on Windows.
    try {
        m_path = resolve(m_prefix.current_folder(m_prefix.current_drive()));
        build_lines();
    } catch (const Error&) {
        m_path.clear();
    }
}

std::string FolderList::resolve(std::string_view text) const {
    if (text.size() < 2 || !is_ascii_letter(text[0]) || text[1] != ':')
        path_not_found();
    const char letter = ascii_lower(text[0]);
    const std::optional<WinePrefix::Drive> drive = m_prefix.drive(letter);
    if (!drive || !drive->ready)
        throw Error(ErrorNumber::DeviceUnavailable, "デバイスが準備されていません。");

    const std::string_view rest = text.substr(2);
    std::string full(text);
    if (rest.empty() || !is_separator(rest.front()))
        full = m_prefix.current_folder(letter) + "\\" + std::string(rest);
    std::vector<std::string> components = split_components(std::string_view(full).substr(2));

    const std::string written = join_path(letter, components, components.size());
    const std::optional<fs::path> host = m_prefix.to_host(written);
    std::error_code error;
    if (!host || !fs::is_directory(*host, error))
        path_not_found();
    // The prefix matched each folder ignoring case; keep the names as they are on disk.
    fs::path folder = *host;
    for (std::size_t i = components.size(); i > 0; --i) {
        components[i - 1] = folder.filename().string();
        folder = folder.parent_path();
    }
    return join_path(letter, components, components.size());
}

void FolderList::set_path(std::string_view text) {
    std::string path = resolve(text);
    const bool moved = path != m_path;
    m_path = std::move(path);
    build_lines();
    changed(Property::Path);
    changed(Property::Items);
    if (moved && on_change)
        on_change();
}

void FolderList::refresh() {
    build_lines();
    changed(Property::Items);
}

void FolderList::highlight(int index) {
    if (!takes_input() || index < 0 || index >= list_count() || index == m_list_index)
        return;
    m_list_index = index;
    changed(Property::ListIndex);
}

void FolderList::activate(int index) {
    if (!takes_input() || index < 0 || index >= list_count())
        return;
    const std::string target = m_lines[static_cast<std::size_t>(index)].path;
    try {
        set_path(target);
    } catch (const Error&) {
        refresh();
    }
}

void FolderList::build_lines() {
    m_lines.clear();
    m_list_index = m_current_index = -1;
    if (m_path.empty())
        return;
    const char letter = ascii_lower(m_path.front());
    const std::vector<std::string> components = split_components(std::string_view(m_path).substr(2));

    m_lines.push_back(
        {std::string{letter, ':', '\\'}, 0, FolderLook::Open, join_path(letter, components, 0)});
    for (std::size_t i = 0; i < components.size(); ++i)
        m_lines.push_back(
            {components[i], static_cast<int>(i) + 1, FolderLook::Open, join_path(letter, components, i + 1)});
    m_current_index = m_list_index = list_count() - 1;

    std::vector<std::string> subfolders;
    std::error_code error;
    if (const std::optional<fs::path> host = m_prefix.to_host(m_path)) {
        for (fs::directory_iterator it(*host, error), end; !error && it != end; it.increment(error)) {
            std::string name = it->path().filename().string();
            std::error_code kind_error;
            // Names starting with a dot are hidden on the prefix's drives.
            if (!name.empty() && name.front() != '.' && it->is_directory(kind_error))
                subfolders.push_back(std::move(name));
        }
    }
    std::sort(subfolders.begin(), subfolders.end(), folder_order);
    const std::string parent = components.empty() ? m_path : m_path + "\\";
    const int indent = static_cast<int>(components.size()) + 1;
    for (std::string& name : subfolders) {
        std::string path = parent + name;
        m_lines.push_back({std::move(name), indent, FolderLook::Closed, std::move(path)});
    }
}

} // namespace platform::ui
