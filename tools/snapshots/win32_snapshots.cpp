// racefeed_win32_snapshots OUTPUT_FOLDER: renders every window of the program to PNG with the
// real Win32 controls, against a temporary Windows directory with sample reservations.

#include "app/frm_main.h"
#include "platform/win32/look.h"
#include "platform/win32/menu_bar.h"
#include "platform/windows/windows_host.h"
#include "program/program.h"
#include "snapshot_table.h"
#include "support/sample_profile.h"
#include "support/temp_folder.h"
#include "support/win32_driving.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace {

using platform::win32::FormWindow;
using platform::win32::Win32Toolkit;
namespace driving = test_support::win32;

// The snapshots of the table (snapshot_table.h) taken in the Win32 windows.
class Session {
public:
    Session(Win32Toolkit& toolkit, std::filesystem::path folder)
        : m_toolkit(toolkit), m_folder(std::move(folder)) {}

    bool main() {
        FormWindow* window = main_window();
        return window && save(window->handle(), "FRM_MAIN");
    }

    // Opens one of the main window's menus as a popup (its Click runs, as when the user opens it)
    // and saves it.
    bool menu(const char* menu_name) {
        FormWindow* window = main_window();
        const platform::ui::MenuItem* item = window ? window->form()->find_menu(menu_name) : nullptr;
        if (!item)
            return false;
        bool saved = false;
        const driving::Scheduled turn = driving::after(0, [&] {
            if (driving::wait_until(m_toolkit, [] { return driving::shown_menu() != nullptr; }))
                saved = save(driving::shown_menu(), std::string("FRM_MAIN-") + menu_name);
            EndMenu();
        });
        RECT place{};
        GetWindowRect(window->handle(), &place);
        TrackPopupMenu(window->menu_bar()->popup(*item), TPM_LEFTALIGN | TPM_TOPALIGN, place.left, place.top,
                       0, window->handle(), nullptr);
        return saved;
    }

    // Opens a modal window by `open`, saves it once it shows, then closes it with its button.
    bool modal(const snapshots::Snapshot& snapshot, const std::function<void()>& open) {
        bool saved = false;
        const driving::Scheduled turn = driving::after(0, [&] {
            FormWindow* window = nullptr;
            if (!driving::wait_until(
                    m_toolkit, [&] { return (window = driving::shown_window(snapshot.name)) != nullptr; })) {
                std::fprintf(stderr, "%s did not show\n", snapshot.name);
                std::exit(EXIT_FAILURE);
            }
            saved = save(window->handle(), snapshot.name);
            HWND button = driving::control(*window, snapshot.close_button);
            if (!button) {
                std::fprintf(stderr, "%s has no button %s\n", snapshot.name, snapshot.close_button);
                std::exit(EXIT_FAILURE);
            }
            SendMessageW(button, BM_CLICK, 0, 0);
        });
        open();
        return saved;
    }

    std::function<void()> menu_item(const char* item_name) {
        return [this, item_name] {
            FormWindow* window = main_window();
            if (const auto* item = window ? window->form()->find_menu(item_name) : nullptr)
                SendMessageW(window->handle(), WM_COMMAND, window->menu_bar()->command_id(*item), 0);
        };
    }

    std::function<void()> button(const char* button_name) {
        return [this, button_name] {
            if (FormWindow* window = main_window())
                SendMessageW(driving::control(*window, button_name), BM_CLICK, 0, 0);
        };
    }

private:
    FormWindow* main_window() {
        FormWindow* window = nullptr;
        driving::wait_until(m_toolkit,
                            [&] { return (window = driving::shown_window("FRM_MAIN")) != nullptr; });
        return window;
    }
    bool save(HWND window, const std::string& name) {
        return snapshots::save(m_folder, name, [&](const std::filesystem::path& file) {
            return driving::save_png(m_toolkit, window, file);
        });
    }

    Win32Toolkit& m_toolkit;
    std::filesystem::path m_folder;
};

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = snapshots::output_folder(argc, argv, "racefeed_win32_snapshots");

    const test_support::TempFolder sample("racefeed-sample-");
    const auto windows_directory = sample.path() / "windows";
    const auto download_folder = sample.path() / "DL";
    std::filesystem::create_directories(windows_directory);
    std::filesystem::create_directories(download_folder / "HYO");
    test_support::write_sample_profiles(windows_directory,
                                        platform::win32::to_utf8(download_folder.wstring()));

    platform::windows::WindowsHost host(windows_directory);
    Win32Toolkit toolkit;
    program::Program program(host, toolkit);
    app::FRM_MAIN main_form(toolkit, program.profile, program.state, host);

    // The mouse out of the way, so that no control shows it hovering.
    SetCursorPos(0, 0);
    Session session(toolkit, folder);
    int failures = 0;
    bool ran = false;
    const driving::Scheduled turn = driving::after(0, [&] {
        failures = snapshots::take_all(session);
        ran = true;
        main_form.close();
    });
    toolkit.run(main_form);
    return snapshots::exit_status(ran, failures);
}
