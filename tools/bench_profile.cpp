// racefeed_bench_profile: the profile store's operations beside their floors, the same file
// operations done bare, on profiles of 2 KB, 64 KB, 1 MB and 10 MB; then the peak memory of a
// write. Google Benchmark's own lines come first, the table of ratios last.
//   racefeed_bench_profile [--benchmark_filter=...] [--benchmark_min_time=...]
// The files live in a temporary folder ($TMPDIR or /tmp): the flushes reach that folder's disk.

#include "app/frm_main.h"
#include "app/startup.h"
#include "platform/profile_file.h"
#include "platform/ui/headless.h"
#include "platform/wine/wine_host.h"
#include "profile/profile.h"
#include "shared/message.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view profile_name = "RACEFEED.INI";
// The key the start-up writes last, so the last key of the file: a get scans the whole file.
constexpr std::string_view last_section = "JRAVAN_LOGIN";
constexpr std::string_view last_key = "ONLY";

struct Size {
    const char* label;
    std::size_t bytes;
};
constexpr std::array<Size, 4> sizes = {
    {{"2KB", 2 << 10}, {"64KB", 64 << 10}, {"1MB", 1 << 20}, {"10MB", 10 << 20}}};

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A Wine prefix in a temporary folder with the terminal's profile and its download folder.
class BenchPrefix {
public:
    BenchPrefix() {
        std::string pattern = (fs::temp_directory_path() / "racefeed-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
        fs::create_directories(windows_directory());
        fs::create_directories(m_path / "drive_c" / "DL");
        fs::create_directories(m_path / "dosdevices");
        fs::create_directory_symlink("../drive_c", m_path / "dosdevices" / "c:");
        write_file(windows_directory() / "Hideterm.INI",
                   "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=C:\\HTERM\r\n");
    }
    ~BenchPrefix() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    BenchPrefix(const BenchPrefix&) = delete;
    BenchPrefix& operator=(const BenchPrefix&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path windows_directory() const { return m_path / "drive_c" / "windows"; }
    fs::path profile() const { return windows_directory() / profile_name; }

private:
    fs::path m_path;
};

// The program's composition over a prefix and the headless toolkit, as main() builds it.
struct Program {
    explicit Program(const BenchPrefix& prefix) : wine(prefix.path()), store(prefix.windows_directory()) {}

    void start() { app::run_startup(toolkit, profile, state, main.reservation_list()); }

    platform::WineHost wine;
    platform::ProfileStore store;
    platform::ui::HeadlessToolkit toolkit;
    profile::Profile profile{shared::program_profile(store, toolkit)};
    profile::ProgramState state;
    app::FRM_MAIN main{toolkit, profile, state, wine};
};

// What the start-up leaves in a fresh prefix, kept (SAVE AUTO=YES), with sample reservations.
std::string kept_program_part() {
    BenchPrefix prefix;
    Program program(prefix);
    program.start();
    program.store.write(profile_name, "SAVE", "AUTO", "YES");
    program.store.write(profile_name, "出馬表", "東京", "10196-08-3103");
    program.store.write(profile_name, "成績", "一括", "01000-00-0000");
    return read_file(prefix.profile());
}

// Another program's sections before ours, so that every look-up passes them: sections of
// twenty notes, about a kilobyte each, in code page 932.
std::string filler(std::size_t bytes) {
    const std::string note = platform::utf8_to_cp932("=競馬メモ、後で読むこと 0123456789");
    std::string text;
    for (int section = 0; text.size() < bytes; ++section) {
        text += "[MEMO" + std::to_string(section) + "]\r\n";
        for (int line = 0; line < 20 && text.size() < bytes; ++line)
            text += "note" + std::to_string(line) + note + "\r\n";
    }
    return text;
}

struct Profiles {
    std::string kept;
    std::string fresh; // the filler alone: the start-up writes every key
};

const Profiles& profiles_of(std::size_t bytes) {
    static const std::string program_part = kept_program_part();
    static std::map<std::size_t, Profiles> made;
    auto [it, inserted] = made.try_emplace(bytes);
    if (inserted) {
        const std::string before = filler(bytes > program_part.size() ? bytes - program_part.size() : 0);
        it->second = {before + program_part, before};
    }
    return it->second;
}

// The floors: a whole read of the file into a buffer that exists already, and a crash-safe
// replace done bare (write a temporary file, flush it, rename it, flush the folder).
class ReadFloor {
public:
    explicit ReadFloor(fs::path path) : m_path(std::move(path)), m_buffer(fs::file_size(m_path) + 4096, 1) {}
    void run() {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot open " + m_path.string());
        while (::read(fd, m_buffer.data(), m_buffer.size()) > 0) {
        }
        ::close(fd);
        benchmark::DoNotOptimize(m_buffer.data());
    }

private:
    fs::path m_path;
    std::vector<char> m_buffer;
};

void replace_floor(const fs::path& folder, std::string_view bytes) {
    const fs::path temporary = folder / ".FLOOR.INI.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(temporary.c_str(), (folder / "FLOOR.INI").c_str()) != 0)
        throw std::runtime_error("replace floor failed");
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(directory);
    ::close(directory);
}

// The file operations a start-up makes, seen through inotify on the Windows directory: each
// opening of a profile file counts as one read, each rename onto one as one replace.
struct FileOperation {
    enum class Kind { Read, Replace } kind;
    std::string name;
};

std::vector<FileOperation> record_file_operations(const BenchPrefix& prefix, Program& program) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, prefix.windows_directory().c_str(),
                                         IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MOVED_TO) < 0)
        throw std::runtime_error("inotify is not available");
    program.start();
    std::vector<FileOperation> operations;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            if ((name == "RACEFEED.INI" || name == "Hideterm.INI") && !(event->mask & IN_ISDIR)) {
                if (event->mask & IN_OPEN)
                    operations.push_back({FileOperation::Kind::Read, name});
                if (event->mask & IN_MOVED_TO)
                    operations.push_back({FileOperation::Kind::Replace, name});
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    return operations;
}

// ---------------------------------------------------------------------------------------------

void bench_read_floor(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    write_file(prefix.profile(), profiles_of(bytes).kept);
    ReadFloor floor(prefix.profile());
    for (auto _ : state)
        floor.run();
}

void bench_replace_floor(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    const std::string& kept = profiles_of(bytes).kept;
    for (auto _ : state)
        replace_floor(prefix.windows_directory(), kept);
}

void bench_get(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    write_file(prefix.profile(), profiles_of(bytes).kept);
    const platform::ProfileStore store(prefix.windows_directory());
    if (store.get(profile_name, last_section, last_key) != "NO")
        state.SkipWithError("the last key is not where it should be");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.get(profile_name, last_section, last_key));
}

void bench_strict_read(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    write_file(prefix.profile(), profiles_of(bytes).kept);
    Program program(prefix);
    for (auto _ : state)
        benchmark::DoNotOptimize(program.profile.INI_READ(last_section, last_key));
}

void bench_unchanged_write(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    write_file(prefix.profile(), profiles_of(bytes).kept);
    platform::ProfileStore store(prefix.windows_directory());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.write(profile_name, last_section, last_key, "NO"));
}

void bench_changing_write(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    write_file(prefix.profile(), profiles_of(bytes).kept);
    platform::ProfileStore store(prefix.windows_directory());
    bool on = false;
    for (auto _ : state) {
        on = !on;
        if (!store.write(profile_name, last_section, last_key, on ? "YES" : "NO"))
            state.SkipWithError("a write failed");
    }
}

void bench_write_floor(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    const std::string& kept = profiles_of(bytes).kept;
    write_file(prefix.profile(), kept);
    ReadFloor read(prefix.profile());
    for (auto _ : state) {
        read.run();
        replace_floor(prefix.windows_directory(), kept);
    }
}

enum class Start { Kept, Fresh };

void bench_startup(benchmark::State& state, std::size_t bytes, Start start) {
    BenchPrefix prefix;
    const std::string& bytes_before =
        start == Start::Kept ? profiles_of(bytes).kept : profiles_of(bytes).fresh;
    write_file(prefix.profile(), bytes_before);
    Program program(prefix);
    for (auto _ : state) {
        if (start == Start::Fresh) {
            state.PauseTiming();
            write_file(prefix.profile(), bytes_before);
            state.ResumeTiming();
        }
        program.start();
    }
    if (!program.toolkit.messages().empty())
        state.SkipWithError("the start-up showed a message");
}

// The same reads and replaces as one start-up, done bare on files of the same sizes.
void bench_startup_floor(benchmark::State& state, std::size_t bytes, Start start) {
    BenchPrefix prefix;
    write_file(prefix.profile(), start == Start::Kept ? profiles_of(bytes).kept : profiles_of(bytes).fresh);
    Program program(prefix);
    const auto operations = record_file_operations(prefix, program);
    const std::string after = read_file(prefix.profile());
    std::map<std::string, ReadFloor> reads;
    for (const auto& operation : operations)
        reads.try_emplace(operation.name, prefix.windows_directory() / operation.name);
    for (auto _ : state) {
        for (const auto& operation : operations) {
            if (operation.kind == FileOperation::Kind::Read)
                reads.at(operation.name).run();
            else
                replace_floor(prefix.windows_directory(), after);
        }
    }
    state.counters["reads"] =
        static_cast<double>(std::count_if(operations.begin(), operations.end(), [](const FileOperation& o) {
            return o.kind == FileOperation::Kind::Read;
        }));
    state.counters["replaces"] = static_cast<double>(operations.size()) - state.counters["reads"];
}

// ---------------------------------------------------------------------------------------------

// The peak memory of one changing write above what the program held before it, in a process of
// its own started from this program, so that nothing this benchmark allocated counts: the
// store writes once to warm up (code page converter, code paths), then the peak resident size
// is reset (/proc/self/clear_refs) and one write made to the profile.
long status_kilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

int measure_write_peak(const fs::path& windows_directory) {
    platform::ProfileStore store(windows_directory);
    store.write("WARMUP.INI", "出馬表", "東京", "10000-00-0000");
    store.write("WARMUP.INI", "出馬表", "東京", "00000-00-0000");
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kilobytes("VmRSS:");
    if (!store.write(profile_name, "出馬表", "札幌", "11000-00-0000"))
        return 1;
    const long peak = status_kilobytes("VmHWM:");
    std::printf("%ld\n", peak - before);
    return 0;
}

// Kilobytes above the program's own, or -1.
long write_peak_kilobytes(std::size_t bytes) {
    const char* self = "/proc/self/exe";
    BenchPrefix prefix;
    write_file(prefix.profile(), profiles_of(bytes).kept);
    const std::string output = (prefix.path() / "peak.txt").string();
    const std::string folder = prefix.windows_directory().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("--write-peak"),
                    const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = -1;
    const bool started = ::posix_spawn(&child, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (!started || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atol(read_file(output).c_str());
}

// ---------------------------------------------------------------------------------------------

// Keeps every run's time per iteration (microseconds) by name, besides printing it.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::optional<double> time(const std::string& name) const {
        const auto it = m_times.find(name);
        return it == m_times.end() ? std::nullopt : std::optional<double>(it->second);
    }

private:
    std::map<std::string, double> m_times;
};

std::string name_of(const char* operation, const Size& size) {
    return std::string(operation) + "/" + size.label + "/real_time";
}

void register_benchmarks() {
    for (const Size& size : sizes) {
        const std::size_t bytes = size.bytes;
        auto add = [&](const char* operation, auto function) {
            benchmark::RegisterBenchmark((std::string(operation) + "/" + size.label).c_str(), function)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        };
        add("read_floor", [bytes](benchmark::State& s) { bench_read_floor(s, bytes); });
        add("get_last_key", [bytes](benchmark::State& s) { bench_get(s, bytes); });
        add("strict_read", [bytes](benchmark::State& s) { bench_strict_read(s, bytes); });
        add("unchanged_write", [bytes](benchmark::State& s) { bench_unchanged_write(s, bytes); });
        add("replace_floor", [bytes](benchmark::State& s) { bench_replace_floor(s, bytes); });
        add("write_floor", [bytes](benchmark::State& s) { bench_write_floor(s, bytes); });
        add("changing_write", [bytes](benchmark::State& s) { bench_changing_write(s, bytes); });
        add("startup_kept_floor",
            [bytes](benchmark::State& s) { bench_startup_floor(s, bytes, Start::Kept); });
        add("startup_kept", [bytes](benchmark::State& s) { bench_startup(s, bytes, Start::Kept); });
        add("startup_fresh_floor",
            [bytes](benchmark::State& s) { bench_startup_floor(s, bytes, Start::Fresh); });
        add("startup_fresh", [bytes](benchmark::State& s) { bench_startup(s, bytes, Start::Fresh); });
    }
}

void print_table(const KeepingReporter& times) {
    struct Row {
        const char* title;
        const char* operation;
        const char* floor;
        const char* target;
    };
    const Row rows[] = {
        {"get of the last key", "get_last_key", "read_floor", "4x"},
        {"strict read", "strict_read", "read_floor", ""},
        {"unchanged write", "unchanged_write", "read_floor", "3x"},
        {"changing write", "changing_write", "write_floor", ""},
        {"start-up, kept profile", "startup_kept", "startup_kept_floor", "1.3x"},
        {"start-up, fresh profile", "startup_fresh", "startup_fresh_floor", ""},
    };
    std::printf("\n| operation (floor) | target |");
    for (const Size& size : sizes)
        std::printf(" %s |", size.label);
    std::printf("\n|---|---|");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("| %s (%s) | %s |", row.title, row.floor, row.target);
        for (const Size& size : sizes) {
            const auto measured = times.time(name_of(row.operation, size));
            const auto floor = times.time(name_of(row.floor, size));
            if (measured && floor)
                std::printf(" %.4g µs / %.4g µs = %.2fx |", *measured, *floor, *measured / *floor);
            else
                std::printf(" - |");
        }
        std::printf("\n");
    }
    std::printf("| peak memory of a changing write above the program's own | 1.2x |");
    for (const Size& size : sizes) {
        const long kilobytes = write_peak_kilobytes(size.bytes);
        const double file_kilobytes = static_cast<double>(profiles_of(size.bytes).kept.size()) / 1024;
        if (kilobytes < 0)
            std::printf(" - |");
        else
            std::printf(" %ld KB for %.0f KB = %.2fx |", kilobytes, file_kilobytes,
                        static_cast<double>(kilobytes) / file_kilobytes);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--write-peak")
        return measure_write_peak(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_benchmarks();
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_table(reporter);
    benchmark::Shutdown();
    return 0;
}
