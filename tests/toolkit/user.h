#pragma once

#include <ostream>
#include <string>

// What a user does and sees, in the words every toolkit's driver takes (see suite.h).
namespace toolkit_tests {

enum class Key { Tab, Escape, Return, Space, Left, End, Backspace, Insert, PageDown, Down, F4, V };
enum class Modifiers { None, Shift, Control };
enum class Clicks { Single, Double };
// How text arrives that is not typed: the edit menu's paste, Shift+Insert, an input method.
enum class Paste { Paste, ShiftInsert, InputMethod };

// A place or size in pixels, comparable and printable.
struct Pixels {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Pixels&, const Pixels&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Pixels& p) {
        return out << p.left << "," << p.top << " " << p.width << "x" << p.height;
    }
};

// A message box as the user sees it.
struct Message {
    std::string text;
    std::string title;
    bool warning = false; // the exclamation icon
    bool only_ok = false; // one OK button and no other
};

// A window of the program and how a user opens it from the main window (which waits in the
// handler until it closes): by a menu item or a button.
struct ProgramWindow {
    const char* form;
    enum { MenuItem, Button } by;
    const char* opener;

    template <class D> void open(D& d) const {
        if (by == MenuItem)
            d.choose_menu_item(*d.main, opener);
        else
            d.click(*d.main, opener);
    }
};

inline const ProgramWindow version_window{"FRM_VERSION", ProgramWindow::MenuItem, "VER"};
inline const ProgramWindow course_editor{"FRM_YOYAKU", ProgramWindow::Button, "CMD_YOYAKU(0)"};
inline const ProgramWindow personnel_dialog{"FRM_YOYAKU2", ProgramWindow::Button, "CMD_YOYAKU2"};
inline const ProgramWindow folder_dialog{"Frm_DOWNLOAD", ProgramWindow::MenuItem, "HYO"};

} // namespace toolkit_tests
