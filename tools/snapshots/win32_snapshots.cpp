// racefeed_win32_snapshots OUTPUT_FOLDER: renders every window of the program to PNG with the
// real Win32 controls, against a temporary Windows directory with sample reservations.

#include "app/frm_main.h"
#include "platform/win32/look.h"
#include "platform/win32/menu_bar.h"
#include "platform/windows/windows_host.h"
#include "program/program.h"
#include "sample_profile.h"
#include "temp_folder.h"
#include "win32_driving.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using platform::win32::FormWindow;
using platform::win32::Win32Toolkit;
namespace driving = tools::win32;

struct Session {
    Win32Toolkit& toolkit;
    std::filesystem::path folder;
};

bool save(HWND window, const Session& session, const std::string& name) {
    const auto file = session.folder / (name + ".png");
    if (!driving::save_png(session.toolkit, window, file)) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s\n", file.string().c_str());
    std::fflush(stdout);
    return true;
}

FormWindow* main_window(const Session& session) {
    FormWindow* window = nullptr;
    driving::wait_until(session.toolkit,
                        [&] { return (window = driving::shown_window("FRM_MAIN")) != nullptr; });
    return window;
}

bool snapshot_main(Session& session) {
    FormWindow* window = main_window(session);
    return window && save(window->handle(), session, "FRM_MAIN");
}

// Opens one of the main window's menus as a popup (its Click runs, as when the user opens it)
// and saves it.
bool snapshot_menu(Session& session, const char* menu_name) {
    FormWindow* window = main_window(session);
    const platform::ui::MenuItem* item = window ? window->form()->find_menu(menu_name) : nullptr;
    if (!item)
        return false;
    bool saved = false;
    const driving::Scheduled turn = driving::after(0, [&] {
        if (driving::wait_until(session.toolkit, [] { return driving::shown_menu() != nullptr; }))
            saved = save(driving::shown_menu(), session, std::string("FRM_MAIN-") + menu_name);
        EndMenu();
    });
    RECT place{};
    GetWindowRect(window->handle(), &place);
    TrackPopupMenu(window->menu_bar()->popup(*item), TPM_LEFTALIGN | TPM_TOPALIGN, place.left, place.top, 0,
                   window->handle(), nullptr);
    return saved;
}

// Opens a modal window by `open`, saves it once it shows, then closes it with its button.
bool snapshot_modal(Session& session, const char* window_name, const std::function<void()>& open,
                    const char* close_button) {
    bool saved = false;
    const driving::Scheduled turn = driving::after(0, [&] {
        FormWindow* window = nullptr;
        if (!driving::wait_until(session.toolkit,
                                 [&] { return (window = driving::shown_window(window_name)) != nullptr; })) {
            std::fprintf(stderr, "%s did not show\n", window_name);
            std::exit(EXIT_FAILURE);
        }
        saved = save(window->handle(), session, window_name);
        HWND button = driving::control(*window, close_button);
        if (!button) {
            std::fprintf(stderr, "%s has no button %s\n", window_name, close_button);
            std::exit(EXIT_FAILURE);
        }
        SendMessageW(button, BM_CLICK, 0, 0);
    });
    open();
    return saved;
}

std::function<void()> choose_menu_item(Session& session, const char* item_name) {
    return [&session, item_name] {
        FormWindow* window = main_window(session);
        if (const auto* item = window ? window->form()->find_menu(item_name) : nullptr)
            SendMessageW(window->handle(), WM_COMMAND, window->menu_bar()->command_id(*item), 0);
    };
}

std::function<void()> press_button(Session& session, const char* button_name) {
    return [&session, button_name] {
        if (FormWindow* window = main_window(session))
            SendMessageW(driving::control(*window, button_name), BM_CLICK, 0, 0);
    };
}

struct Snapshot {
    const char* name;
    bool (*take)(Session&);
};

// One entry a window (or menu); each saves <name>.png.
const Snapshot snapshots[] = {
    {"FRM_MAIN", snapshot_main},
    {"FRM_MAIN-SETTEI", [](Session& s) { return snapshot_menu(s, "SETTEI"); }},
    {"FRM_MAIN-DOWNPATH", [](Session& s) { return snapshot_menu(s, "DOWNPATH"); }},
    {"FRM_VERSION",
     [](Session& s) { return snapshot_modal(s, "FRM_VERSION", choose_menu_item(s, "VER"), "Command1"); }},
    {"FRM_YOYAKU",
     [](Session& s) {
         return snapshot_modal(s, "FRM_YOYAKU", press_button(s, "CMD_YOYAKU(0)"), "Command1(1)");
     }},
    {"FRM_YOYAKU2",
     [](Session& s) {
         return snapshot_modal(s, "FRM_YOYAKU2", press_button(s, "CMD_YOYAKU2"), "Command1(1)");
     }},
    {"Frm_DOWNLOAD",
     [](Session& s) { return snapshot_modal(s, "Frm_DOWNLOAD", choose_menu_item(s, "HYO"), "Command1(1)"); }},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: racefeed_win32_snapshots OUTPUT_FOLDER\n");
        return EXIT_FAILURE;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    tools::TempFolder sample("racefeed-sample-");
    const auto windows_directory = sample.path() / "windows";
    const auto download_folder = sample.path() / "DL";
    std::filesystem::create_directories(windows_directory);
    std::filesystem::create_directories(download_folder / "HYO");
    tools::write_sample_profiles(windows_directory, platform::win32::to_utf8(download_folder.wstring()));

    platform::WindowsHost host(windows_directory);
    Win32Toolkit toolkit;
    racefeed::Program program(host, toolkit);
    app::FRM_MAIN main_form(toolkit, program.profile, program.state, host);

    // The mouse out of the way, so that no control shows it hovering.
    SetCursorPos(0, 0);
    Session session{toolkit, folder};
    int failures = 0;
    bool ran = false;
    const driving::Scheduled turn = driving::after(0, [&] {
        for (const auto& snapshot : snapshots) {
            if (!snapshot.take(session)) {
                std::fprintf(stderr, "no snapshot of %s\n", snapshot.name);
                ++failures;
            }
        }
        ran = true;
        main_form.close();
    });
    toolkit.run(main_form);
    if (!ran) {
        std::fprintf(stderr, "the program ended before the snapshots\n");
        return EXIT_FAILURE;
    }
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
