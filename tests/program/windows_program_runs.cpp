#include "windows_program_runs.h"

#include "platform/windows/windows_host.h"
#include "platform/windows_common/wide_text.h"
#include "sample_profile.h"
#include "support/files.h"

#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::windows_common::to_utf8;

fs::path programs_folder() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return (fs::path(self).parent_path() / RACEFEED_PROGRAMS_FOLDER).lexically_normal();
}

SystemProfiles::SystemProfiles() : m_directory(platform::WindowsHost().windows_directory()) {
    for (const char* name : names)
        if (fs::exists(m_directory / name))
            throw std::runtime_error((m_directory / name).string() +
                                     " is there already; the test would not touch it");
}

SystemProfiles::~SystemProfiles() {
    for (const char* name : names)
        remove(name);
}

void SystemProfiles::write_samples() const {
    tools::write_sample_profiles(m_directory, "C:\\DL");
}

void SystemProfiles::remove(const char* name) const {
    std::error_code ignored;
    fs::remove(m_directory / name, ignored);
}

std::string SystemProfiles::bytes() const {
    std::string all;
    for (const char* name : names)
        all += fs::exists(m_directory / name) ? read_file(m_directory / name) + "\n--\n" : "(none)\n--\n";
    return all;
}

Started::Started(const PROCESS_INFORMATION& process)
    : m_process(process.hProcess), m_id(process.dwProcessId) {
    CloseHandle(process.hThread);
}

Started::~Started() {
    if (!status(0ms)) {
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

std::unique_ptr<Started> start(std::wstring command_line, STARTUPINFOW startup, bool inherit_handles,
                               DWORD flags, const fs::path& folder) {
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, inherit_handles, flags, nullptr,
                        folder.c_str(), &startup, &process))
        throw std::runtime_error("cannot start " + to_utf8(command_line) + " (error " +
                                 std::to_string(GetLastError()) + ")");
    return std::make_unique<Started>(process);
}

Finished run_redirected(const std::wstring& command_line, const fs::path& scratch, DWORD flags,
                        const fs::path& folder) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const fs::path out = scratch / "out.txt";
    const fs::path errors = scratch / "errors.txt";
    const auto create = [&](const fs::path& file) {
        return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = create(out);
    startup.hStdError = create(errors);
    Finished finished;
    {
        const auto program = start(command_line, startup, true, flags, folder);
        CloseHandle(startup.hStdOutput);
        CloseHandle(startup.hStdError);
        finished.status = program->status(30s);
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

} // namespace test_support
