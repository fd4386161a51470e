#pragma once

#include "platform/ui/types.h"

// The main window's places in twips, as its table gives them: FRM_MAIN lays itself out from
// them, and the start-up benchmarks' fair floors make the same window the plain way from them. A
// control in a frame is placed in its frame.
namespace app::frm_main_places {

inline constexpr platform::ui::Size client{6285, 5040};
inline constexpr platform::ui::Rect Frame2{90, 135, 6090, 2175};
// The kinds' buttons in Frame2, in table order: four down the left, the rest down the right.
constexpr platform::ui::Rect CMD_YOYAKU(int index) {
    constexpr int left_column = 405, right_column = 3060, width = 2600, height = 375;
    constexpr int rows[] = {360, 765, 1170, 1575};
    return index < 4 ? platform::ui::Rect{left_column, rows[index], width, height}
                     : platform::ui::Rect{right_column, rows[index - 4], width, height};
}
inline constexpr platform::ui::Rect CMD_YOYAKU2{3060, 1575, 2600, 375};
inline constexpr platform::ui::Rect Frame3{90, 2385, 6090, 1770};
inline constexpr platform::ui::Rect List1{135, 270, 5820, 1320};
inline constexpr platform::ui::Rect Frame1{90, 4185, 3300, 690};
inline constexpr platform::ui::Rect Check2{135, 270, 3075, 285};
inline constexpr platform::ui::Rect Command1{3465, 4275, 2715, 600};

} // namespace app::frm_main_places
