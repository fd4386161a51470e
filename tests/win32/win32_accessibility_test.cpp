#include "win32_program.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace win32_tests;

struct Release {
    void operator()(IAccessible* object) const { object->Release(); }
};
using Accessible = std::unique_ptr<IAccessible, Release>;

// A window's accessible object as a screen reader asks for it (the system sends WM_GETOBJECT).
Accessible accessible_of(HWND handle, LONG object_id = OBJID_CLIENT) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(handle, static_cast<DWORD>(object_id), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))))
        return nullptr;
    return Accessible(object);
}

VARIANT self() {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

// "" for no name; "(failed)" when the object could not say.
std::string name_of(IAccessible& object) {
    BSTR name = nullptr;
    if (FAILED(object.get_accName(self(), &name)))
        return "(failed)";
    const std::string text = name ? platform::windows_common::to_utf8(name) : "";
    SysFreeString(name);
    return text;
}

long role_of(IAccessible& object) {
    VARIANT role;
    VariantInit(&role);
    return SUCCEEDED(object.get_accRole(self(), &role)) && role.vt == VT_I4 ? role.lVal : -1;
}

long state_of(IAccessible& object) {
    VARIANT state;
    VariantInit(&state);
    return SUCCEEDED(object.get_accState(self(), &state)) && state.vt == VT_I4 ? state.lVal : -1;
}

// The role a screen reader is told for each kind of control: the one Windows gives the system's
// control of that kind.
long expected_role(ui::ControlKind kind) {
    static const std::map<ui::ControlKind, long> roles{
        {ui::ControlKind::Button, ROLE_SYSTEM_PUSHBUTTON},
        {ui::ControlKind::CheckBox, ROLE_SYSTEM_CHECKBUTTON},
        {ui::ControlKind::TextBox, ROLE_SYSTEM_TEXT},
        {ui::ControlKind::Label, ROLE_SYSTEM_STATICTEXT},
        {ui::ControlKind::Frame, ROLE_SYSTEM_GROUPING},
        {ui::ControlKind::ListBox, ROLE_SYSTEM_LIST},
        {ui::ControlKind::FolderList, ROLE_SYSTEM_LIST},
        {ui::ControlKind::DriveList, ROLE_SYSTEM_COMBOBOX},
        {ui::ControlKind::Image, ROLE_SYSTEM_GRAPHIC},
    };
    const auto found = roles.find(kind);
    return found == roles.end() ? -1 : found->second;
}

// The window is read by its caption with `window_role`, and every control of it by the name its
// form gives it (never none) with the role of its kind.
void expect_accessible(const FormWindow& window, long window_role, const char* what) {
    const ui::Form& form = *window.form();
    const Accessible whole = accessible_of(window.handle());
    ASSERT_TRUE(whole) << what;
    EXPECT_EQ(name_of(*whole), form.caption()) << what;
    EXPECT_EQ(role_of(*whole), window_role) << what;
    for (const ui::Control* control : form.controls()) {
        const Accessible object = accessible_of(window.control_handle(*control));
        ASSERT_TRUE(object) << what << ": " << control->name();
        const std::string name = name_of(*object);
        EXPECT_FALSE(name.empty()) << what << ": " << control->name() << " has no name";
        EXPECT_EQ(name, control->accessible_name()) << what << ": " << control->name();
        EXPECT_EQ(role_of(*object), expected_role(control->kind())) << what << ": " << control->name();
    }
}

// A box without a caption, which the system alone has nothing to read on, and a date field are
// read by their course and column or unit.
void expect_course_and_column(FormWindow& window) {
    HWND box = driving::control(window, "CHK2_SAP(0)");
    EXPECT_EQ(driving::window_text(box), "");
    IAccessible* system = nullptr;
    ASSERT_TRUE(SUCCEEDED(CreateStdAccessibleObject(box, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&system))));
    EXPECT_EQ(name_of(*Accessible(system)), "");
    const Accessible ours = accessible_of(box);
    const Accessible field = accessible_of(driving::control(window, "TXT2_SAP(0)"));
    ASSERT_TRUE(ours && field);
    EXPECT_EQ(name_of(*ours), "札幌 最新");
    EXPECT_EQ(name_of(*field), "札幌 年");
}

TEST(Win32Accessibility, EveryControlOfEveryWindowIsReadByItsFormsNameAndItsKindsRole) {
    struct Case {
        const char* what;
        const ProgramWindow* window; // nullptr: the main window
        std::function<void(FormWindow&)> also;
    };
    const Case cases[] = {{"main window", nullptr, {}},
                          {"version window", &version_window, {}},
                          {"course editor", &course_editor, expect_course_and_column},
                          {"personnel dialog", &personnel_dialog, {}},
                          {"folder dialog", &folder_dialog, {}}};
    for (const Case& c : cases) {
        Win32Program program;
        program.open_main();
        if (!c.window) {
            expect_accessible(*program.main_window, ROLE_SYSTEM_CLIENT, c.what);
            continue;
        }
        bool looked = false;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) {
                expect_accessible(window, ROLE_SYSTEM_DIALOG, c.what);
                if (c.also)
                    c.also(window);
                looked = true;
            },
            [&] { c.window->open(program); });
        EXPECT_TRUE(looked) << c.what;
    }
}

TEST(Win32Accessibility, NamesAndTicksAreReadAsTheyAreAtTheTimeOfAsking) {
    Win32Program program;
    program.profile.INI_WRITE("DOWNLOAD", "HYO_PATH", "C:\\DL");
    program.open_main();

    // One object of the folder dialog's path label, kept while the path changes and after the
    // dialog has gone.
    Accessible label;
    HWND label_handle = nullptr;
    std::string before, after;
    program.while_open(
        "Frm_DOWNLOAD",
        [&](FormWindow& window) {
            label_handle = driving::control(window, "Label1");
            label = accessible_of(label_handle);
            if (!label)
                return;
            before = name_of(*label);
            HWND list = driving::control(window, "Dir1");
            const auto line = static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                            reinterpret_cast<LPARAM>(L"HYO")));
            SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(line), 0);
            driving::click_at(list, centre_of_line(list, line), driving::Clicks::Double);
            after = name_of(*label);
        },
        [&] { program.choose_menu_item("HYO"); });
    ASSERT_TRUE(label);
    EXPECT_EQ(before, "C:\\DL");
    EXPECT_EQ(after, "C:\\DL\\HYO");
    ASSERT_TRUE(driving::wait_until(program.toolkit, [&] { return !IsWindow(label_handle); }));
    EXPECT_NE(name_of(*label), after) << "a gone window's object still reads its control";

    const Accessible box = accessible_of(program.control("Check2"));
    ASSERT_TRUE(box);
    EXPECT_EQ(state_of(*box) & STATE_SYSTEM_CHECKED, 0);
    driving::click(program.control("Check2"));
    EXPECT_EQ(state_of(*box) & STATE_SYSTEM_CHECKED, STATE_SYSTEM_CHECKED);

    // Any other object of the window is left to the control's own procedure, which has none.
    EXPECT_EQ(SendMessageW(program.control("Check2"), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW)), 0);
}

} // namespace
