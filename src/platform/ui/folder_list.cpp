/*
 * Turns a path text into an existing folder and rebuilds the lines around it. resolve() does the
 * checking and throws before set_path() touches a member. build_lines() then derives the lines and
 * both indexes from m_path and the host's subfolders. A double click goes through set_path() with
 * the path kept in its line, so it meets the same checks and events as a path set from code.
 */
#include "platform/ui/folder_list.h"

#include "platform/error.h"
#include "platform/text.h"
#include "platform/windows_path.h"

#include <algorithm>

namespace platform::ui {

namespace {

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

} // namespace

FolderList::FolderList(Form& form, std::string name, Rect place, const Host& host, Frame* container)
    : Control(form, ControlKind::FolderList, std::move(name), place, container), m_host(host) {
    // A folder list starts in the process's current folder, as a fresh one does on Windows.
    try {
        m_path = resolve(m_host.current_folder(m_host.current_drive()));
        build_lines();
    } catch (const Error&) {
        m_path.clear();
    }
}

std::string FolderList::resolve(std::string_view text) const {
    if (text.size() < 2 || !is_ascii_letter(text[0]) || text[1] != ':')
        throw path_not_found();
    const char letter = ascii_lower(text[0]);
    const std::optional<Drive> drive = m_host.drive(letter);
    if (!drive || !drive->ready)
        throw device_unavailable();

    const std::string_view rest = text.substr(2);
    std::string full(text);
    // Without a slash after the colon the text is relative: with "D:\WORK" current on the drive,
    // "D:DL" becomes "D:\WORK\DL".
    if (rest.empty() || (rest.front() != '\\' && rest.front() != '/'))
        full = m_host.current_folder(letter) + "\\" + std::string(rest);
    const std::optional<std::string> folder = m_host.existing_folder(full);
    if (!folder)
        throw path_not_found();
    return *folder;
}

void FolderList::set_path(std::string_view text) {
    std::string path = resolve(text);
    // Compared before m_path is overwritten. Setting the same folder again still rebuilds the
    // lines and tells the toolkit, but fires no Change.
    const bool moved = path != m_path;
    m_path = std::move(path);
    build_lines();
    changed(Property::Path);
    changed(Property::Items);
    if (moved && on_change)
        on_change();
}

void FolderList::refresh() {
    // This also puts the highlight back on the current folder's line.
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
    // A copy, since set_path() takes only a view and clears m_lines on its way.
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
    const std::optional<DrivePath> path = parse_drive_path(m_path);
    if (!path)
        return;
    const std::vector<std::string>& components = path->components;

    m_lines.push_back({std::string{path->letter, ':', '\\'}, 0, FolderLook::Open, path->text(0)});
    for (std::size_t i = 0; i < components.size(); ++i)
        m_lines.push_back({components[i], static_cast<int>(i) + 1, FolderLook::Open, path->text(i + 1)});
    m_current_index = m_list_index = list_count() - 1;

    std::vector<std::string> subfolders = m_host.subfolders(m_path);
    std::sort(subfolders.begin(), subfolders.end(), folder_order);
    // The root is joined as it stands; a deeper folder needs the separator added.
    const std::string parent = components.empty() ? m_path : m_path + "\\";
    const int indent = static_cast<int>(components.size()) + 1;
    for (std::string& name : subfolders) {
        // Built before the name is moved into its line.
        std::string folder = parent + name;
        m_lines.push_back({std::move(name), indent, FolderLook::Closed, std::move(folder)});
    }
}

} // namespace platform::ui
