#include "platform/windows_common/wide_text.h"

#include <string>

#include <windows.h>

// A stand-in for the terminal in the Windows suite: appends to started.txt beside itself the
// command line exactly as Windows handed it over and the way it was asked to show its window
// (the number, or "default"), one line each, then ends. Built with RACEFEED_MISSING_DLL it
// imports from a DLL that is nowhere (support/missing_dll.def), so that Windows cannot load it.
#ifdef RACEFEED_MISSING_DLL
extern "C" __declspec(dllimport) int racefeed_missing_function();
#endif

int main() {
#ifdef RACEFEED_MISSING_DLL
    if (racefeed_missing_function() != 0)
        return 1;
#endif
    STARTUPINFOW startup{};
    ::GetStartupInfoW(&startup);
    const std::string show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(startup.wShowWindow)
                                                                      : std::string("default");
    const std::string text =
        "command line " + platform::windows_common::to_utf8(::GetCommandLineW()) + "\nshow " + show + "\n";

    std::wstring record(MAX_PATH, L'\0');
    record.resize(::GetModuleFileNameW(nullptr, record.data(), static_cast<DWORD>(record.size())));
    record = record.substr(0, record.find_last_of(L'\\') + 1) + L"started.txt";
    const HANDLE file = ::CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const bool done = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    return done && written == text.size() ? 0 : 1;
}
