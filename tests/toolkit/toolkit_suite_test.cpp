#include "toolkit/suite.h"

#include "platform/error.h"
#include "platform/ui/form_slot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The toolkit's windows, clicks, keys, menus, message boxes and the end of the program.
namespace toolkit_tests {
namespace {

namespace ui = platform::ui;
using platform::EndReason;

// Holds no driver: the test bodies make their own, so that one which loops over cases can start a
// fresh program for each case.
template <class D> class Toolkit : public ::testing::Test {};
TYPED_TEST_SUITE(Toolkit, ::testing::Types<Driver>);

// At 96 dots an inch, as the suite runs.
TYPED_TEST(Toolkit, ClientAreasAndControlsHaveThePixelsTheirTwipsGive) {
    TypeParam d;
    const ui::Form& main = d.open_main();
    // The client area is the table's size; the caption and the menu bar sit outside it.
    EXPECT_EQ(d.client_size(main), (Pixels{0, 0, 419, 336}));
    // A control inside a frame is placed by the frame's place.
    struct Case {
        const char* control;
        Pixels place;
    };
    // Places are in the main window's client pixels, even for a nested control. CMD_YOYAKU(4) at
    // 210,33 lies 204,24 from the corner of Frame2 at 6,9. At 96 dots an inch a pixel is 15 twips,
    // so 210 pixels come from 3150 twips.
    for (const Case& c : {Case{"Frame2", {6, 9, 406, 145}}, Case{"CMD_YOYAKU(4)", {210, 33, 173, 25}},
                          Case{"List1", {15, 177, 388, 88}}, Case{"Check2", {15, 297, 205, 19}},
                          Case{"Command1", {231, 285, 181, 40}}})
        EXPECT_EQ(d.place_in_client(main, c.control), c.place) << c.control;

    Pixels version_client;
    // The menu command does not return until the version window closes, so its size is taken from
    // inside. The callback leaves the window open and while_open closes it, which must not end the
    // program.
    d.while_open(
        "FRM_VERSION", [&](auto& version) { version_client = d.client_size(*version.form()); },
        [&] { version_window.open(d); });
    EXPECT_EQ(version_client, (Pixels{0, 0, 300, 120}));
    EXPECT_FALSE(d.ending());
}

TYPED_TEST(Toolkit, ClickOnTheConnectOnlyBoxWritesTheSwitchAndGreysTheReservations) {
    TypeParam d;
    const ui::Form& main = d.open_main();
    d.click(main, "Check2");
    EXPECT_EQ(d.ini("JRAVAN_LOGIN", "ONLY"), "YES");
    EXPECT_TRUE(d.checked(main, "Check2"));
    // Names the buttons as well as their frames, because a native child window can still report
    // itself enabled inside a disabled parent.
    for (const char* greyed : {"Frame2", "CMD_YOYAKU(0)", "CMD_YOYAKU2", "Frame3", "List1"})
        EXPECT_FALSE(d.enabled(main, greyed)) << greyed;
    EXPECT_TRUE(d.enabled(main, "Command1"));

    d.click(main, "Check2");
    EXPECT_EQ(d.ini("JRAVAN_LOGIN", "ONLY"), "NO");
    EXPECT_FALSE(d.checked(main, "Check2"));
    for (const char* again : {"Frame2", "CMD_YOYAKU(0)", "CMD_YOYAKU2", "Frame3", "List1"})
        EXPECT_TRUE(d.enabled(main, again)) << again;
}

TYPED_TEST(Toolkit, SettingsMenuMarksFollowTheProfileEachTimeItOpens) {
    TypeParam d;
    const ui::Form& main = d.open_main();
    // Written after the main form has loaded, so the mark noted below has to come from opening the
    // menu and not from start-up.
    d.profile.INI_WRITE("SAVE", "AUTO", "YES");
    std::vector<bool> marks;
    const auto note_marks = [&] {
        marks.push_back(d.menu_checked(main, "SAVE"));
        marks.push_back(d.menu_checked(main, "FILE_NAME"));
    };
    d.open_menu(main, "SETTEI", note_marks);
    d.choose_menu_item(main, "SAVE");
    EXPECT_EQ(d.ini("SAVE", "AUTO"), "NO");
    // The item leaves its mark alone; the next opening brings it in line with the profile.
    EXPECT_TRUE(d.menu_checked(main, "SAVE"));
    d.open_menu(main, "SETTEI", note_marks);
    // Two marks per opening, SAVE then FILE_NAME: true, false while AUTO is YES, then false, false
    // once the item has written NO.
    EXPECT_EQ(marks, (std::vector<bool>{true, false, false, false}));
}

TYPED_TEST(Toolkit, ClickOnTheReservationListGivesTheFocusToTheConnectButtonWithNoSelection) {
    TypeParam d;
    app::FRM_MAIN& main = d.open_main();
    d.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    d.profile.INI_WRITE("調教師", "DOWNLOAD", "1");
    main.reservation_list().YOYAKU_LIST_REFRESH();
    // Stops here unless both entries gave a line, since the click below goes to index 1, the
    // second line counting from zero.
    ASSERT_EQ(d.lines(main, "List1").size(), 2u);

    // A click brings the focus, which the list's GotFocus hands on.
    main.Check2.set_focus();
    d.click_line(main, "List1", 1);
    // Focus and selection are each read twice, from the native widgets and from the form's own
    // controls, so a disagreement between the two shows up. An index of -1 means no line is
    // selected.
    EXPECT_EQ(d.focus_name(main), "Command1");
    EXPECT_TRUE(main.Command1.has_focus());
    EXPECT_EQ(d.selected_line(main, "List1"), -1);
    EXPECT_EQ(main.List1.list_index(), -1);
}

TYPED_TEST(Toolkit, CtrlF4AndTheCloseBoxEndTheProgramWritingNothing) {
    struct Case {
        const char* how;
        std::function<void(TypeParam&)> act;
    };
    const Case cases[] = {
        {"Ctrl+F4", [](TypeParam& d) { d.press(Key::F4, Modifiers::Control); }},
        {"close box", [](TypeParam& d) { d.click_close_box(*d.main); }},
    };
    for (const auto& c : cases) {
        // A fresh program for each case, since the previous one has already ended; it is destroyed
        // before the next is made.
        TypeParam d;
        ui::Form& main = d.make_main();
        main.load();
        // Read after loading, so anything start-up writes is already in the snapshot and only a
        // write made while closing would differ.
        const std::string before = d.read_windows_file("RACEFEED.INI");
        // Must stay in scope across run(), because the action is dropped once this object is gone.
        const auto turn = d.later([&] {
            ASSERT_TRUE(d.wait_until_active(main)) << c.how;
            c.act(d);
        });
        EXPECT_EQ(d.run(main), 0) << c.how;
        EXPECT_TRUE(d.ending()) << c.how;
        EXPECT_FALSE(d.any_window_visible()) << c.how;
        EXPECT_EQ(d.read_windows_file("RACEFEED.INI"), before) << c.how;
    }
}

// Two small windows: the outer one opens the inner one modally, and the inner one's button ends
// the program for the given reason.
class InnerForm : public ui::Form {
public:
    InnerForm(ui::Toolkit& toolkit, EndReason reason)
        : Form(toolkit, {.name = "INNER", .caption = "inner", .client = {3000, 1500}, .font = {}}),
          End(*this, "End", "end", {300, 300, 1200, 375}) {
        // The reason is captured by value, as the constructor's parameter no longer exists when
        // the button is clicked.
        End.on_click = [reason] { platform::end_program(reason); };
    }
    ui::Button End;
};

class OuterForm : public ui::Form {
public:
    OuterForm(ui::Toolkit& toolkit, EndReason reason)
        : Form(toolkit, {.name = "OUTER", .caption = "outer", .client = {4500, 3000}, .font = {}}),
          Open(*this, "Open", "open", {300, 300, 1200, 375}),
          m_inner([&toolkit, reason] { return std::make_unique<InnerForm>(toolkit, reason); }) {
        // The handler stays inside show_modal() until the inner window is done. When the program
        // ends in there, the exception leaves the handler before the flag is set.
        Open.on_click = [this] {
            m_inner.show_modal();
            ran_after_modal = true;
        };
    }
    ui::Button Open;
    // Stays false when the end of the program passes through the modal show, and becomes true only
    // if that show returns normally.
    bool ran_after_modal = false;

private:
    // Builds the inner form through the factory given in the constructor, which keeps a reference
    // to the toolkit; the toolkit must therefore outlive this form.
    ui::FormSlot<InnerForm> m_inner;
};

// The modal show rethrows the end on its way out; the exit status stays that of the end itself.
TYPED_TEST(Toolkit, ProgramEndInsideAModalWindowClosesEverythingAndEndsTheRunWithItsStatus) {
    struct Case {
        const char* reason;
        EndReason end;
        int status;
    };
    for (const Case& c :
         {Case{"UserEnded", EndReason::UserEnded, 0}, Case{"AfterMessage", EndReason::AfterMessage, 1}}) {
        TypeParam d;
        OuterForm outer(d.toolkit, c.end);
        bool owner_blocked = false;
        // Two waits are nested here: run() turns the loop that starts this action, and the click
        // on Open then blocks in the modal window, where the callback for INNER gets its turn.
        const auto turn = d.later([&] {
            ASSERT_TRUE(d.wait_until_active(outer)) << c.reason;
            d.while_open(
                "INNER",
                [&](auto& inner) {
                    // Noted while the inner window is open, because the outer one is closed by the
                    // time run() returns.
                    owner_blocked = d.blocked_by_modal(outer);
                    d.click(*inner.form(), "End");
                },
                [&] { d.click(outer, "Open"); });
        });
        EXPECT_EQ(d.run(outer), c.status) << c.reason;
        EXPECT_TRUE(d.ending()) << c.reason;
        EXPECT_TRUE(owner_blocked) << c.reason;
        EXPECT_FALSE(outer.ran_after_modal) << c.reason;
        EXPECT_FALSE(d.shown(outer)) << c.reason;
        EXPECT_FALSE(d.any_window_visible()) << c.reason;
    }
}

// A handler that waits for the system (the connect button, until the terminal is told loaded)
// keeps the windows answering and painting meanwhile, and gets back what the wait threw.
TYPED_TEST(Toolkit, WhileAHandlerWaitsTheWindowsKeepAnsweringAndPainting) {
    TypeParam d;
    d.open_main();
    bool answered = false;
    d.toolkit.run_busy([&] { answered = d.answers_and_repaints(*d.main); });
    EXPECT_TRUE(answered);
    EXPECT_THROW(d.toolkit.run_busy([] { throw platform::file_not_found(); }), platform::Error);
    EXPECT_FALSE(d.ending());
}

TYPED_TEST(Toolkit, SettingsMenuOverAMissingSwitchEndsTheProgramAfterItsMessage) {
    TypeParam d;
    ui::Form& main = d.open_main();
    d.profile.INI_WRITE("FILE_NAME", "AUTO", "");
    std::string text;
    // The answer is scheduled before the menu opens: the message comes up while the menu is being
    // filled, and open_menu does not return until that is over.
    const auto turn = d.later([&] {
        const auto answer = d.answer_message_box([&](const Message& box) { text = box.text; });
        d.open_menu(main, "SETTEI", {});
    });
    EXPECT_EQ(d.run(main), 1);
    EXPECT_EQ(text, "RACEFEED.INIが正常に読み込めませんでした");
    EXPECT_TRUE(d.ending());
    EXPECT_FALSE(d.menu_shown());
    EXPECT_FALSE(d.any_window_visible());
}

TYPED_TEST(Toolkit, StartUpThatEndsWithAMessageShowsNoWindow) {
    TypeParam d;
    d.write_windows_file("Hideterm.INI", "");
    Message seen;
    // Scheduled before run(), which loads the form and so raises the message before it can return.
    const auto answer = d.answer_message_box([&](const Message& box) { seen = box; });
    ui::Form& main = d.make_main();
    EXPECT_EQ(d.run(main), 1);
    // The second line is the folder the terminal's profile was looked for in.
    EXPECT_EQ(seen.text, "HIDETERM.INIが存在しません" + std::string(TypeParam::line_break) +
                             "探した場所: " + d.windows_directory());
    EXPECT_EQ(seen.title, "RACEFEED");
    EXPECT_TRUE(seen.warning);
    EXPECT_TRUE(seen.only_ok);
    EXPECT_FALSE(d.shown(main));
}

TYPED_TEST(Toolkit, MessageBoxBreaksLinesAtCarriageReturns) {
    TypeParam d;
    std::string text;
    const auto answer = d.answer_message_box([&](const Message& box) { text = box.text; });
    d.toolkit.message_box("設定済みのダウンロード先が見つかりません。\r存在するパスを設定してください。",
                          "RACEFEED");
    // The lone carriage return comes out as the toolkit's own line break; with the Win32 driver,
    // one character becomes the two of "\r\n".
    EXPECT_EQ(text, "設定済みのダウンロード先が見つかりません。" + std::string(TypeParam::line_break) +
                        "存在するパスを設定してください。");
}

// A window with one digits-only box of two characters, as the course editor's date fields.
class DigitsForm : public ui::Form {
public:
    explicit DigitsForm(ui::Toolkit& toolkit)
        : Form(toolkit, {.name = "DIGITS", .caption = "digits", .client = {3000, 1500}, .font = {}}),
          Field(*this, "Field", {300, 300, 330, 270}) {
        Field.set_max_length(2);
        Field.set_allowed(ui::AllowedText::Digits);
        // Setting the code to 0 discards the key. Codes are noted before the check, so seen also
        // holds the refused ones; 8 is Backspace, which has to pass for deleting to work.
        Field.on_key_press = [this](int& key_code) {
            seen.push_back(key_code);
            if (key_code != 8 && (key_code < '0' || key_code > '9'))
                key_code = 0;
        };
    }
    ui::TextBox Field;
    std::vector<int> seen;
};

TYPED_TEST(Toolkit, TypedKeysPassTheKeyFilterAndOtherTextMustFitTheBox) {
    TypeParam d;
    DigitsForm form(d.toolkit);
    form.load();
    d.toolkit.show(form);
    ASSERT_TRUE(d.wait_until_active(form));
    ASSERT_EQ(d.focus_name(form), "Field");

    // Differs from anything typed below, so a Ctrl+V that slipped past the filter would show in
    // the text.
    d.set_clipboard("99");
    d.type(form, "Field", "1a");
    d.press(Key::V, Modifiers::Control); // types 22, which the filter discards: no paste
    d.press(Key::Left);                  // never reaches the filter
    d.type(form, "Field", "23");         // the second digit no longer fits
    EXPECT_EQ(form.seen, (std::vector<int>{'1', 'a', 22, '2', '3'}));
    // The 1 is kept and the a refused, Left puts the caret before the 1, and the 2 goes in there,
    // giving 21. The 3 reaches the filter but finds the box full at two characters.
    EXPECT_EQ(d.text(form, "Field"), "21");
    EXPECT_EQ(form.Field.text(), "21");
    // The caret still stands between the 2 and the 1; without End, Backspace would delete the 2
    // and leave 1.
    d.press(Key::End);
    d.press(Key::Backspace);
    EXPECT_EQ(form.seen.back(), 8);
    EXPECT_EQ(form.Field.text(), "2");

    // Text that is not typed is taken only whole, and only where it fits.
    struct Case {
        const char* how;
        Paste paste;
        const char* text;
        const char* expected;
    };
    // The cases share one box, each starting from the text the last one left. The refused ones
    // keep it at 2, so the accepted 4 comes last, as it fills the box. Pasting 45 after the 2
    // would make three characters, and it is refused outright, not cut down to 4.
    const Case cases[] = {
        {"paste", Paste::Paste, "x", "2"},
        {"paste", Paste::Paste, "45", "2"},
        {"Shift+Insert", Paste::ShiftInsert, "x", "2"},
        {"input method", Paste::InputMethod, "x", "2"},
        {"paste", Paste::Paste, "4", "24"},
    };
    for (const auto& c : cases) {
        d.paste(form, "Field", c.paste, c.text);
        EXPECT_EQ(form.Field.text(), c.expected) << c.how << " " << c.text;
        EXPECT_EQ(d.text(form, "Field"), c.expected) << c.how << " " << c.text;
    }
}

} // namespace
} // namespace toolkit_tests
