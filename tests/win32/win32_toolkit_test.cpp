#include "win32_program.h"

#include "platform/error.h"
#include "platform/ui/form_slot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win32_tests;
namespace ui = platform::ui;

class Win32ToolkitTest : public ::testing::Test, protected Win32Program {
protected:
    bool checked(const char* item_name) const {
        const auto& bar = *main_window->menu_bar();
        HMENU settei = bar.popup(*main->find_menu("SETTEI"));
        return (GetMenuState(settei, bar.command_id(*main->find_menu(item_name)), MF_BYCOMMAND) &
                MF_CHECKED) != 0;
    }

    // Opens one of the main window's menus as the user does (the system asks the window to
    // fill it first), runs `look` while it is open, then closes it.
    void open_menu(const char* name, const std::function<void()>& look) {
        const driving::Scheduled turn = driving::after(0, [&] {
            if (driving::wait_until(toolkit, [] { return driving::shown_menu() != nullptr; }) && look)
                look();
            EndMenu();
        });
        RECT place{};
        GetWindowRect(main_window->handle(), &place);
        TrackPopupMenu(main_window->menu_bar()->popup(*main->find_menu(name)), TPM_LEFTALIGN | TPM_TOPALIGN,
                       place.left, place.top, 0, main_window->handle(), nullptr);
    }
};

TEST_F(Win32ToolkitTest, ClientAreasAndControlsHaveThePixelsTheirTwipsGive) {
    FormWindow& window = open_main();
    // The manifest has each window follow its own monitor's DPI; the figures below are 96's.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
    ASSERT_EQ(window.dpi(), 96);
    HWND handle = window.handle();
    // The client area is the table's size; the caption and the menu bar sit above it.
    EXPECT_EQ(client_size(handle), (Pixels{0, 0, 419, 336}));
    const auto style = GetWindowLongPtrW(handle, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_SYSMENU),
              WS_MINIMIZEBOX | WS_SYSMENU);
    EXPECT_EQ(driving::window_text(handle), "RACEFEED");
    EXPECT_NE(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0), 0);
    // A control inside a frame is placed by the frame's place.
    struct Case {
        const char* control;
        Pixels place;
    };
    for (const Case& c : {Case{"Frame2", {6, 9, 406, 145}}, Case{"CMD_YOYAKU(4)", {210, 33, 173, 25}},
                          Case{"List1", {15, 177, 388, 88}}, Case{"Check2", {15, 297, 205, 19}},
                          Case{"Command1", {231, 285, 181, 40}}})
        EXPECT_EQ(place_in(handle, control(c.control)), c.place) << c.control;

    Pixels version_client;
    LONG_PTR version_style = 0;
    while_open(
        "FRM_VERSION",
        [&](FormWindow& version) {
            version_client = client_size(version.handle());
            version_style = GetWindowLongPtrW(version.handle(), GWL_STYLE);
        },
        [&] { choose_menu_item("VER"); });
    EXPECT_EQ(version_client, (Pixels{0, 0, 300, 120}));
    EXPECT_EQ(version_style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_FALSE(toolkit.ending());
}

TEST_F(Win32ToolkitTest, ANewDpiRedrawsTheWindowAndItsControlsAtIt) {
    FormWindow& window = open_main();
    RECT suggested{};
    GetWindowRect(window.handle(), &suggested);
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.dpi(), 144);
    EXPECT_EQ(client_size(window.handle()), (Pixels{0, 0, 629, 504}));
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

TEST_F(Win32ToolkitTest, ClickOnTheConnectOnlyBoxWritesTheSwitchAndGreysTheReservations) {
    open_main();
    HWND check2 = control("Check2");
    driving::click(check2);
    EXPECT_EQ(ini("JRAVAN_LOGIN", "ONLY"), "YES");
    EXPECT_EQ(SendMessageW(check2, BM_GETCHECK, 0, 0), BST_CHECKED);
    for (const char* greyed : {"Frame2", "CMD_YOYAKU(0)", "CMD_YOYAKU2", "Frame3", "List1"})
        EXPECT_FALSE(IsWindowEnabled(control(greyed))) << greyed;
    EXPECT_TRUE(IsWindowEnabled(control("Command1")));

    driving::click(check2);
    EXPECT_EQ(ini("JRAVAN_LOGIN", "ONLY"), "NO");
    EXPECT_EQ(SendMessageW(check2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(control("CMD_YOYAKU(0)")));
    EXPECT_TRUE(IsWindowEnabled(control("List1")));
}

TEST_F(Win32ToolkitTest, SettingsMenuMarksFollowTheProfileEachTimeItOpens) {
    open_main();
    profile.INI_WRITE("SAVE", "AUTO", "YES");
    std::vector<bool> marks;
    const auto note_marks = [&] {
        marks.push_back(checked("SAVE"));
        marks.push_back(checked("FILE_NAME"));
    };
    open_menu("SETTEI", note_marks);
    choose_menu_item("SAVE");
    EXPECT_EQ(ini("SAVE", "AUTO"), "NO");
    // The item leaves its mark alone; the next opening brings it in line with the profile.
    EXPECT_TRUE(checked("SAVE"));
    open_menu("SETTEI", note_marks);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, false, false}));
}

TEST_F(Win32ToolkitTest, TheReservationListTakesNoPickWithoutTheFocusAndGivesTheFocusAway) {
    open_main();
    profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    profile.INI_WRITE("調教師", "DOWNLOAD", "1");
    main->reservation_list().YOYAKU_LIST_REFRESH();
    HWND list = control("List1");
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    RECT line{};
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&line));

    // A click brings the focus, which the list's GotFocus hands on; a pick that comes without
    // the focus is not taken.
    struct Case {
        const char* how;
        std::function<void()> pick;
        const char* focused_after;
    };
    const Case cases[] = {
        {"a click",
         [&] {
             driving::click_at(list, {(line.left + line.right) / 2, (line.top + line.bottom) / 2});
         },
         "Command1"},
        {"a selection with its notification",
         [&] {
             SendMessageW(list, LB_SETCURSEL, 1, 0);
             SendMessageW(main_window->handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(list));
         },
         "Check2"},
    };
    for (const auto& c : cases) {
        main->Check2.set_focus();
        c.pick();
        EXPECT_EQ(GetFocus(), control(c.focused_after)) << c.how;
        EXPECT_EQ(main->focused()->name(), c.focused_after) << c.how;
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << c.how;
        EXPECT_EQ(main->List1.list_index(), -1) << c.how;
    }
}

TEST(Win32ToolkitEndTest, CtrlF4AndTheCloseBoxEndTheProgramWritingNothing) {
    struct Case {
        const char* how;
        std::function<void(Win32Program&)> act;
    };
    const Case cases[] = {
        {"Ctrl+F4", [](Win32Program& p) { driving::press(p.toolkit, VK_F4, driving::Modifiers::Control); }},
        {"close box",
         [](Win32Program& p) { PostMessageW(p.main_window->handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& c : cases) {
        Win32Program program;
        program.main.emplace(program.toolkit, program.profile, program.state, program.system.host());
        program.main->load();
        const std::string before = program.system.read_windows_file("RACEFEED.INI");
        const driving::Scheduled turn = driving::after(0, [&] {
            program.main_window = program.toolkit.window(*program.main);
            ASSERT_NE(program.main_window, nullptr);
            SetFocus(program.main_window->handle());
            c.act(program);
        });
        EXPECT_EQ(program.toolkit.run(*program.main), 0) << c.how;
        EXPECT_TRUE(program.toolkit.ending()) << c.how;
        EXPECT_FALSE(any_window_visible()) << c.how;
        EXPECT_EQ(program.system.read_windows_file("RACEFEED.INI"), before) << c.how;
    }
}

// Two small windows: the outer one opens the inner one modally, and the inner one's button ends
// the program.
class InnerForm : public ui::Form {
public:
    explicit InnerForm(ui::Toolkit& toolkit)
        : Form(toolkit, {.name = "INNER", .caption = "inner", .client = {3000, 1500}, .font = {}}),
          End(*this, "End", "end", {300, 300, 1200, 375}) {
        End.on_click = [] { platform::end_program(); };
    }
    ui::Button End;
};

class OuterForm : public ui::Form {
public:
    explicit OuterForm(ui::Toolkit& toolkit)
        : Form(toolkit, {.name = "OUTER", .caption = "outer", .client = {4500, 3000}, .font = {}}),
          Open(*this, "Open", "open", {300, 300, 1200, 375}),
          m_inner([&toolkit] { return std::make_unique<InnerForm>(toolkit); }) {
        Open.on_click = [this] {
            m_inner.show_modal();
            ran_after_modal = true;
        };
    }
    ui::Button Open;
    bool ran_after_modal = false;

private:
    ui::FormSlot<InnerForm> m_inner;
};

TEST_F(Win32ToolkitTest, ProgramEndInsideAModalWindowClosesEverythingAndEndsTheRun) {
    OuterForm outer(toolkit);
    bool owner_disabled = false;
    const driving::Scheduled turn = driving::after(0, [&] {
        FormWindow* outer_window = toolkit.window(outer);
        ASSERT_NE(outer_window, nullptr);
        const driving::Scheduled inner_turn = driving::after(0, [&] {
            FormWindow* inner = nullptr;
            ASSERT_TRUE(driving::wait_until(
                toolkit, [&] { return (inner = driving::shown_window("INNER")) != nullptr; }));
            owner_disabled = !IsWindowEnabled(outer_window->handle());
            driving::click(driving::control(*inner, "End"));
        });
        driving::click(driving::control(*outer_window, "Open"));
    });
    EXPECT_EQ(toolkit.run(outer), 0);
    EXPECT_TRUE(toolkit.ending());
    EXPECT_TRUE(owner_disabled);
    EXPECT_FALSE(outer.ran_after_modal);
    EXPECT_EQ(toolkit.window(outer), nullptr);
    EXPECT_FALSE(any_window_visible());
}

TEST_F(Win32ToolkitTest, SettingsMenuOverAMissingSwitchEndsTheProgramAfterItsMessage) {
    open_main();
    profile.INI_WRITE("FILE_NAME", "AUTO", "");
    std::string text;
    const driving::Scheduled turn = driving::after(0, [&] {
        const driving::Scheduled answer =
            answer_message_box(toolkit, [&](HWND box) { text = driving::message_box_text(box); });
        open_menu("SETTEI", {});
    });
    EXPECT_EQ(toolkit.run(*main), 1);
    EXPECT_EQ(text, "RACEFEED.INIが正常に読み込めませんでした");
    EXPECT_TRUE(toolkit.ending());
    EXPECT_EQ(driving::shown_menu(), nullptr);
    EXPECT_FALSE(any_window_visible());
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

TEST_F(Win32ToolkitTest, StartUpThatEndsWithAMessageShowsNoWindow) {
    system.write_windows_file("Hideterm.INI", "");
    std::string text, title;
    bool exclamation = false, only_ok = false;
    const driving::Scheduled answer = answer_message_box(toolkit, [&](HWND box) {
        text = driving::message_box_text(box);
        title = driving::window_text(box);
        only_ok = GetDlgItem(box, IDOK) && !GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDYES);
        // The icon is the system's exclamation, shared by every window that shows it.
        struct Look {
            HICON wanted;
            bool found = false;
        } look{LoadIconW(nullptr, IDI_EXCLAMATION)};
        EnumChildWindows(
            box,
            [](HWND child, LPARAM data) CALLBACK -> BOOL {
                auto* looking = reinterpret_cast<Look*>(data);
                if (reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == looking->wanted)
                    looking->found = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&look));
        exclamation = look.found;
    });
    main.emplace(toolkit, profile, state, system.host());
    EXPECT_EQ(toolkit.run(*main), 1);
    // The second line is the folder the terminal's profile was looked for in.
    EXPECT_EQ(text.substr(0, text.find('\r')), "HIDETERM.INIが存在しません");
    EXPECT_NE(text.find("\r\n探した場所: "), std::string::npos);
    EXPECT_EQ(title, "RACEFEED");
    EXPECT_TRUE(exclamation);
    EXPECT_TRUE(only_ok);
    EXPECT_EQ(toolkit.window(*main), nullptr);
}

TEST_F(Win32ToolkitTest, MessageBoxBreaksLinesAtCarriageReturns) {
    std::string text;
    const driving::Scheduled answer =
        answer_message_box(toolkit, [&](HWND box) { text = driving::message_box_text(box); });
    toolkit.message_box("設定済みのダウンロード先が見つかりません。\r存在するパスを設定してください。",
                        "RACEFEED");
    EXPECT_EQ(text, "設定済みのダウンロード先が見つかりません。\r\n存在するパスを設定してください。");
}

// A window with one digits-only box of two characters, as the course editor's date fields.
class DigitsForm : public ui::Form {
public:
    explicit DigitsForm(ui::Toolkit& toolkit)
        : Form(toolkit, {.name = "DIGITS", .caption = "digits", .client = {3000, 1500}, .font = {}}),
          Field(*this, "Field", {300, 300, 330, 270}) {
        Field.set_max_length(2);
        Field.set_allowed(ui::AllowedText::Digits);
        Field.on_key_press = [this](int& key_code) {
            seen.push_back(key_code);
            if (key_code != 8 && (key_code < '0' || key_code > '9'))
                key_code = 0;
        };
    }
    ui::TextBox Field;
    std::vector<int> seen;
};

TEST_F(Win32ToolkitTest, TypedKeysPassTheKeyFilterAndOtherTextMustFitTheBox) {
    DigitsForm form(toolkit);
    form.load();
    toolkit.show(form);
    FormWindow* shown = toolkit.window(form);
    ASSERT_NE(shown, nullptr);
    HWND field = driving::control(*shown, "Field");
    ASSERT_EQ(GetFocus(), field);
    const auto native_text = [&] { return driving::window_text(field); };

    driving::set_clipboard(L"99");
    driving::type(field, "1a\x16");   // Ctrl+V types 22, which the filter discards: no paste
    driving::press(toolkit, VK_LEFT); // never reaches the filter
    driving::type(field, "23");       // the second digit no longer fits
    EXPECT_EQ(form.seen, (std::vector<int>{'1', 'a', 22, '2', '3'}));
    EXPECT_EQ(native_text(), "21");
    EXPECT_EQ(form.Field.text(), "21");
    driving::press(toolkit, VK_END);
    driving::press(toolkit, VK_BACK);
    EXPECT_EQ(form.seen.back(), 8);
    EXPECT_EQ(form.Field.text(), "2");

    struct Paste {
        const char* how;
        const wchar_t* text;
        const char* expected;
    };
    const Paste pastes[] = {
        {"paste", L"x", "2"},        {"paste", L"45", "2"}, {"Shift+Insert", L"x", "2"},
        {"input method", L"x", "2"}, {"paste", L"4", "24"},
    };
    for (const auto& paste : pastes) {
        driving::set_clipboard(paste.text);
        SendMessageW(field, EM_SETSEL, 2, 2);
        if (std::string_view(paste.how) == "paste")
            SendMessageW(field, WM_PASTE, 0, 0);
        else if (std::string_view(paste.how) == "Shift+Insert")
            driving::press(toolkit, VK_INSERT, driving::Modifiers::Shift);
        else
            SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste.text));
        EXPECT_EQ(form.Field.text(), paste.expected)
            << paste.how << " " << platform::win32::to_utf8(paste.text);
        EXPECT_EQ(native_text(), paste.expected) << paste.how << " " << platform::win32::to_utf8(paste.text);
    }
}

} // namespace
