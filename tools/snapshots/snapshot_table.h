#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The windows that both snapshot tools save, written once: each as <name>.png in the output
// folder, in this order, over a main window on the sample profiles: the main window itself, one
// of its menus opened as the user opens it (its Click runs), or a modal window opened by a menu
// item or a button of the main window and closed again by its own button. How a toolkit opens,
// finds and saves a window is its tool's (snapshots.cpp, win32_snapshots.cpp).
namespace snapshots {

enum class Opening { MainWindow, Menu, MenuItem, Button };

struct Snapshot {
    const char* name; // the file's, and a modal window's own
    Opening opening;
    const char* opener = nullptr;       // the main window's menu, menu item or button
    const char* close_button = nullptr; // a modal window's
};

inline constexpr Snapshot table[] = {
    {"FRM_MAIN", Opening::MainWindow},
    {"FRM_MAIN-SETTEI", Opening::Menu, "SETTEI"},
    {"FRM_MAIN-DOWNPATH", Opening::Menu, "DOWNPATH"},
    {"FRM_VERSION", Opening::MenuItem, "VER", "Command1"},
    {"FRM_YOYAKU", Opening::Button, "CMD_YOYAKU(0)", "Command1(1)"},
    {"FRM_YOYAKU2", Opening::Button, "CMD_YOYAKU2", "Command1(1)"},
    {"Frm_DOWNLOAD", Opening::MenuItem, "HYO", "Command1(1)"},
};

// The output folder named by the only argument, made when missing; without such an argument the
// tool ends after its usage.
inline std::filesystem::path output_folder(int argc, char** argv, const char* program) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", program);
        std::exit(EXIT_FAILURE);
    }
    std::filesystem::create_directories(argv[1]);
    return std::filesystem::path(argv[1]);
}

// Saves <name>.png in `folder` by `write(file)` (true when written) and names the file on
// standard output, or says on standard error that it could not be written.
template <class Write> bool save(const std::filesystem::path& folder, const std::string& name, Write write) {
    const std::filesystem::path file = folder / (name + ".png");
    if (!write(file)) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s\n", file.string().c_str());
    std::fflush(stdout);
    return true;
}

// Takes every snapshot of the table through `tool`, which has main(), menu(name) and modal(snapshot,
// open), with the openers menu_item(name) and button(name), each true when it saved its file; the
// number not taken, each told on standard error.
template <class Tool> int take_all(Tool& tool) {
    int failures = 0;
    for (const Snapshot& snapshot : table) {
        bool taken = false;
        switch (snapshot.opening) {
        case Opening::MainWindow:
            taken = tool.main();
            break;
        case Opening::Menu:
            taken = tool.menu(snapshot.opener);
            break;
        case Opening::MenuItem:
            taken = tool.modal(snapshot, tool.menu_item(snapshot.opener));
            break;
        case Opening::Button:
            taken = tool.modal(snapshot, tool.button(snapshot.opener));
            break;
        }
        if (!taken) {
            std::fprintf(stderr, "no snapshot of %s\n", snapshot.name);
            ++failures;
        }
    }
    return failures;
}

// The exit status once the toolkit's loop has ended: every snapshot taken, or not.
inline int exit_status(bool ran, int failures) {
    if (!ran) {
        std::fprintf(stderr, "the program ended before the snapshots\n");
        return EXIT_FAILURE;
    }
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace snapshots
