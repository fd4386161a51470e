#include "platform/windows_common/loader_failure.h"
#include "platform/wine/starter/protocol.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// racefeed-start.exe PROGRAM LINE (both in hex, see protocol.h): the Linux build runs it through
// wine to start the terminal with its command line exactly as built. Wine rebuilds a started
// program's command line from an argument list (quotes lost) and shows its window with
// SW_SHOWDEFAULT; here the line goes to CreateProcessW unchanged, shown normally, with the
// program resolved to its full path as the application, so that no search for the program of
// an unquoted line can start another. It waits for the started program only as long as it takes
// to tell whether Windows could load it (loader_failure.h).

namespace {

using platform::wine::starter::Outcome;

// std::nullopt when the bytes are not UTF-8.
std::optional<std::wstring> wide_of(const std::string& utf8) {
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_of(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Windows' own text of an error, in the user's language, without its line end.
std::wstring system_text(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return text;
}

// The full path of a file name, as CreateProcessW would complete it; the name as it is when it
// has none.
std::wstring full_path(const std::wstring& name) {
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return name;
    std::wstring path(size, L'\0');
    path.resize(GetFullPathNameW(name.c_str(), size, path.data(), nullptr));
    return path;
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// `number`, a line end, Windows' own text of `error`.
int report_failure(HANDLE report, const std::string& number, DWORD error) {
    const std::string text = number + "\n" + utf8_of(system_text(error));
    DWORD written = 0;
    WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return static_cast<int>(Outcome::Failed);
}

int report_failure(HANDLE report, DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return static_cast<int>(Outcome::NotFound);
    return report_failure(report, std::to_string(error), error);
}

} // namespace

int main(int argc, char** argv) {
    // The report is for the Linux host alone: the started program must not be handed it as its
    // standard output, or it would hold the host's pipe open for as long as it runs.
    const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);

    using platform::wine::starter::from_hex;
    const std::optional<std::string> program_utf8 = argc == 3 ? from_hex(argv[1]) : std::nullopt;
    const std::optional<std::string> line_utf8 = argc == 3 ? from_hex(argv[2]) : std::nullopt;
    const std::optional<std::wstring> program = program_utf8 ? wide_of(*program_utf8) : std::nullopt;
    const std::optional<std::wstring> line = line_utf8 ? wide_of(*line_utf8) : std::nullopt;
    if (!program || !line)
        return report_failure(report, ERROR_INVALID_PARAMETER);

    const std::wstring application = full_path(*program);
    // CreateProcessW may write into the line it is given.
    std::vector<wchar_t> buffer(line->begin(), line->end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD error = GetLastError();
        // A folder of the program's name is no program either.
        return report_failure(report, is_folder(application) ? ERROR_FILE_NOT_FOUND : error);
    }
    CloseHandle(process.hThread);
    const std::optional<platform::windows_common::LoaderFailure> failure =
        platform::windows_common::watch_for_loader_failure(process.hProcess);
    CloseHandle(process.hProcess);
    if (failure)
        return report_failure(report, platform::windows_common::status_text(failure->status), failure->error);
    return static_cast<int>(Outcome::Started);
}
