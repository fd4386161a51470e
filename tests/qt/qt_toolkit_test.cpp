#include "app/frm_main.h"
#include "platform/error.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/ui/form_slot.h"
#include "program/program.h"
#include "qt_program.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Names the reason in test names and failures.
void PrintTo(EndReason reason, std::ostream* out) {
    *out << (reason == EndReason::UserEnded ? "UserEnded" : "AfterMessage");
}

} // namespace platform

namespace {

using platform::qt::FormWindow;
namespace ui = platform::ui;

// Runs `look` on the next message box once it shows, then presses its OK button.
void answer_message_box(std::function<void(QMessageBox&)> look) {
    QTimer::singleShot(0, [look] {
        QMessageBox* box = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible();
        });
        ASSERT_TRUE(shown) << "no message box showed";
        look(*box);
        box->button(QMessageBox::Ok)->click();
    });
}

bool any_window_visible() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

// The program's composition on a temporary prefix whose terminal profile names a download
// folder, its main window made when a test asks for it.
struct ToolkitProgram : qt_tests::QtPrefix, racefeed::Program {
    ToolkitProgram() : racefeed::Program(wine.windows_directory(), toolkit) {}

    std::optional<app::FRM_MAIN> main;
};

class QtToolkitTest : public ::testing::Test, protected ToolkitProgram {
protected:
    // The main window loaded (the start-up has run), shown and active.
    app::FRM_MAIN& open_main() {
        main.emplace(toolkit, profile, state, wine);
        main->load();
        toolkit.show(*main);
        window = toolkit.window(*main);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *main;
    }

    template <class W> W* find(const char* object_name) const {
        W* found = window->findChild<W*>(QString::fromUtf8(object_name));
        EXPECT_NE(found, nullptr) << object_name;
        return found;
    }

    std::string ini(std::string_view section, std::string_view key) const {
        return store.get("RACEFEED.INI", section, key);
    }

    FormWindow* window = nullptr;
};

TEST_F(QtToolkitTest, ClientAreasAndControlsHaveThePixelsTheirTwipsGive) {
    open_main();
    // The client area is the table's size; the menu bar sits above it, outside it.
    EXPECT_EQ(window->client_area()->size(), QSize(419, 336));
    EXPECT_EQ(window->size(), QSize(419, 336 + window->menu_bar()->height()));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // A control inside a frame is placed relative to the frame.
    EXPECT_EQ(find<QWidget>("Frame2")->geometry(), QRect(6, 9, 406, 145));
    auto* kind_button = find<QPushButton>("CMD_YOYAKU(4)");
    EXPECT_EQ(kind_button->geometry(), QRect(204, 24, 173, 25));
    EXPECT_EQ(kind_button->mapTo(window->client_area(), QPoint(0, 0)), QPoint(210, 33));
    EXPECT_EQ(find<QPushButton>("Command1")->geometry(), QRect(231, 285, 181, 40));

    QSize version_client;
    bool version_had_icon = false;
    QTimer::singleShot(0, [&] {
        FormWindow* version = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            version = dynamic_cast<FormWindow*>(QApplication::activeWindow());
            return version && version->objectName() == "FRM_VERSION";
        }));
        version_client = version->client_area()->size();
        auto* image = version->findChild<QLabel*>("Image1");
        version_had_icon = image && !image->pixmap().isNull();
        QTest::mouseClick(version->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    find<QAction>("VER")->trigger();
    EXPECT_EQ(version_client, QSize(300, 120));
    EXPECT_TRUE(version_had_icon);
    EXPECT_FALSE(toolkit.ending());
}

TEST_F(QtToolkitTest, ClickOnTheConnectOnlyBoxWritesTheSwitchAndGreysTheReservations) {
    open_main();
    auto* check2 = find<QCheckBox>("Check2");
    auto* kind_button = find<QPushButton>("CMD_YOYAKU(0)");
    auto* list = find<QListWidget>("List1");

    QTest::mouseClick(check2, Qt::LeftButton);
    EXPECT_EQ(ini("JRAVAN_LOGIN", "ONLY"), "YES");
    EXPECT_TRUE(check2->isChecked());
    EXPECT_FALSE(kind_button->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_TRUE(find<QPushButton>("Command1")->isEnabled());

    QTest::mouseClick(check2, Qt::LeftButton);
    EXPECT_EQ(ini("JRAVAN_LOGIN", "ONLY"), "NO");
    EXPECT_FALSE(check2->isChecked());
    EXPECT_TRUE(kind_button->isEnabled());
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(QtToolkitTest, SettingsMenuMarksFollowTheProfileEachTimeItOpens) {
    open_main();
    profile.INI_WRITE("SAVE", "AUTO", "YES");
    auto* settei = find<QMenu>("SETTEI");
    auto* save = find<QAction>("SAVE");
    auto* file_name = find<QAction>("FILE_NAME");
    const auto open_settei = [&] {
        settei->popup(window->mapToGlobal(QPoint(0, 0)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return settei->isVisible(); }));
    };

    open_settei();
    EXPECT_TRUE(save->isChecked());
    EXPECT_FALSE(file_name->isChecked());
    save->trigger();
    EXPECT_EQ(ini("SAVE", "AUTO"), "NO");
    // The item leaves its mark alone; the next opening brings it in line with the profile.
    EXPECT_TRUE(save->isChecked());
    settei->close();

    open_settei();
    EXPECT_FALSE(save->isChecked());
    settei->close();
}

TEST_F(QtToolkitTest, ClickOnTheReservationListGivesTheFocusToTheConnectButtonWithNoSelection) {
    auto& main_form = open_main();
    profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    profile.INI_WRITE("調教師", "DOWNLOAD", "1");
    main_form.reservation_list().YOYAKU_LIST_REFRESH();
    auto* list = find<QListWidget>("List1");
    auto* connect_button = find<QPushButton>("Command1");
    ASSERT_EQ(list->count(), 2);

    main_form.Check2.set_focus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(QApplication::focusWidget(), connect_button);
    EXPECT_TRUE(main_form.Command1.has_focus());
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(main_form.List1.list_index(), -1);
}

TEST(QtToolkitEndTest, CtrlF4AndTheCloseBoxEndTheProgramWritingNothing) {
    struct Case {
        const char* how;
        std::function<void(FormWindow&)> act;
    };
    const Case cases[] = {
        {"Ctrl+F4", [](FormWindow& w) { QTest::keyClick(&w, Qt::Key_F4, Qt::ControlModifier); }},
        {"close box", [](FormWindow& w) { w.close(); }},
    };
    for (const auto& c : cases) {
        ToolkitProgram program;
        program.main.emplace(program.toolkit, program.profile, program.state, program.wine);
        program.main->load();
        const std::string before = program.prefix.read_windows_file("RACEFEED.INI");
        QTimer::singleShot(0, [&] {
            FormWindow* shown = program.toolkit.window(*program.main);
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
            c.act(*shown);
        });
        EXPECT_EQ(program.toolkit.run(*program.main), 0) << c.how;
        EXPECT_TRUE(program.toolkit.ending()) << c.how;
        EXPECT_FALSE(any_window_visible()) << c.how;
        EXPECT_EQ(program.prefix.read_windows_file("RACEFEED.INI"), before) << c.how;
    }
}

// Two small windows: the outer one opens the inner one modally, and the inner one's button ends
// the program for the given reason.
class InnerForm : public ui::Form {
public:
    InnerForm(ui::Toolkit& toolkit, platform::EndReason reason)
        : Form(toolkit, {.name = "INNER", .caption = "inner", .client = {3000, 1500}, .font = {}}),
          End(*this, "End", "end", {300, 300, 1200, 375}) {
        End.on_click = [reason] { platform::end_program(reason); };
    }
    ui::Button End;
};

class OuterForm : public ui::Form {
public:
    OuterForm(ui::Toolkit& toolkit, platform::EndReason reason)
        : Form(toolkit, {.name = "OUTER", .caption = "outer", .client = {4500, 3000}, .font = {}}),
          Open(*this, "Open", "open", {300, 300, 1200, 375}),
          m_inner([&toolkit, reason] { return std::make_unique<InnerForm>(toolkit, reason); }) {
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

// The modal show rethrows the end on its way out; the exit status stays that of the end itself.
class ProgramEndInsideAModalWindow : public QtToolkitTest,
                                     public ::testing::WithParamInterface<platform::EndReason> {};

TEST_P(ProgramEndInsideAModalWindow, ClosesEverythingAndEndsTheRunWithItsStatus) {
    OuterForm outer(toolkit, GetParam());
    QTimer::singleShot(0, [&] {
        FormWindow* outer_window = toolkit.window(outer);
        ASSERT_TRUE(QTest::qWaitForWindowActive(outer_window));
        QTimer::singleShot(0, [] {
            QWidget* inner = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                inner = QApplication::activeWindow();
                return inner && inner->objectName() == "INNER";
            }));
            QTest::mouseClick(inner->findChild<QPushButton*>("End"), Qt::LeftButton);
        });
        QTest::mouseClick(outer_window->findChild<QPushButton*>("Open"), Qt::LeftButton);
    });
    EXPECT_EQ(toolkit.run(outer), GetParam() == platform::EndReason::AfterMessage ? 1 : 0);
    EXPECT_TRUE(toolkit.ending());
    EXPECT_FALSE(outer.ran_after_modal);
    EXPECT_EQ(toolkit.window(outer), nullptr);
    EXPECT_FALSE(any_window_visible());
}

INSTANTIATE_TEST_SUITE_P(Reasons, ProgramEndInsideAModalWindow,
                         ::testing::Values(platform::EndReason::UserEnded, platform::EndReason::AfterMessage),
                         ::testing::PrintToStringParamName());

TEST_F(QtToolkitTest, SettingsMenuOverAMissingSwitchEndsTheProgramAfterItsMessage) {
    open_main();
    profile.INI_WRITE("FILE_NAME", "AUTO", "");
    std::string text;
    QTimer::singleShot(0, [&] {
        answer_message_box([&](QMessageBox& box) { text = box.text().toStdString(); });
        auto* settei = find<QMenu>("SETTEI");
        settei->popup(window->mapToGlobal(QPoint(0, 0)));
    });
    EXPECT_EQ(toolkit.run(*main), 1);
    EXPECT_EQ(text, "RACEFEED.INIが正常に読み込めませんでした");
    EXPECT_TRUE(toolkit.ending());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(any_window_visible());
}

TEST_F(QtToolkitTest, StartUpThatEndsWithAMessageShowsNoWindow) {
    prefix.write_windows_file("Hideterm.INI", "");
    std::string text;
    std::string title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    answer_message_box([&](QMessageBox& box) {
        text = box.text().toStdString();
        title = box.windowTitle().toStdString();
        icon = box.icon();
        buttons = box.standardButtons();
    });
    main.emplace(toolkit, profile, state, wine);
    EXPECT_EQ(toolkit.run(*main), 1);
    EXPECT_EQ(text, "HIDETERM.INIが存在しません\n探した場所: " + prefix.windows_directory().string());
    EXPECT_EQ(title, "RACEFEED");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_EQ(toolkit.window(*main), nullptr);
}

TEST_F(QtToolkitTest, MessageBoxBreaksLinesAtCarriageReturns) {
    std::string text;
    answer_message_box([&](QMessageBox& box) { text = box.text().toStdString(); });
    toolkit.message_box("設定済みのダウンロード先が見つかりません。\r存在するパスを設定してください。",
                        "RACEFEED");
    EXPECT_EQ(text, "設定済みのダウンロード先が見つかりません。\n存在するパスを設定してください。");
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

TEST_F(QtToolkitTest, TypedKeysPassTheKeyFilterAndOtherTextMustFitTheBox) {
    DigitsForm form(toolkit);
    form.load();
    toolkit.show(form);
    FormWindow* shown = toolkit.window(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    auto* field = shown->findChild<QLineEdit*>("Field");
    field->setFocus();

    QTest::keyClicks(field, "1a");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Left); // never reaches the filter
    QTest::keyClicks(field, "23");        // the second digit no longer fits
    EXPECT_EQ(form.seen, (std::vector<int>{'1', 'a', 22, '2', '3'}));
    EXPECT_EQ(field->text(), "21");
    EXPECT_EQ(form.Field.text(), "21");
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(form.Field.text(), "2");

    struct Paste {
        const char* text;
        const char* expected;
    };
    const Paste pastes[] = {{"x", "2"}, {"45", "2"}, {"4", "24"}};
    for (const auto& paste : pastes) {
        QApplication::clipboard()->setText(QString::fromUtf8(paste.text));
        field->end(false);
        field->paste();
        EXPECT_EQ(form.Field.text(), paste.expected) << paste.text;
        EXPECT_EQ(field->text().toStdString(), paste.expected) << paste.text;
    }
}

} // namespace
