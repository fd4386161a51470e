// racefeed_win32_fair_floor [--kernel32-startup]: the program's main window made the plain way,
// as the yardstick of the Windows start-up benchmark. The same window as racefeed.exe's: its
// title, styles, client size at the monitor's DPI, place (the screen's middle), icon, manifest
// and three menus, and the same fourteen child windows (three group boxes, nine push buttons,
// the list box and the check box) with their classes, styles, places, captions, z-order and
// font, the first button focused; and nothing else: no profile, no forms, no keyboard of its
// own. With --kernel32-startup it first makes the start-up's reads and writes of RACEFEED.INI
// through kernel32's profile functions, as the program did before it had its own store. Its
// close box ends it with status 0.

#include "app/frm_main_places.h"
#include "kernel32_startup.h"
#include "profile/tables.h"

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

namespace places = app::frm_main_places;

constexpr int twips_per_inch = 1440;

std::wstring wide(std::string_view utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

struct Child {
    const wchar_t* window_class;
    std::wstring caption;
    DWORD style;
    DWORD ex_style;
    platform::ui::Rect place; // twips, in its frame
    int frame;                // the child it lies in (its index in the list), or -1 for the form
};

std::wstring kind(int index) {
    return wide(profile::data_kinds[static_cast<std::size_t>(index)].label);
}

// A group box is drawn over what lies under it, which the main window, clipping its children,
// leaves unpainted: it fills its inside with the dialog colour, as the toolkit's frames do.
LRESULT CALLBACK group_box(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        RECT inside;
        GetClientRect(window, &inside);
        FillRect(reinterpret_cast<HDC>(wparam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The controls' text stands on the dialog colour.
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
        SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    if (message == WM_COMMAND && LOWORD(wparam) == 1000) { // 終了, or Ctrl+F4
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HMENU menus() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 1000, L"終了(&E)\tCtrl+F4");
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(file), L"ﾌｧｲﾙ(&F)");
    HMENU settings = CreatePopupMenu();
    AppendMenuW(settings, MF_STRING, 1001, L"終了時の状態を保存する");
    AppendMenuW(settings, MF_STRING, 1002, L"ﾀﾞｳﾝﾛｰﾄﾞﾌｧｲﾙ名自動設定");
    HMENU folders = CreatePopupMenu();
    for (int i = 0; i < static_cast<int>(profile::data_kinds.size()); ++i)
        AppendMenuW(folders, MF_STRING, static_cast<UINT_PTR>(1003 + i), kind(i).c_str());
    AppendMenuW(settings, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(folders), L"ﾀﾞｳﾝﾛｰﾄﾞ先指定");
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(settings), L"設定(&S)");
    HMENU version = CreatePopupMenu();
    AppendMenuW(version, MF_STRING, 1013, L"ﾊﾞｰｼﾞｮﾝ情報");
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(version), L"ﾊﾞｰｼﾞｮﾝ情報(&I)");
    return bar;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--kernel32-startup") == 0 && !kernel32_startup::run())
        return 1;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = L"RACEFEED.FairFloor";
    RegisterClassExW(&window_class);

    // The client area is the form's size in twips at the monitor's DPI, under the menu bar,
    // in the middle of the screen.
    const int dpi = static_cast<int>(GetDpiForSystem());
    const auto pixels = [dpi](int twips) { return MulDiv(twips, dpi, twips_per_inch); };
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, pixels(places::client.width), pixels(places::client.height)};
    AdjustWindowRectExForDpi(&outer, style, TRUE, 0, static_cast<UINT>(dpi));
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    HWND window = CreateWindowExW(
        0, window_class.lpszClassName, L"RACEFEED", style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
        (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, menus(), instance, nullptr);
    ACCEL end{FCONTROL | FVIRTKEY, VK_F4, 1000};
    HACCEL shortcuts = CreateAcceleratorTableW(&end, 1);
    SendMessageW(window, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadImageW(
                     instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                     GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(dpi)),
                     GetSystemMetricsForDpi(SM_CYSMICON, static_cast<UINT>(dpi)), LR_DEFAULTCOLOR)));
    SendMessageW(window, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(
                     LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                GetSystemMetricsForDpi(SM_CXICON, static_cast<UINT>(dpi)),
                                GetSystemMetricsForDpi(SM_CYICON, static_cast<UINT>(dpi)), LR_DEFAULTCOLOR)));

    LOGFONTW font_shape{};
    font_shape.lfHeight = -MulDiv(9, dpi, 72);
    font_shape.lfWeight = FW_NORMAL;
    font_shape.lfCharSet = SHIFTJIS_CHARSET;
    font_shape.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::wcscpy(font_shape.lfFaceName, L"ＭＳ ゴシック");
    HFONT font = CreateFontIndirectW(&font_shape);

    // The main window's controls as its table gives them. A child window is made below those
    // made before it: the frames come last, the outermost last, so that they lie under the
    // controls in them. Places in a frame are rounded to pixels level by level, as the
    // toolkit rounds them.
    constexpr DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    const Child children[] = {
        {WC_BUTTONW, kind(0), button, 0, places::CMD_YOYAKU(0), 13},
        {WC_BUTTONW, kind(1), button, 0, places::CMD_YOYAKU(1), 13},
        {WC_BUTTONW, kind(2), button, 0, places::CMD_YOYAKU(2), 13},
        {WC_BUTTONW, kind(3), button, 0, places::CMD_YOYAKU(3), 13},
        {WC_BUTTONW, kind(4), button, 0, places::CMD_YOYAKU(4), 13},
        {WC_BUTTONW, kind(5), button, 0, places::CMD_YOYAKU(5), 13},
        {WC_BUTTONW, kind(6), button, 0, places::CMD_YOYAKU(6), 13},
        {WC_BUTTONW, L"騎手･調教師･特別登録馬", button, 0, places::CMD_YOYAKU2, 13},
        {WC_LISTBOXW, L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE,
         places::List1, 12},
        {WC_BUTTONW, L"ﾀﾞｳﾝﾛｰﾄﾞは行わない（接続のみ）", BS_CHECKBOX | WS_TABSTOP, 0, places::Check2, 11},
        {WC_BUTTONW, L"ＪＲＡ－ＶＡＮへ接続する", button, 0, places::Command1, -1},
        {WC_BUTTONW, L"接続方法", BS_GROUPBOX, 0, places::Frame1, -1},
        {WC_BUTTONW, L"予約状況", BS_GROUPBOX, 0, places::Frame3, -1},
        {WC_BUTTONW, L"予約設定", BS_GROUPBOX, 0, places::Frame2, -1},
    };
    HWND first_button = nullptr;
    for (int id = 0; const Child& child : children) {
        int left = pixels(child.place.left), top = pixels(child.place.top);
        if (child.frame >= 0) {
            left += pixels(children[child.frame].place.left);
            top += pixels(children[child.frame].place.top);
        }
        HWND made =
            CreateWindowExW(child.ex_style, child.window_class, child.caption.c_str(),
                            child.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, left, top,
                            pixels(child.place.width), pixels(child.place.height), window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + id++)), instance, nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (child.style == BS_GROUPBOX)
            SetWindowSubclass(made, group_box, 1, 0);
        if (!first_button && (child.style & WS_TABSTOP))
            first_button = made;
    }

    ShowWindow(window, SW_SHOW);
    SetFocus(first_button);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorW(window, shortcuts, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyAcceleratorTable(shortcuts);
    DeleteObject(font);
    return 0;
}
