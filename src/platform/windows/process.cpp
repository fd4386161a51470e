#include "platform/windows/process.h"

#include "platform/error.h"
#include "platform/windows_common/error_text.h"
#include "platform/windows_common/loader_failure.h"
#include "platform/windows_common/wide_text.h"

#include <optional>
#include <string>

#include <windows.h>

namespace platform::windows {

using windows_common::to_wide;

namespace {

std::string file_name_of(std::string_view program) {
    const std::size_t slash = program.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

// The full path of a file name, as CreateProcessW would complete it; the name as it is when it
// has none.
std::wstring full_path(const std::wstring& name) {
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return name;
    std::wstring path(size, L'\0');
    path.resize(::GetFullPathNameW(name.c_str(), size, path.data(), nullptr));
    return path;
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows' own text of an error, in the user's language, with the program in place of its "%1",
// then `number` in words: the error's number, or the exit status that said it.
std::string system_message(DWORD error, const std::string& program, const std::string& number) {
    std::string text = windows_common::error_text(error);
    if (const std::size_t insert = text.find("%1"); insert != std::string::npos)
        text.replace(insert, 2, program);
    return text + number;
}

Error start_failed(std::string_view program, DWORD error, const std::string& number) {
    const std::string name = file_name_of(program);
    return Error(ErrorNumber::ProcessStartFailed,
                 name + " を起動できませんでした。" + system_message(error, name, number));
}

} // namespace

void start_program(std::string_view program, std::string_view command_line) {
    const std::wstring application = full_path(to_wide(program));
    std::wstring line = to_wide(command_line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        const DWORD error = ::GetLastError();
        // A folder of the program's name is no program either.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || is_folder(application))
            throw file_not_found();
        throw start_failed(program, error, "（エラー番号 " + std::to_string(error) + "）");
    }
    ::CloseHandle(process.hThread);
    const std::optional<windows_common::LoaderFailure> failure =
        windows_common::watch_for_loader_failure(process.hProcess);
    ::CloseHandle(process.hProcess);
    if (failure)
        throw start_failed(program, failure->error,
                           "（終了コード " + windows_common::status_text(failure->status) + "）");
}

} // namespace platform::windows
