#include "platform/windows/process.h"

#include "platform/error.h"
#include "platform/windows/wide_text.h"

#include <string>

#include <windows.h>

namespace platform::windows {
namespace {

// The program's file name as the line names it: inside the quotes of a quoted first word,
// otherwise everything before the first quoted argument, so that a path with blanks counts whole.
std::string program_file_name(std::string_view command_line) {
    std::string_view program = command_line;
    if (!program.empty() && program.front() == '"') {
        program.remove_prefix(1);
        program = program.substr(0, program.find('"'));
    } else {
        program = program.substr(0, program.find('"'));
        while (!program.empty() && (program.back() == ' ' || program.back() == '\t'))
            program.remove_suffix(1);
    }
    const std::size_t slash = program.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

// Windows' own text of an error, in the user's language, with the program in place of its "%1".
std::string system_message(DWORD error, const std::string& program) {
    wchar_t buffer[1024] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          error, 0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
    std::string text = windows::to_utf8(std::wstring_view(buffer, length));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (const std::size_t insert = text.find("%1"); insert != std::string::npos)
        text.replace(insert, 2, program);
    return text + "（エラー番号 " + std::to_string(error) + "）";
}

} // namespace

void start_command_line(std::string_view command_line) {
    std::wstring line = to_wide(command_line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw file_not_found();
        const std::string program = program_file_name(command_line);
        throw Error(ErrorNumber::ProcessStartFailed,
                    program + " を起動できませんでした。" + system_message(error, program));
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

} // namespace platform::windows
