#pragma once

#include "platform/host.h"
#include "platform/ui/control.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class FolderLook { Open, Closed };

// One line of a folder list: the root ("c:\"), an ancestor, the current folder or one of its
// subfolders, with its depth and its full Windows path.
struct FolderLine {
    std::string text;
    int indent = 0;
    FolderLook look = FolderLook::Closed;
    std::string path;
    friend bool operator==(const FolderLine&, const FolderLine&) = default;
};

// The folder list: the current folder of one drive as a full Windows path ("C:\DL\HYO") and
// the lines that show it: the root, each folder down to the current one (open), then the
// current folder's subfolders (closed), each one step further in. A single click only
// highlights a line; a double click makes its folder current and fires Change. It reads the
// folders through the host and never changes the process's current folders.
class FolderList : public Control {
public:
    FolderList(Form& form, std::string name, Rect place, const Host& host, Frame* container = nullptr);

    // "" only when the process's current folder could not be opened when the list was built.
    const std::string& path() const { return m_path; }
    // A full path, a bare drive ("D:", that drive's current folder of the process) or a path on
    // a drive relative to that folder ("D:DL"). Error 68 when the drive has no link or no disk,
    // error 76 when the folder is missing or the text names no drive; nothing changes then.
    // Change fires when the current folder changed.
    void set_path(std::string_view text);

    const std::vector<FolderLine>& lines() const { return m_lines; }
    int list_count() const { return static_cast<int>(m_lines.size()); }
    // The highlighted line: the current folder's after each change of path.
    int list_index() const { return m_list_index; }
    // The line of the current folder.
    int current_index() const { return m_current_index; }
    // Reads the current folder's subfolders again.
    void refresh();
    bool can_take_focus() const override { return true; }

    // The user clicks a line once.
    void highlight(int index);
    // The user double-clicks a line. A folder that has gone meanwhile only refreshes the lines.
    void activate(int index);
    std::function<void()> on_change;

private:
    // The folder `text` names, spelled as on disk; throws as set_path() does.
    std::string resolve(std::string_view text) const;
    void build_lines();

    const Host& m_host;
    std::string m_path;
    std::vector<FolderLine> m_lines;
    int m_list_index = -1;
    int m_current_index = -1;
};

} // namespace platform::ui
