// racefeed_bench_kernel32: the profile store beside kernel32's own profile functions, in one
// process, on a RACEFEED.INI as the program leaves it (every kind and course reserved) and on one
// of 1 MB shaped like it (sections of eleven courses, names in code page 932, the program's own
// last): a read near the end of the file (kernel32 keeping its parsed copy, and parsing afresh
// after a flush that is not timed); a write that changes the file, beside kernel32's (which
// rewrites the file in place, unflushed; on the one file and on a file of its own) and beside a
// durable floor (read the file, write a new one, flush it, rename it over the old: what the
// store's crash-safe write cannot do without); a write of the value already there; and the
// start-up, the store's one transaction beside the same reads and writes through kernel32, on a
// fresh machine and on a kept profile.
// Each row takes turns with its floor in blocks of calls (bench_turns.h): medians of the
// rounds, their ranges, the ratios. Run it under Wine with the ANSI code page 932
// (tools/bench/bench_kernel32.sh).

#include "app/startup.h"
#include "bench_turns.h"
#include "kernel32_startup.h"
#include "platform/encoding.h"
#include "platform/profile_store/profile_file.h"
#include "platform/ui/headless.h"
#include "platform/windows/windows_host.h"
#include "profile/tables.h"
#include "program/program.h"
#include "win32_file_age.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bench::Settings settings;

std::string narrow(const fs::path& path) {
    std::string text(MAX_PATH * 2, '\0');
    text.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, text.data(),
                                                     static_cast<int>(text.size()), nullptr, nullptr)) -
        1);
    return text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The durable floor of a changing write: the file read whole, a new one written beside it,
// flushed to disk and renamed over it.
void durable_replace(const fs::path& file) {
    const std::string bytes = read_file(file);
    const fs::path temporary = file.parent_path() / "FLOOR.tmp";
    const HANDLE out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(out);
    CloseHandle(out);
    MoveFileExW(temporary.c_str(), (file.parent_path() / "FLOOR.INI").c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

std::string wine_version() {
    using Version = const char* (*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Through void*: a FARPROC is cast to the function's real type.
    void* const found = ntdll ? reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")) : nullptr;
    return found ? std::string("Wine ") + reinterpret_cast<Version>(found)() : "Windows";
}

void print_row(const char* operation, const char* size, const bench::Comparison& times) {
    std::printf("| %s | %s | %s | %s | %s |\n", operation, size,
                bench::format_figures(times.operation).c_str(), bench::format_figures(times.floor).c_str(),
                bench::format_ratio(times).c_str());
    std::fflush(stdout);
}

// RACEFEED.INI as the program leaves it with every kind and course reserved, written by the
// store; with sections like the program's before it up to `bytes`.
std::string program_profile(const fs::path& folder, std::size_t bytes) {
    const fs::path file = folder / "SHAPE.INI";
    DeleteFileW(file.c_str());
    platform::ProfileStore store(folder);
    for (const auto& kind : profile::reservable_kinds)
        for (const auto& course : profile::courses)
            store.write("SHAPE.INI", kind.label, course.label, "10196-08-3103");
    store.write("SHAPE.INI", "騎手", "DOWNLOAD", "1");
    const std::string part = read_file(file);
    DeleteFileW(file.c_str());
    std::string section_body;
    for (const auto& course : profile::courses)
        section_body += platform::utf8_to_cp932(course.label) + "=00000-00-0000\r\n";
    const std::string header = platform::utf8_to_cp932("[予約控え");
    std::string filler;
    for (int section = 0; filler.size() + part.size() < bytes; ++section)
        filler += header + std::to_string(section) + "]\r\n" + section_body;
    return filler + part;
}

void bench_calls(const fs::path& folder, const char* size, const std::string& bytes) {
    const fs::path file = folder / "RACEFEED.INI";
    write_file(file, bytes);
    date_an_hour_back(file.c_str());
    const std::string narrow_file = narrow(file);
    platform::ProfileStore store(folder);
    const std::string section(profile::reservable_kinds.back().label);
    const std::string key(profile::courses.back().label);
    const std::string narrow_section = platform::utf8_to_cp932(section);
    const std::string narrow_key = platform::utf8_to_cp932(key);
    const char* values[] = {"10196-08-3103", "00197-01-0502"};
    char buffer[80];
    const auto kernel32_read = [&] {
        GetPrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(), "", buffer, sizeof buffer,
                                 narrow_file.c_str());
        bench::keep(buffer);
    };
    const auto store_read = [&] { bench::keep(store.get("RACEFEED.INI", section, key)); };

    print_row("read; kernel32 keeping its parsed copy", size,
              bench::in_turns(store_read, kernel32_read, settings));
    // The documented flush drops kernel32's parsed copy; it comes before each call, untimed.
    print_row("read; kernel32 parsing afresh (its flush not timed)", size,
              bench::in_turns(store_read, kernel32_read, settings, [&] {
                  WritePrivateProfileStringA(nullptr, nullptr, nullptr, narrow_file.c_str());
              }));

    int turn = 0;
    const auto store_change = [&] { store.write("RACEFEED.INI", section, key, values[++turn % 2]); };
    print_row("changing write; kernel32 in place, unflushed", size,
              bench::in_turns(
                  store_change,
                  [&] {
                      WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(),
                                                 values[++turn % 2], narrow_file.c_str());
                  },
                  settings));
    // The same with kernel32 on a file of its own: the store's first write after a block of
    // kernel32's then never waits for the file kernel32 rewrote in place to become quiet.
    const fs::path own_file = folder / "KERNEL32.INI";
    write_file(own_file, bytes);
    const std::string narrow_own = narrow(own_file);
    print_row("changing write; kernel32 in place on a file of its own", size,
              bench::in_turns(
                  store_change,
                  [&] {
                      WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(),
                                                 values[++turn % 2], narrow_own.c_str());
                  },
                  settings));
    DeleteFileW(own_file.c_str());
    print_row("changing write; durable floor (read, write, flush, rename)", size,
              bench::in_turns(
                  store_change, [&] { durable_replace(file); }, settings));

    store.write("RACEFEED.INI", section, key, values[0]);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, narrow_file.c_str());
    date_an_hour_back(file.c_str());
    print_row("unchanged write; kernel32", size,
              bench::in_turns([&] { store.write("RACEFEED.INI", section, key, values[0]); },
                              [&] {
                                  WritePrivateProfileStringA(narrow_section.c_str(), narrow_key.c_str(),
                                                             values[0], narrow_file.c_str());
                              },
                              settings));
    DeleteFileW(file.c_str());
}

// The program's start-up steps over its profile as it runs them now: in a new store (each
// program start makes its own), as one transaction.
void store_startup(const fs::path& windows_directory) {
    platform::ui::HeadlessToolkit toolkit;
    const platform::windows::WindowsHost host(windows_directory);
    const program::Program program(host, toolkit);
    app::TerminalFolder terminal(program.profile);
    program.profile.transact([&] { app::prepare_profile(program.profile, terminal); });
}

void bench_startups(const fs::path& windows_directory) {
    const fs::path file = windows_directory / "RACEFEED.INI";
    write_file(windows_directory / "Hideterm.INI", "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n");
    date_an_hour_back((windows_directory / "Hideterm.INI").c_str());
    // Each start is a new process, where kernel32 has parsed nothing yet: its copy is dropped
    // before each call, untimed.
    const std::string narrow_file = narrow(file);
    const auto drop_parsed = [&] {
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, narrow_file.c_str());
    };
    print_row("start-up, fresh machine; kernel32 making the same steps", "-",
              bench::in_turns([&] { store_startup(windows_directory); }, [] { kernel32_startup::run(); },
                              settings,
                              [&] {
                                  drop_parsed();
                                  DeleteFileW(file.c_str());
                              }));
    store_startup(windows_directory);
    const std::string kept = read_file(file);
    print_row("start-up, kept profile (SAVE=NO); kernel32 making the same steps", "2KB",
              bench::in_turns([&] { store_startup(windows_directory); }, [] { kernel32_startup::run(); },
                              settings,
                              [&] {
                                  drop_parsed();
                                  write_file(file, kept);
                                  date_an_hour_back(file.c_str());
                              }));
    DeleteFileW(file.c_str());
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
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);

    std::printf("profile store beside kernel32 (%s), microseconds per call: medians of %d rounds "
                "(fastest-slowest round), the ratio of the medians (lowest-highest of a round)\n\n",
                wine_version().c_str(), settings.rounds);
    std::printf("| operation; its floor | file | store | floor | store / floor |\n|---|---|---|---|---|\n");
    const std::string program = program_profile(folder, 0);
    bench_calls(folder, (std::to_string(program.size()) + " B").c_str(), program);
    bench_calls(folder, "1 MB", program_profile(folder, 1 << 20));
    bench_startups(windows);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
