#include "app/frm_main.h"
#include "platform/ui/headless.h"
#include "program/program.h"
#include "reservation/frm_yoyaku.h"
#include "support/profile_scenarios.h"

#ifdef _WIN32
#include "platform/windows/windows_host.h"
#else
#include "platform/wine/wine_host.h"
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// editor FOLDER: the program's main window over the profile in FOLDER, a Windows directory (on
// Linux a prefix's drive_c/windows), and in it the course editor of 出馬表 opened and its OK pressed
// round after round, each round's dates typed into every course's fields
// (profile_scenarios::editor_fields), until killed (or 30 s pass); prints "r" once ready.
int editor_rounds(const std::string& folder) {
    const std::filesystem::path windows_directory(std::u8string(folder.begin(), folder.end()));
#ifdef _WIN32
    const platform::windows::WindowsHost host(windows_directory);
#else
    const platform::wine::WineHost host(windows_directory.parent_path().parent_path());
#endif
    platform::ui::HeadlessToolkit toolkit;
    program::Program program(host, toolkit);
    app::FRM_MAIN main(toolkit, program.profile, program.state, host);
    main.load();
    toolkit.show(main);
    auto round = profile_scenarios::editor_round(program.store.get("RACEFEED.INI", "出馬表", "札幌"));
    if (!round || !toolkit.messages().empty())
        return 3;
    std::fwrite("r", 1, 1, stdout);
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto fields = profile_scenarios::editor_fields(++*round);
        toolkit.expect_modal<reservation::FRM_YOYAKU>("FRM_YOYAKU", [&](reservation::FRM_YOYAKU& editor) {
            for (auto& row : editor.rows) {
                row.CHK2[2].set_value(1);
                for (std::size_t i = 0; i < fields.size(); ++i)
                    row.TXT2[i].set_text(fields[i]);
            }
            editor.Command1[0].click();
        });
        main.CMD_YOYAKU[0].click();
        if (!toolkit.messages().empty())
            return 5;
    }
    return 0;
}

} // namespace

// The other processes of the profile process tests (profile_processes_test.cpp): the child
// that its first argument names, from support/profile_scenarios.h, or the course editor's rounds.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "editor")
        return editor_rounds(arguments[1]);
    return profile_scenarios::run_child(arguments);
}
