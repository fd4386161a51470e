/*
 * Tests forms, their controls and the slot that owns a form, with a headless toolkit in place of a
 * screen. A modal window is played by a script given to expect_modal beforehand; it runs inside
 * show_modal and has to close the window. Actions of the user, such as a click or a Tab, respect
 * the enabled state of a control and its parents, while a value set by code does not. Laid gives
 * its controls places, from which reading order and the tab walk are checked.
 */
#include "platform/error.h"
#include "platform/ui/form_slot.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// Members are built in the order they are declared, so the frame and the menu stand before the box
// and the item that name them as parents. The load count lives outside the form, so it outlasts a
// form that its slot has destroyed.
struct Dialog : Form {
    explicit Dialog(Toolkit& toolkit, int& loads)
        : Form(toolkit, {.name = "DLG", .caption = "", .client = {}}), m_loads(loads) {}
    Frame frame{*this, "Frame1", "", {}};
    CheckBox box{*this, "Check1", "", {}, &frame};
    TextBox field{*this, "Text1", {}};
    Button ok{*this, "Command1", "OK", {}};
    MenuItem menu{*this, "MENU", "M"};
    MenuItem item{*this, "ITEM", "I", &menu, Shortcut::CtrlF4};

protected:
    void on_load() override { ++m_loads; }

private:
    int& m_loads;
};

TEST(CheckBoxClick, FiresOnEveryChangeByUserOrCodeButNotOnTheSameValue) {
    HeadlessToolkit toolkit;
    int loads = 0;
    Dialog dialog(toolkit, loads);
    std::vector<int> seen;
    dialog.box.on_click = [&] { seen.push_back(dialog.box.value()); };
    dialog.box.set_value(1);
    dialog.box.set_value(1);
    dialog.box.click();
    dialog.frame.set_enabled(false);
    dialog.box.click();      // the user cannot reach a box in a disabled frame
    dialog.box.set_value(1); // code still can
    // The first set gives 1 and the second changes nothing; the click turns the box to 0, the
    // click in the disabled frame is lost, and the last set gives 1 again.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
}

TEST(FormLifetime, TouchLoadsOnceAndAModalShowLeavesAFreshWindowForNextTime) {
    HeadlessToolkit toolkit;
    int loads = 0;
    FormSlot<Dialog> slot([&] { return std::make_unique<Dialog>(toolkit, loads); });
    slot.touch().field.set_text("typed");
    slot.touch();
    EXPECT_EQ(loads, 1);

    // The script must be there before show_modal runs it. It sees the text typed earlier, so the
    // show uses the form already loaded and does not make a new one.
    toolkit.expect_modal<Dialog>("DLG", [](Dialog& dialog) {
        EXPECT_EQ(dialog.field.text(), "typed");
        dialog.close();
    });
    slot.show_modal();
    EXPECT_FALSE(slot.exists());
    // Closing emptied the slot, so this touch builds a second form: the text is gone and the load
    // count is 2.
    EXPECT_EQ(slot.touch().field.text(), "");
    EXPECT_EQ(loads, 2);
}

TEST(FormLifetime, ModalShowWithoutAScriptOrLeftOpenIsATestError) {
    HeadlessToolkit toolkit;
    int loads = 0;
    FormSlot<Dialog> slot([&] { return std::make_unique<Dialog>(toolkit, loads); });
    EXPECT_THROW(slot.show_modal(), std::logic_error);
    // This script returns without closing the window, where a modal show on a screen would go on
    // waiting.
    toolkit.expect_modal("DLG", [](Form&) {});
    EXPECT_THROW(slot.show_modal(), std::logic_error);
}

TEST(ProgramEnd, EndingInsideAModalWindowStopsTheOpenerToo) {
    HeadlessToolkit toolkit;
    int loads = 0;
    FormSlot<Dialog> slot([&] { return std::make_unique<Dialog>(toolkit, loads); });
    bool after_show = false;
    toolkit.expect_modal<Dialog>("DLG", [](Dialog& dialog) {
        dialog.ok.on_click = [] { platform::end_program(); };
        dialog.ok.click();
    });
    auto opener = [&] {
        slot.show_modal();
        after_show = true;
    };
    // The end of the program travels as an exception out of the click, the script and show_modal,
    // so the line after the show is not reached, and the slot still drops its form.
    EXPECT_THROW(opener(), platform::ProgramEnd);
    EXPECT_FALSE(after_show);
    EXPECT_FALSE(slot.exists());
}

TEST(Menus, ClickFiresEachTimeAndShortcutsRunTheirItem) {
    HeadlessToolkit toolkit;
    int loads = 0;
    Dialog dialog(toolkit, loads);
    int opened = 0, chosen = 0;
    dialog.menu.on_click = [&] { ++opened; };
    dialog.item.on_click = [&] { ++chosen; };
    dialog.menu.click();
    dialog.menu.click();
    dialog.press_shortcut(Shortcut::CtrlF4);
    // Disabling the parent menu takes its item's shortcut away as well, so chosen stays at 1.
    dialog.menu.set_enabled(false);
    dialog.press_shortcut(Shortcut::CtrlF4);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(chosen, 1);
}

TEST(TextInput, KeysPassTheFilterAndOtherArrivalsMustFitWhole) {
    HeadlessToolkit toolkit;
    int loads = 0;
    Dialog dialog(toolkit, loads);
    TextBox& field = dialog.field;
    field.set_max_length(2);
    field.set_allowed(AllowedText::Digits);
    // The handler gets the key by reference and sets it to 0 to swallow it. 8 is backspace and has
    // to pass, or the deletion below would fail.
    field.on_key_press = [](int& key) {
        if (key != 8 && (key < '0' || key > '9'))
            key = 0;
    };
    // 1 is taken, a is swallowed by the filter, 2 fills the box, and 3 is over the length of 2.
    for (int key : {'1', 'a', '2', '3'})
        field.type_key(key);
    EXPECT_EQ(field.text(), "12");
    field.type_key(8);
    EXPECT_EQ(field.text(), "1");
    // With "1" in the box, "2a" and "23" would make three characters, and they are refused whole
    // instead of being cut to the one that fits. The full-width digit would fit but is not an
    // allowed digit.
    EXPECT_FALSE(field.paste("2a"));
    EXPECT_FALSE(field.paste("23"));
    EXPECT_FALSE(field.paste("２"));
    EXPECT_TRUE(field.paste("9"));
    EXPECT_EQ(field.text(), "19");
}

TEST(Focus, TabSkipsControlsThatCannotTakeInput) {
    HeadlessToolkit toolkit;
    int loads = 0;
    Dialog dialog(toolkit, loads);
    std::vector<std::string> arrived;
    dialog.field.on_got_focus = [&] { arrived.push_back("field"); };
    dialog.ok.on_got_focus = [&] { arrived.push_back("ok"); };
    dialog.frame.set_enabled(false);
    dialog.press_tab();
    dialog.press_tab();
    dialog.press_tab();
    // The check box in the disabled frame is passed over, and the third press wraps round to the
    // first stop.
    EXPECT_EQ(arrived, (std::vector<std::string>{"field", "ok", "field"}));
}

// A dialog laid out as the windows are: a frame with a check box beside a button that stands
// outside it, a tall list with a box under it and two buttons beside both, a read-only heading
// that is no tab stop, and a label, which takes no focus.
struct Laid : Form {
    explicit Laid(Toolkit& toolkit)
        : Form(toolkit, {.name = "LAID", .caption = "laid", .client = {6000, 5000}}) {
        // These calls need the controls, which exist only once the members are built, so they
        // stand in the constructor's body.
        heading.set_editing(Editing::ReadOnly);
        heading.set_tab_stop(TabStop::No);
        set_cancel_button(cancel);
    }
    TextBox heading{*this, "Heading", {1000, 90, 3000, 360}};
    Button right{*this, "Right", "right", {3500, 600, 2000, 600}};
    Frame frame{*this, "Frame", "frame", {90, 510, 3000, 700}};
    CheckBox inside{*this, "Inside", "", {135, 270, 2000, 285}, &frame};
    Label caption{*this, "Caption", "caption", {90, 1300, 1000, 255}};
    ListBox list{*this, "List", {300, 1600, 3000, 1300}};
    // Cancel is declared before Ok but stands below it, so the order of declaration cannot pass
    // for the reading order. It runs from 2800 to 3250 and so overlaps both the list, which ends
    // at 2900, and the box, which starts at 2950.
    Button cancel{*this, "Cancel", "cancel", {3800, 2800, 1000, 450}};
    Button ok{*this, "Ok", "ok", {3800, 2300, 1000, 450}};
    TextBox box{*this, "Box", {300, 2950, 3000, 300}};
};

std::vector<std::string> names(const std::vector<Control*>& controls) {
    std::vector<std::string> result;
    for (const Control* control : controls)
        result.push_back(control->name());
    return result;
}

TEST(ReadingOrder, TopToBottomAndSideBySideLeftToRightByPlacesInTheForm) {
    HeadlessToolkit toolkit;
    Laid laid(toolkit);
    // The box in the frame (top 510 + 270) stands beside the button (top 600): one band, read
    // left to right. The list's band takes in the box under it and the buttons beside both.
    EXPECT_EQ(names(laid.reading_order()),
              (std::vector<std::string>{"Heading", "Inside", "Right", "List", "Box", "Ok", "Cancel"}));
}

TEST(ReadingOrder, TabAndShiftTabWalkTheTabStopsThatTakeInputRoundBothEnds) {
    HeadlessToolkit toolkit;
    Laid laid(toolkit);
    // Right, Box and Cancel are left to walk: the list and the heading are no tab stops, Ok is
    // hidden, and the check box is disabled with its frame.
    laid.list.set_tab_stop(TabStop::No);
    laid.ok.set_visible(false);
    laid.frame.set_enabled(false);
    const auto walk = [&](TabDirection direction) {
        std::vector<std::string> seen;
        for (int i = 0; i < 4; ++i) {
            laid.press_tab(direction);
            seen.push_back(laid.focused()->name());
        }
        return seen;
    };

    toolkit.show(laid);
    EXPECT_EQ(laid.focused(), &laid.right); // the first tab stop that takes input
    EXPECT_EQ(walk(TabDirection::Forward), (std::vector<std::string>{"Box", "Cancel", "Right", "Box"}));
    EXPECT_EQ(walk(TabDirection::Backward), (std::vector<std::string>{"Right", "Cancel", "Box", "Right"}));

    // From a control that is no tab stop (a click put the focus there) Tab goes on from its place.
    laid.focus_arrived(laid.list);
    laid.press_tab(TabDirection::Forward);
    EXPECT_EQ(laid.focused(), &laid.box);
    laid.focus_arrived(laid.heading);
    // The heading comes first in reading order, so going back from it wraps to the last stop.
    laid.press_tab(TabDirection::Backward);
    EXPECT_EQ(laid.focused(), &laid.cancel);
}

TEST(Keys, EscPressesTheCancelButtonAndReturnAFocusedButton) {
    HeadlessToolkit toolkit;
    Laid laid(toolkit);
    std::vector<std::string> clicked;
    laid.cancel.on_click = [&] { clicked.push_back("cancel"); };
    laid.ok.on_click = [&] { clicked.push_back("ok"); };
    laid.inside.on_click = [&] { clicked.push_back("inside"); };

    laid.press_escape();
    laid.inside.set_focus();
    laid.press_return(); // a check box does not take Return
    laid.ok.set_focus();
    laid.press_return();
    laid.cancel.set_enabled(false);
    laid.press_escape();
    EXPECT_EQ(clicked, (std::vector<std::string>{"cancel", "ok"}));

    int loads = 0;
    Dialog without_cancel(toolkit, loads);
    without_cancel.ok.on_click = [&] { clicked.push_back("dialog ok"); };
    // Dialog names no cancel button, so Esc presses nothing and the count stays at 2.
    without_cancel.press_escape();
    EXPECT_EQ(clicked.size(), 2u);
}

TEST(AccessibleNames, CaptionsByDefaultReadOnlyTextByItsLinesAndWhatTheFormSets) {
    HeadlessToolkit toolkit;
    Laid laid(toolkit);
    EXPECT_EQ(laid.right.accessible_name(), "right");
    EXPECT_EQ(laid.frame.accessible_name(), "frame");
    EXPECT_EQ(laid.caption.accessible_name(), "caption");
    EXPECT_EQ(laid.inside.accessible_name(), ""); // a box without a caption shows no text
    EXPECT_EQ(laid.list.accessible_name(), "");
    laid.heading.set_text("騎手･調教師･特別登録馬\r\n");
    EXPECT_EQ(laid.heading.accessible_name(), "騎手･調教師･特別登録馬");
    // A break between two lines becomes one blank, while the break at the end of the text above is
    // dropped.
    laid.heading.set_text("one\r\ntwo");
    EXPECT_EQ(laid.heading.accessible_name(), "one two");
    laid.box.set_text("typed");
    EXPECT_EQ(laid.box.accessible_name(), ""); // an editable box's text is its value, not its name
    laid.inside.set_accessible_name("札幌 最新");
    laid.right.set_accessible_name("named");
    EXPECT_EQ(laid.inside.accessible_name(), "札幌 最新");
    EXPECT_EQ(laid.right.accessible_name(), "named");

    EXPECT_EQ(laid.role(), WindowRole::Dialog);
    Form main_window(
        toolkit, {.name = "MAIN", .caption = "main", .client = {}, .buttons = TitleButtons::MinimiseOnly});
    EXPECT_EQ(main_window.role(), WindowRole::Frame);
}

} // namespace
