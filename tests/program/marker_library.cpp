#include <windows.h>

// A stand-in for a DLL that a hostile page left in a folder of downloads: copied there under the
// name of each library the programs or Windows load for them, it appends that name (its own
// file's) to loaded.txt beside itself when it is loaded. It uses kernel32 alone and no C runtime
// (no start files, no compiler helpers), so that it loads under any name.
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH + 16];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    DWORD name = length;
    while (name > 0 && path[name - 1] != L'\\')
        --name;
    char line[MAX_PATH + 2];
    DWORD size = 0;
    for (DWORD i = name; i < length; ++i)
        line[size++] = static_cast<char>(path[i]);
    line[size++] = '\r';
    line[size++] = '\n';
    const wchar_t record[] = L"loaded.txt";
    for (DWORD i = 0; i < sizeof record / sizeof record[0]; ++i)
        path[name + i] = record[i];
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line, size, &written, nullptr);
        CloseHandle(file);
    }
    return TRUE;
}
