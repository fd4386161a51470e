#pragma once

#include "toolkit_driver.h"

#include <windows.h>

// What the Win32 toolkit's own tests reach beyond the suite's driver: the program's windows by
// name, and places and sizes in pixels.
namespace win32_tests {

using toolkit_tests::course_editor;
using toolkit_tests::folder_dialog;
using toolkit_tests::personnel_dialog;
using toolkit_tests::Pixels;
using toolkit_tests::ProgramWindow;
using toolkit_tests::version_window;

// The window's client rectangle of one of its controls.
inline RECT client_rect_of(HWND parent, HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

inline Pixels client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {0, 0, client.right, client.bottom};
}

// Where a control's window lies in its parent's client area.
inline Pixels place_in(HWND parent, HWND control) {
    const RECT place = client_rect_of(parent, control);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// The middle of one line of a list box, in its client area.
inline POINT centre_of_line(HWND list, int line) {
    RECT place{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&place));
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

} // namespace win32_tests
