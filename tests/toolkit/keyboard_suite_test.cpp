#include "toolkit/suite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Tab and Shift+Tab through every window, Esc and Return, and the title box that takes the
// keys of a box of lines.
namespace toolkit_tests {
namespace {

namespace ui = platform::ui;

template <class D> class Keyboard : public ::testing::Test {};
TYPED_TEST_SUITE(Keyboard, ::testing::Types<Driver>);

// What Tab and Shift+Tab reached in a window, where the window did not show the focus, and
// where the form and the toolkit disagreed on it.
struct Walked {
    std::string first;
    std::vector<std::string> forward, backward, unmarked, disagreeing;
};

// From the window's first focus: as many Tabs as the window has stops, then as many Shift+Tabs.
template <class D> Walked walk(D& d, const ui::Form& form, std::size_t stops) {
    Walked walked;
    walked.first = d.focus_name(form);
    const auto look = [&](std::vector<std::string>& into) {
        into.push_back(d.focus_name(form));
        if (!d.focus_marked(form))
            walked.unmarked.push_back(into.back());
        if (!form.focused() || form.focused()->name() != into.back())
            walked.disagreeing.push_back(into.back());
    };
    for (std::size_t i = 0; i < stops; ++i) {
        d.press(Key::Tab);
        look(walked.forward);
    }
    for (std::size_t i = 0; i < stops; ++i) {
        d.press(Key::Tab, Modifiers::Shift);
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
    EXPECT_TRUE(walked.unmarked.empty())
        << what << ": the focus does not show on " << walked.unmarked.front();
    EXPECT_TRUE(walked.disagreeing.empty())
        << what << ": the form's focus is not the toolkit's on " << walked.disagreeing.front();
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

TYPED_TEST(Keyboard, TabAndShiftTabWalkEveryWindowInReadingOrderWithNoTrap) {
    struct Case {
        const char* what;
        const ProgramWindow* window; // nullptr: the main window
        std::vector<std::string> order;
        std::function<void(TypeParam&)> before;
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
         [](TypeParam& d) { d.click(*d.main, "Check2"); }},
        {"version window", &version_window, {"Command1"}, {}},
        {"course editor", &course_editor, course_editor_order("TOK"),
         [](TypeParam& d) { d.profile.INI_WRITE("出馬表", "東京", "10196-08-3103"); }},
        {"personnel dialog",
         &personnel_dialog,
         {"Check1(0)", "Check1(1)", "Check1(2)", "Check1(3)", "Command1(0)", "Command1(1)"},
         {}},
        {"folder dialog", &folder_dialog, {"Dir1", "Drive1", "Command1(0)", "Command1(1)"}, {}},
    };
    for (const auto& c : cases) {
        TypeParam d;
        d.open_main();
        if (c.before)
            c.before(d);
        if (!c.window) {
            expect_walk(walk(d, *d.main, c.order.size()), c.order, c.what);
            continue;
        }
        d.while_open(
            c.window->form,
            [&](auto& window) { expect_walk(walk(d, *window.form(), c.order.size()), c.order, c.what); },
            [&] { c.window->open(d); });
    }
}

TYPED_TEST(Keyboard, EscIsCancelInTheEditorsAndTheFolderDialogAndOkInTheVersionWindow) {
    struct Case {
        const ProgramWindow* window;
        // Changes something, as a user would before giving up, and leaves the focus somewhere.
        std::vector<const char*> clicks;
    };
    const Case cases[] = {
        {&version_window, {}},
        // In a date field, whose key filter would otherwise see the Esc.
        {&course_editor, {"CHK2_SAP(0)", "CHK2_TOK(2)", "TXT2_TOK(0)"}},
        {&personnel_dialog, {"Check1(0)"}},
        {&folder_dialog, {"Dir1"}},
    };
    for (const auto& c : cases) {
        TypeParam d;
        d.open_main();
        const std::string before = d.read_windows_file("RACEFEED.INI");
        bool closed_by_esc = false;
        std::string focus_at_esc;
        d.while_open(
            c.window->form,
            [&](auto& window) {
                const ui::Form& form = *window.form();
                for (const char* control : c.clicks)
                    d.click(form, control);
                focus_at_esc = d.focus_name(form);
                d.press(Key::Escape);
                closed_by_esc = !d.shown(form);
            },
            [&] { c.window->open(d); });
        EXPECT_TRUE(closed_by_esc) << c.window->form << " with the focus on " << focus_at_esc;
        EXPECT_EQ(d.read_windows_file("RACEFEED.INI"), before) << c.window->form;
    }

    TypeParam d;
    d.open_main();
    d.press(Key::Escape); // the main window has no cancel button
    EXPECT_TRUE(d.shown(*d.main));
    EXPECT_TRUE(d.any_window_visible());
}

TYPED_TEST(Keyboard, ReturnPressesTheFocusedButtonOnly) {
    TypeParam d;
    d.open_main();
    bool open_after_return_on_a_box = false, closed_by_return = false;
    std::string focused_before_return;
    d.while_open(
        "FRM_YOYAKU2",
        [&](auto& window) {
            const ui::Form& form = *window.form();
            d.press(Key::Space); // ticks the first box, 騎手（現役）
            d.press(Key::Return);
            open_after_return_on_a_box = d.shown(form);
            for (int i = 0; i < 4; ++i)
                d.press(Key::Tab);
            focused_before_return = d.focus_name(form);
            d.press(Key::Return);
            closed_by_return = !d.shown(form);
        },
        [&] { personnel_dialog.open(d); });
    EXPECT_TRUE(open_after_return_on_a_box);
    EXPECT_EQ(focused_before_return, "Command1(0)");
    EXPECT_TRUE(closed_by_return);
    EXPECT_EQ(d.ini("騎手", "DOWNLOAD"), "1");

    closed_by_return = false;
    d.while_open(
        "FRM_VERSION",
        [&](auto& window) {
            const ui::Form& form = *window.form();
            d.press(Key::Return);
            closed_by_return = !d.shown(form);
        },
        [&] { version_window.open(d); });
    EXPECT_TRUE(closed_by_return);
}

TYPED_TEST(Keyboard, TheTitleBoxTakesAClickButNeverScrollsItsTitleAway) {
    TypeParam d;
    d.open_main();
    std::string focused;
    bool overflows = false, scrolled = true;
    d.while_open(
        "FRM_YOYAKU2",
        [&](auto& window) {
            const ui::Form& form = *window.form();
            d.click(form, "TXT_TITLE");
            focused = d.focus_name(form);
            overflows = d.overflows(form, "TXT_TITLE");
            for (Key key : {Key::Space, Key::PageDown, Key::Down, Key::End})
                d.press(key);
            d.press(Key::End, Modifiers::Control);
            d.turn_wheel_down(form, "TXT_TITLE");
            scrolled = d.scrolled(form, "TXT_TITLE");
        },
        [&] { personnel_dialog.open(d); });
    EXPECT_EQ(focused, "TXT_TITLE");
    EXPECT_TRUE(overflows); // its second, empty line does not fit
    EXPECT_FALSE(scrolled);
}

} // namespace
} // namespace toolkit_tests
