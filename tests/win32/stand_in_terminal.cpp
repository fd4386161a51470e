// A stand-in for the terminal program: records each argument it was started with, one line
// "argument X" each, in started.log beside itself.

#include <windows.h>

#include <shellapi.h>

#include <string>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetModuleFileNameW(nullptr, folder.data(), MAX_PATH));
    folder.resize(folder.find_last_of(L'\\') + 1);
    HANDLE log = CreateFileW((folder + L"started.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    for (int i = 1; i < count; ++i) {
        const std::wstring line = L"argument " + std::wstring(arguments[i]) + L"\n";
        char bytes[512];
        const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes,
                                             sizeof bytes, nullptr, nullptr);
        DWORD written = 0;
        WriteFile(log, bytes, static_cast<DWORD>(size), &written, nullptr);
    }
    CloseHandle(log);
    LocalFree(arguments);
    return 0;
}
