// racefeed_bench_profile: the profile store beside kernel32's own profile functions, in one
// process, on a RACEFEED.INI as the program leaves it (every kind and course reserved): one
// read near the end of the file, a write that changes the file (the store's crash-safe and
// flushed to disk, kernel32's rewritten in place), and a write of the value already there.
// Each figure is the median of several timed runs of many calls. Run it under Wine with the
// ANSI code page 932 (tools/bench_profile.sh).

#include "platform/encoding.h"
#include "platform/profile_file.h"
#include "profile/tables.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int runs = 9;
constexpr auto shortest_run = std::chrono::milliseconds(50);

// Nanoseconds per call: the call count doubles until one run lasts `shortest_run`, then the
// median of `runs` runs of that many calls.
template <typename Call> double median_ns(Call&& call) {
    const auto run = [&](long count) {
        const auto start = Clock::now();
        for (long i = 0; i < count; ++i)
            call(i);
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    long count = 1;
    while (run(count) < std::chrono::duration<double, std::nano>(shortest_run).count() && count < (1L << 24))
        count *= 2;
    std::vector<double> per_call;
    for (int i = 0; i < runs; ++i)
        per_call.push_back(run(count) / static_cast<double>(count));
    std::sort(per_call.begin(), per_call.end());
    return per_call[per_call.size() / 2];
}

void print_row(const char* operation, double store_ns, double kernel32_ns) {
    std::printf("%-44s %12.0f %12.0f %9.2f\n", operation, store_ns, kernel32_ns, store_ns / kernel32_ns);
}

std::string wine_version() {
    using Version = const char* (*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Through void*: a FARPROC is cast to the function's real type.
    void* const found = ntdll ? reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")) : nullptr;
    return found ? std::string("Wine ") + reinterpret_cast<Version>(found)() : "Windows";
}

// Makes the file look written long ago, so that Wine's kernel32 keeps its parsed copy: it
// reuses one only for a file whose write time is unchanged and more than 2.1 seconds old.
void age(const fs::path& file) {
    const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 60ULL * 10'000'000ULL;
    const FILETIME minute_ago{time.LowPart, time.HighPart};
    SetFileTime(handle, nullptr, nullptr, &minute_ago);
    CloseHandle(handle);
}

} // namespace

int main() {
    if (GetACP() != 932) {
        std::fprintf(stderr,
                     "kernel32's narrow functions need the ANSI code page 932 (LC_ALL=ja_JP.UTF-8)\n");
        return 1;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path folder = fs::path(temp) / ("racefeed-bench-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder);
    const fs::path file = folder / "RACEFEED.INI";
    // kernel32 is asked with narrow texts, in the ANSI code page.
    std::string narrow_file(MAX_PATH * 2, '\0');
    narrow_file.resize(static_cast<std::size_t>(
                           WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, narrow_file.data(),
                                               static_cast<int>(narrow_file.size()), nullptr, nullptr)) -
                       1);

    platform::ProfileStore store(folder);
    for (const auto& kind : profile::reservable_kinds)
        for (const auto& course : profile::courses)
            store.write("RACEFEED.INI", kind.label, course.label, "10196-08-3103");
    store.write("RACEFEED.INI", "騎手", "DOWNLOAD", "1");
    const std::string section(profile::reservable_kinds.back().label);
    const std::string key(profile::courses.back().label);
    const std::string narrow_section = platform::utf8_to_cp932(section);
    const std::string narrow_key = platform::utf8_to_cp932(key);
    const char* values[] = {"10196-08-3103", "00197-01-0502"};

    char buffer[80];
    const auto kernel32_read = [&](long) {
        GetPrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(), "", buffer, sizeof buffer,
                                 narrow_file.c_str());
    };
    age(file);
    const double store_read = median_ns([&](long) { (void)store.get("RACEFEED.INI", section, key); });
    const double kernel32_cached_read = median_ns(kernel32_read);
    const double kernel32_fresh_read = median_ns([&](long i) {
        // The documented flush drops kernel32's parsed copy: each read parses the file again.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, narrow_file.c_str());
        kernel32_read(i);
    });

    const double store_changing =
        median_ns([&](long i) { store.write("RACEFEED.INI", section, key, values[i % 2]); });
    const double kernel32_changing = median_ns([&](long i) {
        WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(), values[i % 2],
                                   narrow_file.c_str());
    });
    store.write("RACEFEED.INI", section, key, values[0]);
    age(file);
    const double store_unchanged =
        median_ns([&](long) { store.write("RACEFEED.INI", section, key, values[0]); });
    const double kernel32_unchanged = median_ns([&](long) {
        WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(), values[0],
                                   narrow_file.c_str());
    });

    std::printf("profile store beside kernel32 (%s), %ju-byte RACEFEED.INI, median of %d runs, ns per call\n",
                wine_version().c_str(), static_cast<std::uintmax_t>(fs::file_size(file)), runs);
    std::printf("%-44s %12s %12s %9s\n", "operation", "store", "kernel32", "ratio");
    print_row("read, kernel32 reusing its parsed copy", store_read, kernel32_cached_read);
    print_row("read, kernel32 parsing the file afresh", store_read, kernel32_fresh_read);
    print_row("changing write (store: flushed, replaced)", store_changing, kernel32_changing);
    print_row("unchanged write", store_unchanged, kernel32_unchanged);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
