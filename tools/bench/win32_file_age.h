#pragma once

#include <windows.h>

// Dates a file's write time an hour back, as a profile kept since an earlier run is: Wine's
// kernel32 keeps its parsed copy only of a file written more than a moment ago, and the store
// takes such a file as settled. false when the file cannot be opened or dated.
inline bool date_an_hour_back(const wchar_t* path) {
    const HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 3600ULL * 10'000'000ULL;
    const FILETIME hour_ago{time.LowPart, time.HighPart};
    const bool dated = SetFileTime(file, nullptr, nullptr, &hour_ago);
    CloseHandle(file);
    return dated;
}
