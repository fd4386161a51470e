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
#include <malloc.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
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

// One prefix per size holding the kept profile, made before any benchmark runs and then left
// alone for longer than the store's window for recent files (a file written in the last two
// seconds is read twice, in case a writer is still at it), as a kept profile has been since the
// program last ran. Only benchmarks that leave the file as it is use them.
class KeptPrefixes {
public:
    void make() {
        for (const Size& size : sizes) {
            for (auto* prefixes : {&m_prefixes, &m_written_once}) {
                auto& prefix = (*prefixes)[size.bytes];
                prefix = std::make_unique<BenchPrefix>();
                write_file(prefix->profile(), profiles_of(size.bytes).kept);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    const BenchPrefix& of(std::size_t bytes) const { return *m_prefixes.at(bytes); }
    // The same, for the one write that measures its memory.
    const BenchPrefix& to_write_once(std::size_t bytes) const { return *m_written_once.at(bytes); }

private:
    std::map<std::size_t, std::unique_ptr<BenchPrefix>> m_prefixes;
    std::map<std::size_t, std::unique_ptr<BenchPrefix>> m_written_once;
};

KeptPrefixes kept_prefixes;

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

// Times `operation` and `floor` in turns, once each per iteration, so that both meet the same
// machine: the benchmark's time is the operation's, the floor's is the counter "floor" beside it.
// `prepare`, untimed, comes first in each iteration.
template <class Operation, class Floor, class Prepare>
void beside_floor(benchmark::State& state, Operation&& operation, Floor&& floor, Prepare&& prepare) {
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    double floor_seconds = 0;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        operation();
        const auto middle = Clock::now();
        floor();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
        seconds += std::chrono::duration<double>(middle - start).count();
        floor_seconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["floor"] = benchmark::Counter(floor_seconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = seconds / floor_seconds;
}

template <class Operation, class Floor>
void beside_floor(benchmark::State& state, Operation&& operation, Floor&& floor) {
    beside_floor(state, operation, floor, [] {});
}

void bench_get(benchmark::State& state, std::size_t bytes) {
    const BenchPrefix& prefix = kept_prefixes.of(bytes);
    const platform::ProfileStore store(prefix.windows_directory());
    if (store.get(profile_name, last_section, last_key) != "NO")
        state.SkipWithError("the last key is not where it should be");
    ReadFloor floor(prefix.profile());
    beside_floor(
        state, [&] { benchmark::DoNotOptimize(store.get(profile_name, last_section, last_key)); },
        [&] { floor.run(); });
}

void bench_strict_read(benchmark::State& state, std::size_t bytes) {
    const BenchPrefix& prefix = kept_prefixes.of(bytes);
    Program program(prefix);
    ReadFloor floor(prefix.profile());
    beside_floor(
        state, [&] { benchmark::DoNotOptimize(program.profile.INI_READ(last_section, last_key)); },
        [&] { floor.run(); });
}

void bench_unchanged_write(benchmark::State& state, std::size_t bytes) {
    const BenchPrefix& prefix = kept_prefixes.of(bytes);
    platform::ProfileStore store(prefix.windows_directory());
    ReadFloor floor(prefix.profile());
    beside_floor(
        state, [&] { benchmark::DoNotOptimize(store.write(profile_name, last_section, last_key, "NO")); },
        [&] { floor.run(); });
}

// Its floor reads the file and replaces one of the same size.
void bench_changing_write(benchmark::State& state, std::size_t bytes) {
    BenchPrefix prefix;
    const std::string& kept = profiles_of(bytes).kept;
    write_file(prefix.profile(), kept);
    platform::ProfileStore store(prefix.windows_directory());
    ReadFloor read(prefix.profile());
    bool on = false;
    beside_floor(
        state,
        [&] {
            on = !on;
            if (!store.write(profile_name, last_section, last_key, on ? "YES" : "NO"))
                state.SkipWithError("a write failed");
        },
        [&] {
            read.run();
            replace_floor(prefix.windows_directory(), kept);
        });
}

enum class Start { Kept, Fresh };

// Its floor: the same reads and replaces as one start-up makes, done bare on the same files.
void bench_startup(benchmark::State& state, std::size_t bytes, Start start) {
    std::unique_ptr<BenchPrefix> fresh_prefix;
    if (start == Start::Fresh) {
        fresh_prefix = std::make_unique<BenchPrefix>();
        write_file(fresh_prefix->profile(), profiles_of(bytes).fresh);
    }
    const BenchPrefix& prefix = fresh_prefix ? *fresh_prefix : kept_prefixes.of(bytes);
    Program program(prefix);
    const auto operations = record_file_operations(prefix, program);
    const std::string after = read_file(prefix.profile());
    std::map<std::string, ReadFloor> reads;
    for (const auto& operation : operations)
        reads.try_emplace(operation.name, prefix.windows_directory() / operation.name);
    beside_floor(
        state, [&] { program.start(); },
        [&] {
            for (const auto& operation : operations) {
                if (operation.kind == FileOperation::Kind::Read)
                    reads.at(operation.name).run();
                else
                    replace_floor(prefix.windows_directory(), after);
            }
        },
        [&] {
            // The fresh profile is put back before each start-up, untimed.
            if (start == Start::Fresh)
                write_file(prefix.profile(), profiles_of(bytes).fresh);
        });
    const auto replaces = std::count_if(operations.begin(), operations.end(), [](const FileOperation& o) {
        return o.kind == FileOperation::Kind::Replace;
    });
    state.counters["reads"] = static_cast<double>(operations.size() - static_cast<std::size_t>(replaces));
    state.counters["replaces"] = static_cast<double>(replaces);
    if (!program.toolkit.messages().empty())
        state.SkipWithError("the start-up showed a message");
}

// ---------------------------------------------------------------------------------------------

// The peak memory of one changing write above what the program held before it, in a process of
// its own started from this program, so that nothing this benchmark allocated counts: the
// store writes once to warm up (code page converter, code paths), then one write is made to
// the profile. Memory is what the allocator hands out, counted exactly below (the resident size
// the kernel reports is rounded and late by some pages).
std::atomic<long long> heap_bytes{0};
std::atomic<long long> heap_peak{0};

void count_allocation(void* block) {
    const long long now = heap_bytes += static_cast<long long>(::malloc_usable_size(block));
    for (long long peak = heap_peak; now > peak && !heap_peak.compare_exchange_weak(peak, now);) {
    }
}

int measure_write_peak(const fs::path& windows_directory) {
    platform::ProfileStore store(windows_directory);
    store.write("WARMUP.INI", "出馬表", "東京", "10000-00-0000");
    store.write("WARMUP.INI", "出馬表", "東京", "00000-00-0000");
    const long long before = heap_bytes;
    heap_peak = before;
    if (!store.write(profile_name, "出馬表", "札幌", "11000-00-0000"))
        return 1;
    std::printf("%lld\n", (heap_peak - before + 1023) / 1024);
    return 0;
}

// Kilobytes above the program's own, or -1.
long write_peak_kilobytes(std::size_t bytes) {
    const char* self = "/proc/self/exe";
    const BenchPrefix& prefix = kept_prefixes.to_write_once(bytes);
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

// Keeps each benchmark's time and floor per iteration (microseconds) and their ratio besides
// printing them: the medians of the repetitions when there are several.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double time;
        double floor;
        double ratio;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(median || run.run_type == Run::RT_Iteration) ||
                !run.counters.contains("floor"))
                continue;
            auto& results = median ? m_medians : m_runs;
            results[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.counters.at("floor").value,
                                                   run.counters.at("ratio").value};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::optional<Result> result(const std::string& name) const {
        for (const auto* results : {&m_medians, &m_runs})
            if (const auto it = results->find(name); it != results->end())
                return it->second;
        return std::nullopt;
    }

private:
    std::map<std::string, Result> m_medians;
    std::map<std::string, Result> m_runs;
};

void register_benchmarks() {
    for (const Size& size : sizes) {
        const std::size_t bytes = size.bytes;
        auto add = [&](const char* operation, auto function) {
            benchmark::RegisterBenchmark((std::string(operation) + "/" + size.label).c_str(), function)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        };
        add("get_last_key", [bytes](benchmark::State& s) { bench_get(s, bytes); });
        add("strict_read", [bytes](benchmark::State& s) { bench_strict_read(s, bytes); });
        add("unchanged_write", [bytes](benchmark::State& s) { bench_unchanged_write(s, bytes); });
        add("changing_write", [bytes](benchmark::State& s) { bench_changing_write(s, bytes); });
        add("startup_kept", [bytes](benchmark::State& s) { bench_startup(s, bytes, Start::Kept); });
        add("startup_fresh", [bytes](benchmark::State& s) { bench_startup(s, bytes, Start::Fresh); });
    }
}

void print_table(const KeepingReporter& results) {
    struct Row {
        const char* title;
        const char* operation;
        const char* target;
    };
    const Row rows[] = {
        {"get of the last key (read)", "get_last_key", "4x"},
        {"strict read (read)", "strict_read", ""},
        {"unchanged write (read)", "unchanged_write", "3x"},
        {"changing write (read, replace)", "changing_write", ""},
        {"start-up, kept profile (its reads)", "startup_kept", "1.3x"},
        {"start-up, fresh profile (its reads and replaces)", "startup_fresh", ""},
    };
    std::printf(
        "\nMicroseconds per call: the operation / its floor = how many times the floor it takes.\n\n");
    std::printf("| operation (floor) | target |");
    for (const Size& size : sizes)
        std::printf(" %s |", size.label);
    std::printf("\n|---|---|");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("| %s | %s |", row.title, row.target);
        for (const Size& size : sizes) {
            if (const auto result = results.result(std::string(row.operation) + "/" + size.label))
                std::printf(" %.4g / %.4g = %.2fx |", result->time, result->floor, result->ratio);
            else
                std::printf(" - |");
        }
        std::printf("\n");
    }
    std::printf("| peak memory of a changing write above the program's own (file size) | 1.2x |");
    for (const Size& size : sizes) {
        const long kilobytes = write_peak_kilobytes(size.bytes);
        const double file_kilobytes = static_cast<double>(profiles_of(size.bytes).kept.size()) / 1024;
        if (kilobytes < 0)
            std::printf(" - |");
        else
            std::printf(" %ld KB (%.0f KB) = %.2fx |", kilobytes, file_kilobytes,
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
    kept_prefixes.make();
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_table(reporter);
    benchmark::Shutdown();
    return 0;
}

// Every allocation of this program goes through these, so that the write's peak is counted exactly.
void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    count_allocation(block);
    return block;
}

void operator delete(void* block) noexcept {
    if (block)
        heap_bytes -= static_cast<long long>(::malloc_usable_size(block));
    std::free(block);
}

void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete[](void* block) noexcept {
    operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}
