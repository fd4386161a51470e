/*
 * Converts between the toolkit's neutral values and what Win32 calls take: lengths, rectangles,
 * colours, cursors and line breaks. The functions keep no state, and lengths go through MulDiv,
 * which rounds to the nearest whole number.
 */
#include "platform/win32/look.h"

namespace platform::win32 {

int to_pixels(int twips, int dpi) {
    return MulDiv(twips, dpi, twips_per_inch);
}

RECT to_pixels(const ui::Rect& place, int dpi) {
    const int left = to_pixels(place.left, dpi);
    const int top = to_pixels(place.top, dpi);
    // Width and height are rounded apart from the position, so equal controls stay equally large
    // wherever they stand. At 96 dpi, left 100 and width 1000 give 7 + 67 = 74, though 1100 alone
    // would give 73.
    return {left, top, left + to_pixels(place.width, dpi), top + to_pixels(place.height, dpi)};
}

int to_twips(int pixels, int dpi) {
    return MulDiv(pixels, twips_per_inch, dpi);
}

COLORREF to_colorref(ui::Colour colour) {
    // The tables' &H00BBGGRR& is a COLORREF already.
    return RGB(colour.red(), colour.green(), colour.blue());
}

LPCWSTR cursor_name(ui::MousePointer pointer) {
    switch (pointer) {
    case ui::MousePointer::Default:
        return nullptr;
    case ui::MousePointer::Arrow:
        return IDC_ARROW;
    case ui::MousePointer::IBeam:
        return IDC_IBEAM;
    case ui::MousePointer::Hourglass:
        return IDC_WAIT;
    }
    return nullptr;
}

std::wstring to_display_text(std::string_view utf8) {
    const std::wstring wide = to_wide(utf8);
    std::wstring display;
    display.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\r' || wide[i] == L'\n') {
            display += L"\r\n";
            if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n')
                ++i;
        } else {
            display += wide[i];
        }
    }
    return display;
}

} // namespace platform::win32
