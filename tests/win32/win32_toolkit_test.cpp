#include "platform/win32/dpi.h"
#include "win32_program.h"

#include <gtest/gtest.h>

#include <string>

// What only the Win32 toolkit has to show; what every toolkit does alike is in toolkit/.
namespace {

using namespace win32_tests;

class Win32ToolkitTest : public ::testing::Test, protected Win32Program {};

// The places of the controls are in the suite, at 96 dpi as here.
TEST_F(Win32ToolkitTest, WindowsFollowTheirMonitorsDpiAndHaveTheTitleBarsTheirFormsAskFor) {
    open_main();
    FormWindow& window = *main_window;
    // The manifest has each window follow its own monitor's DPI; the figures below are 96's.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
    ASSERT_EQ(window.dpi(), 96);
    HWND handle = window.handle();
    const auto style = GetWindowLongPtrW(handle, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_SYSMENU),
              WS_MINIMIZEBOX | WS_SYSMENU);
    EXPECT_EQ(driving::window_text(handle), "RACEFEED");
    EXPECT_NE(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0), 0);
    LONG_PTR version_style = 0;
    while_open(
        "FRM_VERSION",
        [&](FormWindow& version) { version_style = GetWindowLongPtrW(version.handle(), GWL_STYLE); },
        [&] { choose_menu_item("VER"); });
    EXPECT_EQ(version_style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
}

// Before Windows 10 1607 there are no DPI calls of a window, and before 8.1 none of a monitor:
// what the program falls back on there gives what the newest calls give at the system's DPI,
// and icon sizes scaled to another. (Frames stay at the system's DPI there: no comparison.)
TEST_F(Win32ToolkitTest, TheDpiCallsOfOlderWindowsGiveWhatTheNewestGive) {
    using platform::win32::ScreenDpi;
    open_main();
    const HWND handle = main_window->handle();
    const ScreenDpi& newest = ScreenDpi::system();
    const int dpi = newest.system_dpi();
    ASSERT_EQ(dpi, 96);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_STYLE));
    for (const ScreenDpi::Calls calls : {ScreenDpi::Calls::UpToWindows81, ScreenDpi::Calls::UpToWindows7}) {
        SCOPED_TRACE(calls == ScreenDpi::Calls::UpToWindows81 ? "8.1" : "7");
        const ScreenDpi older(calls);
        EXPECT_EQ(older.system_dpi(), dpi);
        EXPECT_EQ(older.window_dpi(handle), newest.window_dpi(handle));
        for (const bool menu : {true, false}) {
            const RECT client{0, 0, 419, 336};
            const RECT got = older.window_rect(client, style, menu, 0, dpi);
            const RECT wanted = newest.window_rect(client, style, menu, 0, dpi);
            EXPECT_TRUE(EqualRect(&got, &wanted)) << menu;
        }
        for (const int metric : {SM_CXSMICON, SM_CXICON})
            for (const int at : {dpi, 2 * dpi})
                EXPECT_EQ(older.metric(metric, at), newest.metric(metric, at)) << metric << " at " << at;
    }
}

TEST_F(Win32ToolkitTest, ANewDpiRedrawsTheWindowAndItsControlsAtIt) {
    open_main();
    FormWindow& window = *main_window;
    RECT suggested{};
    GetWindowRect(window.handle(), &suggested);
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.dpi(), 144);
    EXPECT_EQ(win32_tests::client_size(window.handle()), (Pixels{0, 0, 629, 504}));
    EXPECT_EQ(place_in(window.handle(), control("Command1")), (Pixels{347, 428, 272, 60}));
    EXPECT_EQ(place_in(window.handle(), control("CMD_YOYAKU(4)")), (Pixels{315, 50, 260, 38}));
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control("Command1"), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -18); // 9 points at 144 dpi
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"ＭＳ ゴシック");
}

TEST_F(Win32ToolkitTest, TheProgramIconHoldsEachSizeWindowsAsksFor) {
    for (int size : {16, 32, 48, 256}) {
        auto* icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        GetIconInfo(icon, &info);
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// A pick that comes without the focus (a selection and its notification, as an accessibility
// tool or another program may make) is not taken; a click, which brings the focus, is in the
// suite.
TEST_F(Win32ToolkitTest, TheReservationListTakesNoPickWithoutTheFocus) {
    open_main();
    profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    profile.INI_WRITE("調教師", "DOWNLOAD", "1");
    main->reservation_list().YOYAKU_LIST_REFRESH();
    HWND list = control("List1");
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);

    main->Check2.set_focus();
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(main_window->handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(GetFocus(), control("Check2"));
    EXPECT_EQ(main->focused()->name(), "Check2");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(main->List1.list_index(), -1);
}

// As a user meets it: a real click on the menu bar opens the menu, and the message comes while
// the system's own menu loop runs; a real Return answers it.
TEST_F(Win32ToolkitTest, ARealClickOnTheSettingsMenuOverAMissingSwitchEndsTheProgramAfterItsMessage) {
    open_main();
    profile.INI_WRITE("FILE_NAME", "AUTO", "");
    std::string text;
    const driving::Scheduled answer = driving::once([] { return driving::message_box() != nullptr; },
                                                    [&] {
                                                        text =
                                                            driving::message_box_text(driving::message_box());
                                                        driving::user_key(VK_RETURN);
                                                    });
    // A program that goes on running is noted, and its menu let go, so that the test can end.
    bool menu_left_open = false;
    const driving::Scheduled rescue = driving::after(15000, [&] {
        menu_left_open = driving::shown_menu() != nullptr;
        PostMessageW(main_window->handle(), WM_CANCELMODE, 0, 0);
        PostMessageW(main_window->handle(), WM_CLOSE, 0, 0);
    });
    driving::user_click(driving::menu_bar_item_centre(main_window->handle(), 1));
    EXPECT_EQ(toolkit.run(*main), 1);
    EXPECT_EQ(text, "RACEFEED.INIが正常に読み込めませんでした");
    EXPECT_FALSE(menu_left_open) << "the program went on running with its menu open";
    EXPECT_TRUE(toolkit.ending());
    EXPECT_EQ(driving::shown_menu(), nullptr);
    EXPECT_FALSE(any_window_visible());
}

} // namespace
