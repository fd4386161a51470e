#include "win32_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win32_tests;

// What Tab and Shift+Tab reached in a window, and where the form and Win32 disagreed.
struct Walked {
    std::string first;
    std::vector<std::string> forward, backward, disagreeing;
};

// From the window's first focus: as many Tabs as the window has stops, then as many Shift+Tabs.
Walked walk(Win32Program& program, FormWindow& window, std::size_t stops) {
    Walked walked;
    walked.first = focus_name(window);
    const auto look = [&](std::vector<std::string>& into) {
        into.push_back(focus_name(window));
        const ui::Control* focused = window.form()->focused();
        if (!focused || focused->name() != into.back())
            walked.disagreeing.push_back(into.back());
    };
    for (std::size_t i = 0; i < stops; ++i) {
        driving::press(program.toolkit, VK_TAB);
        look(walked.forward);
    }
    for (std::size_t i = 0; i < stops; ++i) {
        driving::press(program.toolkit, VK_TAB, driving::Modifiers::Shift);
        look(walked.backward);
    }
    return walked;
}

void expect_walk(const Walked& walked, const std::vector<std::string>& order, const char* what) {
    const std::size_t n = order.size();
    std::vector<std::string> forward, backward;
    for (std::size_t i = 1; i <= n; ++i) {
        forward.push_back(order[i % n]);
        backward.push_back(order[(n - i) % n]);
    }
    EXPECT_EQ(walked.first, order.front()) << what << ": first focus";
    EXPECT_EQ(walked.forward, forward) << what << ": Tab";
    EXPECT_EQ(walked.backward, backward) << what << ": Shift+Tab";
    EXPECT_TRUE(walked.disagreeing.empty())
        << what << ": the form's focus is not Win32's on " << walked.disagreeing.front();
}

// The course editor's rows: three boxes each, and the four date fields of a row whose date box
// is ticked.
std::vector<std::string> course_editor_order(const std::string& row_with_dates) {
    std::vector<std::string> order;
    for (const char* suffix : {"SAP", "HAK", "FUK", "NII", "TOK", "NAK", "CYU", "KYO", "HAN", "KOK", "ALL"}) {
        for (int i = 0; i < 3; ++i)
            order.push_back(ui::array_name("CHK2_" + std::string(suffix), i));
        if (suffix == row_with_dates)
            for (int i = 0; i < 4; ++i)
                order.push_back(ui::array_name("TXT2_" + std::string(suffix), i));
    }
    order.push_back("Command1(0)");
    order.push_back("Command1(1)");
    return order;
}

TEST(Win32Keyboard, TabAndShiftTabWalkEveryWindowInReadingOrder) {
    struct Case {
        const char* what;
        const ProgramWindow* window; // nullptr: the main window
        std::vector<std::string> order;
        std::function<void(Win32Program&)> before;
    };
    const Case cases[] = {
        {"main window",
         nullptr,
         {"CMD_YOYAKU(0)", "CMD_YOYAKU(4)", "CMD_YOYAKU(1)", "CMD_YOYAKU(5)", "CMD_YOYAKU(2)",
          "CMD_YOYAKU(6)", "CMD_YOYAKU(3)", "CMD_YOYAKU2", "Check2", "Command1"},
         {}},
        {"main window, connect only",
         nullptr,
         {"Check2", "Command1"},
         [](Win32Program& p) { driving::click(p.control("Check2")); }},
        {"version window", &version_window, {"Command1"}, {}},
        {"course editor", &course_editor, course_editor_order("TOK"),
         [](Win32Program& p) { p.profile.INI_WRITE("出馬表", "東京", "10196-08-3103"); }},
        {"personnel dialog",
         &personnel_dialog,
         {"Check1(0)", "Check1(1)", "Check1(2)", "Check1(3)", "Command1(0)", "Command1(1)"},
         {}},
        {"folder dialog", &folder_dialog, {"Dir1", "Drive1", "Command1(0)", "Command1(1)"}, {}},
    };
    for (const auto& c : cases) {
        Win32Program program;
        program.open_main();
        if (c.before)
            c.before(program);
        if (!c.window) {
            // The first focus is the form's, from when the window showed.
            if (program.main->focused() && program.main->focused()->name() != c.order.front())
                SetFocus(program.control(c.order.front().c_str()));
            expect_walk(walk(program, *program.main_window, c.order.size()), c.order, c.what);
            continue;
        }
        program.while_open(
            c.window->form,
            [&](FormWindow& window) { expect_walk(walk(program, window, c.order.size()), c.order, c.what); },
            [&] { c.window->open(program); });
    }
}

TEST(Win32Keyboard, EscIsCancelInTheEditorsAndTheFolderDialogAndOkInTheVersionWindow) {
    struct Case {
        const ProgramWindow* window;
        // Changes something, as a user would before giving up, and leaves the focus somewhere.
        std::function<void(FormWindow&)> change;
    };
    const Case cases[] = {
        {&version_window, {}},
        // In a date field, whose key filter would otherwise see the Esc.
        {&course_editor,
         [](FormWindow& w) {
             driving::click(driving::control(w, "CHK2_SAP(0)"));
             driving::click(driving::control(w, "CHK2_TOK(2)"));
             driving::click_at(driving::control(w, "TXT2_TOK(0)"), {4, 4});
         }},
        {&personnel_dialog, [](FormWindow& w) { driving::click(driving::control(w, "Check1(0)")); }},
        {&folder_dialog, [](FormWindow& w) { SetFocus(driving::control(w, "Dir1")); }},
    };
    for (const auto& c : cases) {
        Win32Program program;
        program.open_main();
        const std::string before = program.system.read_windows_file("RACEFEED.INI");
        bool closed_by_esc = false;
        std::string focus_at_esc;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) {
                ui::Form& form = *window.form();
                if (c.change)
                    c.change(window);
                focus_at_esc = focus_name(window);
                driving::press(program.toolkit, VK_ESCAPE);
                closed_by_esc = program.toolkit.window(form) == nullptr;
            },
            [&] { c.window->open(program); });
        EXPECT_TRUE(closed_by_esc) << c.window->form << " with the focus on " << focus_at_esc;
        EXPECT_EQ(program.system.read_windows_file("RACEFEED.INI"), before) << c.window->form;
    }

    Win32Program program;
    program.open_main();
    driving::press(program.toolkit, VK_ESCAPE); // the main window has no cancel button
    EXPECT_NE(program.toolkit.window(*program.main), nullptr);
    EXPECT_TRUE(IsWindowVisible(program.main_window->handle()));
}

TEST(Win32Keyboard, ReturnPressesTheFocusedButtonOnly) {
    Win32Program program;
    program.open_main();
    bool open_after_return_on_a_box = false, closed_by_return = false;
    std::string focused_before_return;
    program.while_open(
        "FRM_YOYAKU2",
        [&](FormWindow& window) {
            ui::Form& form = *window.form();
            driving::press(program.toolkit, VK_SPACE); // ticks the first box, 騎手（現役）
            driving::press(program.toolkit, VK_RETURN);
            open_after_return_on_a_box = program.toolkit.window(form) != nullptr;
            for (int i = 0; i < 4; ++i)
                driving::press(program.toolkit, VK_TAB);
            focused_before_return = focus_name(window);
            driving::press(program.toolkit, VK_RETURN);
            closed_by_return = program.toolkit.window(form) == nullptr;
        },
        [&] { personnel_dialog.open(program); });
    EXPECT_TRUE(open_after_return_on_a_box);
    EXPECT_EQ(focused_before_return, "Command1(0)");
    EXPECT_TRUE(closed_by_return);
    EXPECT_EQ(program.ini("騎手", "DOWNLOAD"), "1");
}

// The key or click that started the program went down on another program's window; its rest
// (the key-up, the character, a key held since then, the button's up) may reach the button that
// has the focus once the main window shows. It presses nothing: only a key or click that went
// down on the window does.
TEST(Win32Keyboard, AKeyOrClickWhoseDownWentElsewherePressesNoButton) {
    const auto key = [](UINT message, WPARAM code, UINT virtual_key, LPARAM flags) {
        return [=](HWND button) {
            const auto scan = static_cast<LPARAM>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC)) << 16;
            PostMessageW(button, message, code, scan | 1 | flags);
        };
    };
    constexpr LPARAM was_down = LPARAM{1} << 30;
    constexpr LPARAM going_up = was_down | LPARAM{1} << 31;
    const auto return_up = key(WM_KEYUP, VK_RETURN, VK_RETURN, going_up);
    const auto return_character = key(WM_CHAR, '\r', VK_RETURN, 0);
    const auto return_held = key(WM_KEYDOWN, VK_RETURN, VK_RETURN, was_down);
    const auto return_down = key(WM_KEYDOWN, VK_RETURN, VK_RETURN, 0);
    const auto space_held = key(WM_KEYDOWN, VK_SPACE, VK_SPACE, was_down);
    const auto space_up = key(WM_KEYUP, VK_SPACE, VK_SPACE, going_up);
    const auto button_up = [](HWND button) {
        RECT inside{};
        GetClientRect(button, &inside);
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(inside.right / 2, inside.bottom / 2));
    };
    struct Case {
        const char* what;
        std::vector<std::function<void(HWND)>> arrive;
        int presses;
    };
    const Case cases[] = {
        {"Return's key-up", {return_up}, 0},
        {"Return's character", {return_character}, 0},
        {"Return's key-up and character", {return_character, return_up}, 0},
        {"Return held down since before", {return_held, return_held, return_character, return_up}, 0},
        {"Space held down since before", {space_held, space_held, space_up}, 0},
        {"the mouse button's up", {button_up}, 0},
        // The same messages do reach the button: a key that goes down on it presses it.
        {"Return pressed on the window", {return_down, return_character, return_up}, 1},
    };
    for (const Case& c : cases) {
        Win32Program program;
        program.open_main();
        HWND button = program.control("CMD_YOYAKU(0)");
        ASSERT_EQ(GetFocus(), button) << c.what;
        // Each course editor that opens is counted and closed.
        int presses = 0;
        const driving::Scheduled close = driving::every_turn([&] {
            if (FormWindow* editor = driving::shown_window("FRM_YOYAKU")) {
                ++presses;
                editor->form()->close();
            }
        });
        for (const auto& arrive : c.arrive)
            arrive(button);
        // A timer's turn comes once the queue holds nothing else.
        bool served = false;
        const driving::Scheduled serve = driving::after(0, [&] { served = true; });
        driving::wait_until(program.toolkit, [&] { return served && !driving::shown_window("FRM_YOYAKU"); });
        EXPECT_EQ(presses, c.presses) << c.what;
    }
}

// The pixels of the screen round a control: the one-pixel ring just inside its window.
std::vector<unsigned char> ring_of(Win32Program& program, FormWindow& window, HWND control) {
    const driving::ScreenPicture picture = driving::settled_picture(program.toolkit, window.handle());
    RECT outer{}, place{};
    GetWindowRect(window.handle(), &outer);
    GetWindowRect(control, &place);
    OffsetRect(&place, -outer.left, -outer.top);
    std::vector<unsigned char> ring;
    const auto pixel = [&](int x, int y) {
        const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                         static_cast<std::size_t>(x)) *
                        4;
        ring.insert(ring.end(), picture.bits.begin() + static_cast<std::ptrdiff_t>(at),
                    picture.bits.begin() + static_cast<std::ptrdiff_t>(at + 3));
    };
    for (int x = place.left; x < place.right; ++x) {
        pixel(x, place.top);
        pixel(x, place.bottom - 1);
    }
    for (int y = place.top; y < place.bottom; ++y) {
        pixel(place.left, y);
        pixel(place.right - 1, y);
    }
    return ring;
}

TEST(Win32Keyboard, ABoxWithoutACaptionShowsTheFocusRoundItself) {
    Win32Program program;
    program.open_main();
    std::vector<unsigned char> unfocused, focused;
    program.while_open(
        "FRM_YOYAKU",
        [&](FormWindow& window) {
            HWND box = driving::control(window, "CHK2_SAP(0)");
            SetFocus(driving::control(window, "CHK2_SAP(1)"));
            unfocused = ring_of(program, window, box);
            SetFocus(box);
            focused = ring_of(program, window, box);
        },
        [&] { course_editor.open(program); });
    ASSERT_FALSE(unfocused.empty());
    EXPECT_TRUE(focused != unfocused) << "the ring round the box looks the same with the focus as without";
}

TEST(Win32Keyboard, TheTitleBoxTakesAClickButNeverScrollsItsTitleAway) {
    Win32Program program;
    program.open_main();
    std::string focused;
    LRESULT line_count = 0, first_line = -1;
    program.while_open(
        "FRM_YOYAKU2",
        [&](FormWindow& window) {
            HWND title = driving::control(window, "TXT_TITLE");
            driving::click_at(title, {4, 4});
            focused = focus_name(window);
            line_count = SendMessageW(title, EM_GETLINECOUNT, 0, 0);
            for (UINT key : {VK_SPACE, VK_NEXT, VK_DOWN, VK_END})
                driving::press(program.toolkit, key,
                               key == VK_END ? driving::Modifiers::Control : driving::Modifiers::None);
            SendMessageW(title, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
            first_line = SendMessageW(title, EM_GETFIRSTVISIBLELINE, 0, 0);
        },
        [&] { personnel_dialog.open(program); });
    EXPECT_EQ(focused, "TXT_TITLE");
    EXPECT_EQ(line_count, 2); // its second, empty line does not fit
    EXPECT_EQ(first_line, 0);
}

} // namespace
