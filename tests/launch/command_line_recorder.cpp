#include <windows.h>

#include <string>

// A stand-in terminal for the launch tests under Wine: writes the command line Windows handed
// it (GetCommandLineW, in UTF-8) and the show state its window was started with (-1 when none
// was given) to record.txt beside itself, one a line, and ends. The file is written under
// another name first and renamed, so a reader sees all of it or nothing. Built with
// RACEFEED_MISSING_DLL it imports from a DLL that is nowhere, so that Windows cannot load it.

namespace {

#ifdef RACEFEED_MISSING_DLL
extern "C" __declspec(dllimport) int racefeed_missing_function();
#endif

std::string utf8_of(const wchar_t* wide) {
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return "(not valid UTF-16)";
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back(); // the terminating NUL
    return utf8;
}

std::wstring own_folder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

} // namespace

int main() {
#ifdef RACEFEED_MISSING_DLL
    if (racefeed_missing_function() != 0)
        return 1;
#endif
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    const std::string record = utf8_of(GetCommandLineW()) + "\n" + std::to_string(show) + "\n";

    const std::wstring folder = own_folder();
    const std::wstring partial = folder + L"record.partial";
    const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!wrote || written != record.size())
        return 1;
    return MoveFileExW(partial.c_str(), (folder + L"record.txt").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
