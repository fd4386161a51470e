#include "win32_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What only the Win32 toolkit has to show of the keyboard and the focus; what every toolkit does
// alike is in toolkit/.
namespace {

using namespace win32_tests;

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

} // namespace
