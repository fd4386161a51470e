#include "platform/win32/look.h"

namespace platform::win32 {

int to_pixels(int twips, int dpi) {
    return MulDiv(twips, dpi, twips_per_inch);
}

RECT to_pixels(const ui::Rect& place, int dpi) {
    const int left = to_pixels(place.left, dpi);
    const int top = to_pixels(place.top, dpi);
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

std::wstring to_wide(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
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
