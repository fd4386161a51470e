#include "support/windows_programs.h"

#include "platform/windows_common/wide_text.h"
#include "support/files.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

using platform::windows_common::to_utf8;

bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

namespace {

std::filesystem::path beside_this_program(const wchar_t* name) {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / name;
}

} // namespace

std::filesystem::path stand_in_terminal() {
    return beside_this_program(L"racefeed_stand_in.exe");
}

std::filesystem::path stand_in_terminal_missing_dll() {
    return beside_this_program(L"racefeed_stand_in_missing_dll.exe");
}

Started::Started(const PROCESS_INFORMATION& process)
    : m_process(process.hProcess), m_id(process.dwProcessId) {
    CloseHandle(process.hThread);
}

Started::~Started() {
    if (!status(std::chrono::milliseconds(0))) {
        TerminateProcess(m_process, 255);
        WaitForSingleObject(m_process, 10000);
    }
    CloseHandle(m_process);
}

std::optional<DWORD> Started::status(std::chrono::milliseconds limit) const {
    DWORD code = 0;
    if (WaitForSingleObject(m_process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(m_process, &code))
        return std::nullopt;
    return code;
}

std::unique_ptr<Started> start(std::wstring command_line, const std::filesystem::path& folder,
                               STARTUPINFOW startup, bool inherit_handles, DWORD flags) {
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, inherit_handles, flags, nullptr,
                        folder.c_str(), &startup, &process))
        throw std::runtime_error("cannot start " + to_utf8(command_line) + " (error " +
                                 std::to_string(GetLastError()) + ")");
    return std::make_unique<Started>(process);
}

Finished run_redirected(const std::wstring& command_line, const std::filesystem::path& folder,
                        const std::filesystem::path& scratch, DWORD flags, Output output) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const std::filesystem::path out = scratch / "out.txt";
    const std::filesystem::path errors = scratch / "errors.txt";
    const auto create = [&](const std::filesystem::path& file) {
        return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = create(out);
    if (output == Output::ClosedPipe) {
        CloseHandle(startup.hStdOutput);
        HANDLE reading = nullptr;
        CreatePipe(&reading, &startup.hStdOutput, &inheritable, 0);
        CloseHandle(reading);
    }
    startup.hStdError = create(errors);
    Finished finished;
    {
        const auto program = start(command_line, folder, startup, true, flags);
        CloseHandle(startup.hStdOutput);
        CloseHandle(startup.hStdError);
        finished.status = program->status(std::chrono::seconds(30));
    }
    finished.out = read_file(out);
    finished.errors = read_file(errors);
    return finished;
}

FoundWindow racefeed_window(DWORD process, const wchar_t* class_name, std::wstring_view title) {
    struct Search {
        DWORD process;
        const wchar_t* class_name;
        std::wstring_view title;
        FoundWindow found;
    } search{process, class_name, title, {}};
    EnumWindows(
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto* looking = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            wchar_t text[64] = {};
            GetClassNameW(window, name, 64);
            GetWindowTextW(window, text, 64);
            if ((!looking->process || owner == looking->process) && IsWindowVisible(window) &&
                std::wstring_view(text) == looking->title &&
                (!looking->class_name || std::wstring_view(name) == looking->class_name)) {
                looking->found = {window, owner};
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string window_text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return to_utf8(text);
}

void click_on_screen(HWND button) {
    RECT place{};
    GetWindowRect(button, &place);
    const auto normalised = [](LONG pixel, int metric) {
        return static_cast<LONG>((pixel * 65535) / (GetSystemMetrics(metric) - 1));
    };
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = normalised((place.left + place.right) / 2, SM_CXSCREEN);
        input.mi.dy = normalised((place.top + place.bottom) / 2, SM_CYSCREEN);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, inputs, sizeof(INPUT));
}

} // namespace test_support
