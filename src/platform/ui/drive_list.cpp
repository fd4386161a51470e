/*
 * Keeps two parallel lists filled from the host's drives, the letters to search by and the texts
 * to show, so one index serves both. A pick by the user and a drive set from code meet in
 * choose(), the one place that fires Change. Building the list and refreshing it move the
 * selection without that event.
 */
#include "platform/ui/drive_list.h"

#include "platform/error.h"
#include "platform/text.h"

#include <algorithm>

namespace platform::ui {

namespace {

std::string entry_text(const Drive& drive) {
    std::string text{drive.letter, ':'};
    if (!drive.removable && !drive.label.empty())
        text += " [" + drive.label + "]";
    return text;
}

} // namespace

DriveList::DriveList(Form& form, std::string name, Rect place, const Host& host, Frame* container)
    : Control(form, ControlKind::DriveList, std::move(name), place, container), m_host(host) {
    read_drives();
    const auto current = std::find(m_letters.begin(), m_letters.end(), m_host.current_drive());
    if (current != m_letters.end())
        m_list_index = static_cast<int>(current - m_letters.begin());
    else if (!m_letters.empty())
        m_list_index = 0;
}

std::string DriveList::drive() const {
    return m_list_index < 0 ? std::string() : m_items[static_cast<std::size_t>(m_list_index)];
}

void DriveList::set_drive(std::string_view text) {
    const char letter = text.empty() ? '\0' : ascii_lower(text.front());
    const auto found = std::find(m_letters.begin(), m_letters.end(), letter);
    // Tested before choose(), so a throw leaves the selection alone. Empty text gives '\0', which
    // fails the range test. The letter is folded to lower case, so a match relies on the host
    // giving lower-case letters.
    if (letter < 'a' || letter > 'z' || found == m_letters.end())
        throw device_unavailable();
    choose(static_cast<int>(found - m_letters.begin()));
}

void DriveList::refresh() {
    // The letter is saved because the index may mean another drive after the rebuild: with a, c, d
    // and d selected, index 2 becomes 1 once a is gone.
    const char selected = m_list_index < 0 ? '\0' : m_letters[static_cast<std::size_t>(m_list_index)];
    read_drives();
    const auto found = std::find(m_letters.begin(), m_letters.end(), selected);
    m_list_index = found == m_letters.end() ? -1 : static_cast<int>(found - m_letters.begin());
    changed(Property::Items);
    changed(Property::Drive);
}

void DriveList::select(int index) {
    if (takes_input() && index >= 0 && index < list_count())
        choose(index);
}

void DriveList::read_drives() {
    m_letters.clear();
    m_items.clear();
    for (const Drive& drive : m_host.drives()) {
        m_letters.push_back(drive.letter);
        m_items.push_back(entry_text(drive));
    }
}

void DriveList::choose(int index) {
    if (index == m_list_index)
        return;
    m_list_index = index;
    changed(Property::Drive);
    if (on_change)
        on_change();
}

} // namespace platform::ui
