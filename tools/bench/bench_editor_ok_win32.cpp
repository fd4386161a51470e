// racefeed_win32_bench_editor_ok [ROUNDS]: the course editor's OK that changes all eleven courses,
// in the Win32 windows, timed as a user meets it beside one durable replace of the same file
// (bench_editor_ok.h), on a temporary Windows directory with sample reservations. Default 30
// rounds. Run under Wine by tools/bench/bench_editor_ok.sh.

#include "app/frm_main.h"
#include "bench_editor_ok.h"
#include "platform/ui/control.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/windows/windows_host.h"
#include "profile/tables.h"
#include "program/program.h"
#include "support/sample_profile.h"
#include "support/temp_folder.h"
#include "support/win32_driving.h"

#include <cstdlib>
#include <string>

namespace {

namespace driving = test_support::win32;
namespace ui = platform::ui;

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    const test_support::TempFolder sample("racefeed-sample-");
    const auto windows_directory = sample.path() / "windows";
    std::filesystem::create_directories(windows_directory);
    test_support::write_sample_profiles(windows_directory, "C:\\DL");
    const platform::windows::WindowsHost host(windows_directory);
    platform::win32::Win32Toolkit toolkit;
    program::Program program(host, toolkit);
    app::FRM_MAIN main(toolkit, program.profile, program.state, host);
    int status = 1;
    const driving::Scheduled turn = driving::after(0, [&] {
        bench::EditorOk editor;
        editor.open_changed_editor = [&](const std::function<bench::Clock::time_point()>& click_ok) {
            // Once the editor shows: every course's 最新 changed, then OK clicked.
            const driving::Scheduled ready =
                driving::once([] { return driving::shown_window("FRM_YOYAKU") != nullptr; },
                              [&] {
                                  ui::Form& form = *driving::shown_window("FRM_YOYAKU")->form();
                                  for (const auto& course : profile::courses)
                                      dynamic_cast<ui::CheckBox&>(
                                          *form.find_control("CHK2_" + std::string(course.suffix) + "(0)"))
                                          .click();
                                  click_ok();
                              });
            main.CMD_YOYAKU[0].click();
        };
        editor.click_ok = [&] {
            // The messages the system sends for a click of the mouse; the editor is gone once its
            // window is.
            driving::click(driving::control(*driving::shown_window("FRM_YOYAKU"), "Command1(0)"));
            driving::wait_until(toolkit, [] { return driving::shown_window("FRM_YOYAKU") == nullptr; });
            return bench::Clock::now();
        };
        status = bench::run_editor_ok_rounds(windows_directory / "RACEFEED.INI", editor, rounds);
        main.close();
    });
    toolkit.run(main);
    return status;
}
