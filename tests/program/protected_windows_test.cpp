// racefeed.exe on a Windows directory that its user may not write, as a standard user of Windows 10
// and 11 meets it: this program runs in the Wine session "protected" (scripts/wine-session.sh), as
// a user of its own, and C:\windows and the profiles in it are root's. protected_windows_test.sh
// lays each case's profiles there as root, having asked this program to make them (--lay CASE
// FOLDER), then runs the case here: racefeed.exe started as a user starts it, its windows clicked
// with the mouse, and what they show held to what the file holds, which is what the terminal reads.

#include "app/frm_main.h"
#include "platform/ui/headless.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/error_text.h"
#include "platform/windows_common/wide_text.h"
#include "program/program.h"
#include "support/files.h"
#include "support/sample_profile.h"
#include "support/windows_programs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::windows_common::to_utf8;
using platform::windows_common::to_wide;
using test_support::wait_for;
using test_support::window_text;

// The profiles of each case, made in `folder` as the program itself leaves them: the terminal's,
// naming C:\DL; and RACEFEED.INI as a start that kept the reservations left it ("kept"), the same
// with the keep-state switch turned off since ("reset"), or none ("first-start").
int lay(std::string_view name, const fs::path& folder) {
    fs::create_directories(folder);
    test_support::write_sample_profiles(folder, "C:\\DL");
    if (name == "first-start") {
        fs::remove(folder / "RACEFEED.INI");
        return 0;
    }
    platform::ui::HeadlessToolkit toolkit;
    const platform::windows::WindowsHost host(folder);
    program::Program program(host, toolkit);
    app::FRM_MAIN main(toolkit, program.profile, program.state, host);
    main.load();
    if (name == "reset")
        program.profile.INI_WRITE("SAVE", "AUTO", "NO");
    return name == "kept" || name == "reset" ? 0 : 2;
}

fs::path programs_folder() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return (fs::path(self).parent_path() / RACEFEED_PROGRAMS_FOLDER).lexically_normal();
}

const fs::path windows_directory = platform::windows::WindowsHost().windows_directory();
const fs::path profile_file = windows_directory / "RACEFEED.INI";

std::optional<std::string> profile_bytes() {
    if (!fs::exists(profile_file))
        return std::nullopt;
    return test_support::read_file(profile_file);
}

// Where Windows would have put a copy of the terminal's writes: Wine virtualizes nothing.
fs::path virtual_store_copy() {
    wchar_t local[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    return fs::path(local) / L"VirtualStore" / L"Windows" / L"RACEFEED.INI";
}

// The list the terminal's next connection downloads, as racefeed.com --list prints it from the file.
std::vector<std::string> listed_from_the_file() {
    const fs::path scratch = fs::temp_directory_path();
    // With no console it prints UTF-8.
    const auto run =
        test_support::run_redirected(L"\"" + (programs_folder() / "racefeed.com").wstring() + L"\" --list",
                                     programs_folder(), scratch, DETACHED_PROCESS);
    EXPECT_EQ(run.status, 0u) << run.errors;
    // A Windows text file: each line ends in CR LF.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < run.out.size();) {
        const std::size_t end = run.out.find("\r\n", start);
        lines.push_back(run.out.substr(start, end - start));
        start = end == std::string::npos ? run.out.size() : end + 2;
    }
    return lines;
}

// Every descendant window of `parent` of `class_name`.
std::vector<HWND> children(HWND parent, const wchar_t* class_name) {
    struct Search {
        const wchar_t* class_name;
        std::vector<HWND> found;
    } search{class_name, {}};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto* looking = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (CompareStringOrdinal(name, -1, looking->class_name, -1, TRUE) == CSTR_EQUAL)
                looking->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The control of `class_name` that shows `text`, as a user finds it by what it says.
HWND labelled(HWND parent, const wchar_t* class_name, std::string_view text) {
    for (HWND child : children(parent, class_name))
        if (window_text(child) == text)
            return child;
    ADD_FAILURE() << "no control shows " << text;
    return nullptr;
}

RECT place_of(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    return place;
}

// The box without a caption in the row of the label `row` and the column of the heading
// `column`, as a user finds a box of the course editor.
HWND box_at(HWND editor, std::string_view row, std::string_view column) {
    const RECT across = place_of(labelled(editor, L"Static", row));
    const RECT down = place_of(labelled(editor, L"Static", column));
    const POINT middle{(down.left + down.right) / 2, (across.top + across.bottom) / 2};
    for (HWND box : children(editor, L"Button")) {
        const RECT place = place_of(box);
        if (window_text(box).empty() && PtInRect(&place, middle))
            return box;
    }
    ADD_FAILURE() << "no box in the row " << row << " under " << column;
    return nullptr;
}

std::vector<std::string> lines_of_list(HWND list) {
    std::vector<std::string> lines;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (WPARAM i = 0; static_cast<LRESULT>(i) < count; ++i) {
        std::wstring line(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        line.resize(static_cast<std::size_t>(
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
        lines.push_back(to_utf8(line));
    }
    return lines;
}

// racefeed.exe as a user starts it, from its folder.
class Racefeed {
public:
    Racefeed()
        : m_program(test_support::start(L"\"" + (programs_folder() / "racefeed.exe").wstring() + L"\"",
                                        programs_folder())) {}

    DWORD id() const { return m_program->id(); }
    std::optional<DWORD> status(std::chrono::milliseconds limit) const { return m_program->status(limit); }
    bool running() const { return !m_program->status(0ms); }

    // The window of `title` and `class_name` once it shows; nullptr when the program ended first.
    HWND window(const wchar_t* class_name, std::wstring_view title = L"RACEFEED") const {
        return wait_for([&] { return test_support::racefeed_window(id(), class_name, title); },
                        [&] { return !running(); })
            .window;
    }
    HWND main_window() const { return window(L"RACEFEED.Form"); }
    HWND message_box() const { return window(L"#32770"); }

    // Reads the message box that shows now and answers it with a click on its OK.
    std::string answer_message_box() const {
        const HWND box = message_box();
        if (!box) {
            ADD_FAILURE() << "no message box showed";
            return {};
        }
        const std::string text = window_text(GetDlgItem(box, 0xFFFF));
        // A click that came before the box took input is clicked again, as a user would.
        for (int clicks = 0; clicks < 5 && IsWindow(box); ++clicks) {
            click(GetDlgItem(box, IDOK));
            for (int tries = 0; tries < 20 && IsWindow(box); ++tries)
                std::this_thread::sleep_for(50ms);
        }
        EXPECT_FALSE(IsWindow(box)) << "the message box stayed";
        return text;
    }

    // A click of the user's mouse on `control`, once its window is in front.
    static void click(HWND control) {
        SetForegroundWindow(GetAncestor(control, GA_ROOT));
        std::this_thread::sleep_for(100ms);
        test_support::click_on_screen(control);
        std::this_thread::sleep_for(300ms);
    }

private:
    std::unique_ptr<test_support::Started> m_program;
};

// The message's lines after the first, as Windows' message box shows them.
std::string told(std::string_view first_line, const fs::path& refused) {
    const auto text = [](const fs::path& path) { return to_utf8(path.wstring()); };
    return std::string(first_line) + "\r\nファイル: " + text(profile_file) +
           "\r\n理由: " + platform::windows_common::error_text(ERROR_ACCESS_DENIED) + "\r\n「" +
           text(refused) + "」への書き込み権限が必要です。";
}

class ProtectedWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The case's ground: the session's user may write neither the folder nor the file.
        ASSERT_FALSE(CreateFileW((windows_directory / L"probe.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr) != INVALID_HANDLE_VALUE)
            << "this user may write the Windows directory: run it in the protected session";
        before = profile_bytes();
    }
    void TearDown() override {
        EXPECT_EQ(profile_bytes(), before) << "the file changed";
        EXPECT_FALSE(fs::exists(virtual_store_copy()));
    }

    std::optional<std::string> before;
};

// Case 1: a first start, no RACEFEED.INI: the program says that it cannot make its profile, and
// why, ends with status 1, and no file is made anywhere.
TEST_F(ProtectedWindows, AFirstStartSaysItCannotMakeItsProfileAndEnds) {
    ASSERT_FALSE(before);
    const Racefeed program;
    EXPECT_EQ(program.answer_message_box(),
              told("RACEFEED.INIを作成できなかったため、RACEFEEDを終了します。", windows_directory));
    EXPECT_EQ(program.status(30s), 1u);
}

// Case 3: the keep-state switch off and reservations in the file: the start cannot reset them, so
// no window ever shows an empty list while the terminal would still download them.
TEST_F(ProtectedWindows, AStartThatCannotResetTheReservationsSaysSoAndShowsNoWindow) {
    ASSERT_TRUE(before);
    ASSERT_FALSE(listed_from_the_file().empty());
    const Racefeed program;
    ASSERT_NE(program.message_box(), nullptr);
    EXPECT_EQ(test_support::racefeed_window(program.id(), L"RACEFEED.Form").window, nullptr);
    EXPECT_EQ(program.answer_message_box(),
              told("RACEFEED.INIの予約を取り消せなかったため、RACEFEEDを終了します。", profile_file));
    EXPECT_EQ(program.status(30s), 1u);
}

// Cases 2 and 4 on a profile the start leaves as it is: 函館 最新 ticked and OK, then the
// connect-only box. Each is one message; the window then shows what the file holds, now and after
// a restart.
TEST_F(ProtectedWindows, ARefusedChoiceIsToldAndTheWindowShowsWhatTheFileHolds) {
    ASSERT_TRUE(before);
    const std::vector<std::string> listed = listed_from_the_file();
    const auto not_saved =
        told("RACEFEED.INIに書き込めなかったため、変更は保存されていません。", profile_file);
    {
        const Racefeed program;
        const HWND main = program.main_window();
        ASSERT_NE(main, nullptr);
        const HWND list = children(main, L"ListBox").at(0);
        EXPECT_EQ(lines_of_list(list), listed);

        Racefeed::click(labelled(main, L"Button", "出馬表"));
        const HWND editor = program.window(L"RACEFEED.Form", L"ダウンロード予約設定");
        ASSERT_NE(editor, nullptr);
        Racefeed::click(box_at(editor, "函館", "最新"));
        Racefeed::click(labelled(editor, L"Button", "ＯＫ"));
        EXPECT_EQ(program.answer_message_box(), not_saved);
        for (int tries = 0; tries < 100 && IsWindowVisible(editor); ++tries)
            std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(IsWindowVisible(editor)) << "the editor stayed open";
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(test_support::racefeed_window(program.id(), L"#32770").window, nullptr)
            << "a second message";
        EXPECT_EQ(lines_of_list(list), listed);

        const HWND connect_only = labelled(main, L"Button", "ﾀﾞｳﾝﾛｰﾄﾞは行わない（接続のみ）");
        Racefeed::click(connect_only);
        EXPECT_EQ(program.answer_message_box(), not_saved);
        EXPECT_EQ(SendMessageW(connect_only, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_TRUE(IsWindowEnabled(labelled(main, L"Button", "出馬表")));
        EXPECT_TRUE(IsWindowEnabled(list));

        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.status(30s), 0u);
    }
    const Racefeed again;
    const HWND main = again.main_window();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(lines_of_list(children(main, L"ListBox").at(0)), listed);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(again.status(30s), 0u);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--lay")
        return lay(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
