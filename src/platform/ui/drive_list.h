#pragma once

#include "platform/host.h"
#include "platform/ui/control.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// The drive list: one entry a drive of the host ("c: [SYSTEM]", "a:") and the selected one.
// Picking an entry or setting the drive from code fires Change when the drive changes. It reads
// the drives when built and on refresh(); it never opens a drive, so a drive with no disk can
// be selected (the folder list is the one that finds the disk missing).
class DriveList : public Control {
public:
    DriveList(Form& form, std::string name, Rect place, const Host& host, Frame* container = nullptr);

    const std::vector<std::string>& items() const { return m_items; }
    int list_count() const { return static_cast<int>(m_items.size()); }
    int list_index() const { return m_list_index; }
    // The selected entry as shown, "c: [SYSTEM]"; "" when there is none.
    std::string drive() const;
    // Selects the drive named by the first letter of `text`, in either case ("C:\DL", "c", "C:").
    // Error 68 when that letter is no drive of the list; nothing changes then.
    void set_drive(std::string_view text);
    // Reads the host's drives again, keeping the selected letter while it is still a drive.
    void refresh();
    bool can_take_focus() const override { return true; }

    // The user picks an entry.
    void select(int index);
    std::function<void()> on_change;

private:
    void read_drives();
    void choose(int index);

    const Host& m_host;
    std::vector<char> m_letters;
    std::vector<std::string> m_items;
    int m_list_index = -1;
};

} // namespace platform::ui
