#include "platform/error.h"
#include "platform/ui/form_slot.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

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
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
}

TEST(FormLifetime, TouchLoadsOnceAndAModalShowLeavesAFreshWindowForNextTime) {
    HeadlessToolkit toolkit;
    int loads = 0;
    FormSlot<Dialog> slot([&] { return std::make_unique<Dialog>(toolkit, loads); });
    slot.touch().field.set_text("typed");
    slot.touch();
    EXPECT_EQ(loads, 1);

    toolkit.expect_modal<Dialog>("DLG", [](Dialog& dialog) {
        EXPECT_EQ(dialog.field.text(), "typed");
        dialog.close();
    });
    slot.show_modal();
    EXPECT_FALSE(slot.exists());
    EXPECT_EQ(slot.touch().field.text(), "");
    EXPECT_EQ(loads, 2);
}

TEST(FormLifetime, ModalShowWithoutAScriptOrLeftOpenIsATestError) {
    HeadlessToolkit toolkit;
    int loads = 0;
    FormSlot<Dialog> slot([&] { return std::make_unique<Dialog>(toolkit, loads); });
    EXPECT_THROW(slot.show_modal(), std::logic_error);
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
    field.on_key_press = [](int& key) {
        if (key != 8 && (key < '0' || key > '9'))
            key = 0;
    };
    for (int key : {'1', 'a', '2', '3'})
        field.type_key(key);
    EXPECT_EQ(field.text(), "12");
    field.type_key(8);
    EXPECT_EQ(field.text(), "1");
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
    EXPECT_EQ(arrived, (std::vector<std::string>{"field", "ok", "field"}));
}

} // namespace
