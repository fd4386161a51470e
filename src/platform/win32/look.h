#pragma once

#include "platform/ui/types.h"
#include "platform/windows_common/wide_text.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::win32 {

// How the windows' twips, colours, pointers and texts look in Win32. Twips are 1440 a logical
// inch, so a window's pixels are its twips times its monitor's dots per inch over 1440 (15
// twips a pixel at 96 dpi, 10 at 144).
inline constexpr int twips_per_inch = 1440;

int to_pixels(int twips, int dpi);
RECT to_pixels(const ui::Rect& place, int dpi);
int to_twips(int pixels, int dpi);

COLORREF to_colorref(ui::Colour colour);
// nullptr for the default pointer: the window's own.
LPCWSTR cursor_name(ui::MousePointer pointer);

using platform::windows_common::to_utf8;
using platform::windows_common::to_wide;
// Every line break, "\r", "\n" or "\r\n", becomes the "\r\n" that Win32 controls break at.
std::wstring to_display_text(std::string_view utf8);

} // namespace platform::win32
