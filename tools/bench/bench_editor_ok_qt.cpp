// racefeed_bench_editor_ok [ROUNDS]: the course editor's OK that changes all eleven courses, in
// the Qt windows (under the display of the environment), timed as a user meets it beside one
// durable replace of the same file (bench_editor_ok.h), on a temporary prefix with sample
// reservations. Default 30 rounds.

#include "app/frm_main.h"
#include "bench_editor_ok.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/ui/control.h"
#include "platform/wine/wine_host.h"
#include "profile/tables.h"
#include "program/program.h"
#include "support/sample_profile.h"
#include "support/temp_prefix.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

namespace ui = platform::ui;

// The editor's window while it shows.
platform::qt::FormWindow* editor_window() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("FRM_YOYAKU") && window->isVisible())
            return dynamic_cast<platform::qt::FormWindow*>(window);
    return nullptr;
}

// A click of the left mouse button on `widget`, as the window system hands it on.
void click(QWidget& widget) {
    const QPointF middle(widget.width() / 2.0, widget.height() / 2.0);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, middle, widget.mapToGlobal(middle), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    const test_support::TempPrefix prefix;
    std::filesystem::create_directories(prefix.drive_c() / "DL" / "HYO");
    test_support::write_sample_profiles(prefix.windows_directory(), "C:\\DL");
    platform::qt::QtToolkit toolkit(1, argv);
    const platform::wine::WineHost host(prefix.path());
    program::Program program(host, toolkit);
    app::FRM_MAIN main(toolkit, program.profile, program.state, host);
    int status = 1;
    QTimer::singleShot(0, [&] {
        bench::EditorOk editor;
        editor.open_changed_editor = [&](const std::function<bench::Clock::time_point()>& click_ok) {
            // Once the editor shows: every course's 最新 changed, then OK clicked.
            QTimer::singleShot(0, [&] {
                while (!editor_window())
                    QApplication::processEvents();
                ui::Form& form = *editor_window()->form();
                for (const auto& course : profile::courses)
                    dynamic_cast<ui::CheckBox&>(
                        *form.find_control("CHK2_" + std::string(course.suffix) + "(0)"))
                        .click();
                QApplication::processEvents();
                click_ok();
            });
            main.CMD_YOYAKU[0].click();
        };
        editor.click_ok = [&] {
            auto* ok = editor_window()->findChild<QPushButton*>(QStringLiteral("Command1(0)"));
            click(*ok);
            while (editor_window())
                QApplication::processEvents();
            return bench::Clock::now();
        };
        status = bench::run_editor_ok_rounds(host.windows_directory() / "RACEFEED.INI", editor, rounds);
        QCoreApplication::quit();
    });
    toolkit.run(main);
    return status;
}
