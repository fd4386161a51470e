// racefeed_bench_kernel32: the profile store beside kernel32's own profile functions, in one
// process, on a RACEFEED.INI as the program leaves it (every kind and course reserved): one
// read near the end of the file, a write that changes the file (the store's crash-safe and
// flushed to disk, kernel32's rewritten in place; on the one file, and each on a file of its own),
// and a write of the value already there.
// Each figure is the median of several timed runs of many calls, the two sides taking turns. Run it under
// Wine with the ANSI code page 932 (tools/bench_kernel32.sh).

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

template <typename Call> double run_ns(Call& call, long count) {
    const auto start = Clock::now();
    for (long i = 0; i < count; ++i)
        call(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// How many calls make one run last `shortest_run`: doubled from one until they do.
template <typename Call> long calls_per_run(Call& call) {
    long count = 1;
    while (run_ns(call, count) < std::chrono::duration<double, std::nano>(shortest_run).count() &&
           count < (1L << 24))
        count *= 2;
    return count;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Comparison {
    double store_ns;
    double kernel32_ns;
    double ratio;     // median of the runs' ratios, store / kernel32
    double low_ratio; // the runs' lowest and highest ratio
    double high_ratio;
};

// Nanoseconds per call, the store's and kernel32's runs taking turns so that both meet the
// same load on the machine: the medians of `runs` runs each, and of the ratios of each pair.
template <typename Store, typename Kernel32> Comparison compare(Store store_call, Kernel32 kernel32_call) {
    const long store_count = calls_per_run(store_call);
    const long kernel32_count = calls_per_run(kernel32_call);
    std::vector<double> store_ns, kernel32_ns, ratios;
    for (int i = 0; i < runs; ++i) {
        store_ns.push_back(run_ns(store_call, store_count) / static_cast<double>(store_count));
        kernel32_ns.push_back(run_ns(kernel32_call, kernel32_count) / static_cast<double>(kernel32_count));
        ratios.push_back(store_ns.back() / kernel32_ns.back());
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {median(store_ns), median(kernel32_ns), median(ratios), *low, *high};
}

void print_row(const char* operation, const Comparison& times) {
    std::printf("%-42s %11.0f %11.0f %7.2f  %5.2f-%.2f\n", operation, times.store_ns, times.kernel32_ns,
                times.ratio, times.low_ratio, times.high_ratio);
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
    const auto store_read = [&](long) { (void)store.get("RACEFEED.INI", section, key); };
    age(file);
    const Comparison cached_read = compare(store_read, kernel32_read);
    const Comparison fresh_read = compare(store_read, [&](long i) {
        // The documented flush drops kernel32's parsed copy: each read parses the file again.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, narrow_file.c_str());
        kernel32_read(i);
    });
    const Comparison changing_write =
        compare([&](long i) { store.write("RACEFEED.INI", section, key, values[i % 2]); },
                [&](long i) {
                    WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(), values[i % 2],
                                               narrow_file.c_str());
                });
    // The same writes with each side on a file of its own: the store's first write after a run of
    // kernel32's no longer waits for the file kernel32 rewrote in place to become quiet.
    const fs::path own_file = folder / "KERNEL32.INI";
    fs::copy_file(file, own_file);
    std::string narrow_own(narrow_file.substr(0, narrow_file.size() - std::string("RACEFEED.INI").size()) +
                           "KERNEL32.INI");
    const Comparison changing_write_apart =
        compare([&](long i) { store.write("RACEFEED.INI", section, key, values[i % 2]); },
                [&](long i) {
                    WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(), values[i % 2],
                                               narrow_own.c_str());
                });
    store.write("RACEFEED.INI", section, key, values[0]);
    age(file);
    const Comparison unchanged_write =
        compare([&](long) { store.write("RACEFEED.INI", section, key, values[0]); },
                [&](long) {
                    WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(), values[0],
                                               narrow_file.c_str());
                });

    std::printf("profile store beside kernel32 (%s), %ju-byte RACEFEED.INI, ns per call, median of %d runs\n",
                wine_version().c_str(), static_cast<std::uintmax_t>(fs::file_size(file)), runs);
    std::printf("%-42s %11s %11s %7s  %s\n", "operation", "store", "kernel32", "ratio", "ratio range");
    print_row("read, kernel32 reusing its parsed copy", cached_read);
    print_row("read, kernel32 parsing the file afresh", fresh_read);
    print_row("changing write (store: flushed, replaced)", changing_write);
    print_row("changing write, each side on a file of its own", changing_write_apart);
    print_row("unchanged write", unchanged_write);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
