// racefeed_bench_profile: the profile store's operations beside their floors, the same file
// operations done bare, on profiles of 2 KB, 64 KB, 1 MB and 10 MB shaped like the program's
// (sections of reservations, names in code page 932, the program's own sections last); then the
// peak memory of a write. Each operation and its floor take turns, a block of calls each in one
// tight loop (bench_turns.h); the table gives the medians of the rounds, their range and the
// ratio of the medians.
//   racefeed_bench_profile [--filter=TEXT] [--rounds=N] [--block-ms=N]
// --filter runs the rows whose name holds TEXT ("startup", "2KB"). The files live in a temporary
// folder ($TMPDIR or /tmp): the flushes reach that folder's disk.

#include "app/frm_main.h"
#include "app/startup.h"
#include "bench_turns.h"
#include "platform/profile_store/profile_file.h"
#include "platform/ui/headless.h"
#include "platform/wine/wine_host.h"
#include "profile/tables.h"
#include "program/program.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// The file's last change moved to `seconds_ago`: an hour for a profile that has been there a
// while, 0 for one written a moment ago (which the store reads twice, under the writers' lock).
void set_age(const fs::path& path, int seconds_ago) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= seconds_ago;
    const timespec times[2] = {now, now};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot date " + path.string());
}

enum class Age { Aged, Recent };
constexpr int an_hour = 3600;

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
        set_age(windows_directory() / "Hideterm.INI", an_hour);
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
    // The profile with these bytes, last changed `age` ago.
    void put_profile(std::string_view bytes, Age age) const {
        write_file(profile(), bytes);
        set_age(profile(), age == Age::Aged ? an_hour : 0);
    }

private:
    fs::path m_path;
};

// What a BenchProgram's program works on, made before it: the prefix's host and the headless
// toolkit.
struct BenchSystem {
    explicit BenchSystem(const BenchPrefix& prefix) : wine(prefix.path()) {}

    platform::wine::WineHost wine;
    platform::ui::HeadlessToolkit toolkit;
};

// The program's composition over a prefix and the headless toolkit, as main() builds it.
struct BenchProgram : BenchSystem, program::Program {
    explicit BenchProgram(const BenchPrefix& prefix) : BenchSystem(prefix), program::Program(wine, toolkit) {}

    void start() { app::run_startup(toolkit, profile, state, main.reservation_list()); }

    app::FRM_MAIN main{toolkit, profile, state, wine};
};

// What the start-up leaves in a fresh prefix; then, for the kept profile, the user's choice to
// keep the reservations and some reservations made.
std::string program_part(std::string_view keep_state) {
    BenchPrefix prefix;
    BenchProgram program(prefix);
    program.start();
    if (keep_state == "YES") {
        program.store.write(profile_name, "SAVE", "AUTO", "YES");
        program.store.write(profile_name, "出馬表", "東京", "10196-08-3103");
        program.store.write(profile_name, "成績", "一括", "01000-00-0000");
        program.store.write(profile_name, "騎手", "DOWNLOAD", "1");
    }
    return read_file(prefix.profile());
}

// Sections like the program's before its own, so that every look-up passes them: eleven courses
// of reservation codes each, names in code page 932, as another program's profile of the same
// kind would hold them.
std::string filler(std::size_t bytes) {
    std::string section_body;
    for (const auto& course : profile::courses)
        section_body += platform::utf8_to_cp932(course.label) + "=00000-00-0000\r\n";
    const std::string prefix = platform::utf8_to_cp932("[予約控え");
    std::string text;
    for (int section = 0; text.size() < bytes; ++section)
        text += prefix + std::to_string(section) + "]\r\n" + section_body;
    return text.substr(0, std::min(text.size(), bytes));
}

struct Profiles {
    std::string kept_save_no;  // as the start-up left it, reservations reset at every start
    std::string kept_save_yes; // reservations kept, some made
    std::string fresh;         // the filler alone: the start-up writes every key
};

const Profiles& profiles_of(std::size_t bytes) {
    static const std::string part_no = program_part("NO");
    static const std::string part_yes = program_part("YES");
    static std::map<std::size_t, Profiles> made;
    auto [it, inserted] = made.try_emplace(bytes);
    if (inserted) {
        std::string before = filler(bytes > part_yes.size() ? bytes - part_yes.size() : 0);
        // The filler ends at a line end, so that the program's first header is one.
        before = before.substr(0, before.rfind('\n') + 1);
        it->second = {before + part_no, before + part_yes, before};
    }
    return it->second;
}

// The floors: a whole read of the file into a buffer that exists already, and a crash-safe
// replace done bare (write a temporary file, flush it, rename it, flush the folder).
class ReadFloor {
public:
    explicit ReadFloor(fs::path path) : m_path(std::move(path)), m_buffer(file_size_or_zero() + 4096, 1) {}
    void run() {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return; // a missing file costs its failed open
        while (::read(fd, m_buffer.data(), m_buffer.size()) > 0) {
        }
        ::close(fd);
        bench::keep(m_buffer.data());
    }

private:
    std::size_t file_size_or_zero() const {
        std::error_code error;
        const auto size = fs::file_size(m_path, error);
        return error ? 0 : static_cast<std::size_t>(size);
    }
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
struct FileOperations {
    int reads = 0;
    int replaces = 0;
    std::set<std::string> files_read;
};

FileOperations record_file_operations(const BenchPrefix& prefix, const std::function<void()>& start) {
    // The closes too, though they are not counted: inotify folds an event into the one before it
    // when they are alike, and the opens of one file follow each other with a close between.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, prefix.windows_directory().c_str(),
                                         IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MOVED_TO) < 0)
        throw std::runtime_error("inotify is not available");
    start();
    FileOperations operations;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            if ((name == "RACEFEED.INI" || name == "Hideterm.INI") && !(event->mask & IN_ISDIR)) {
                if (event->mask & IN_OPEN) {
                    ++operations.reads;
                    operations.files_read.insert(name);
                }
                if (event->mask & IN_MOVED_TO)
                    ++operations.replaces;
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    return operations;
}

// ---------------------------------------------------------------------------------------------

struct Row {
    std::string name; // "startup_kept_save_no/aged/2KB"
    bench::Comparison times;
    std::string note; // the file operations, where counted
};

bench::Settings settings;
std::string filter;
std::vector<Row> rows;

bool wanted(const std::string& name) {
    return filter.empty() || name.find(filter) != std::string::npos;
}

void add_row(Row row) {
    std::fprintf(stderr, "%-40s %s / %s = %s %s\n", row.name.c_str(),
                 bench::format_figures(row.times.operation).c_str(),
                 bench::format_figures(row.times.floor).c_str(), bench::format_ratio(row.times).c_str(),
                 row.note.c_str());
    rows.push_back(std::move(row));
}

// Age::Recent: the file dated now before every call (untimed), as in the seconds after a write.
template <class Operation, class Floor>
bench::Comparison at_age(const BenchPrefix& prefix, Age age, Operation&& operation, Floor&& floor) {
    if (age == Age::Aged) {
        set_age(prefix.profile(), an_hour);
        return bench::in_turns(operation, floor, settings);
    }
    return bench::in_turns(operation, floor, settings, [&] { set_age(prefix.profile(), 0); });
}

const char* age_name(Age age) {
    return age == Age::Aged ? "aged" : "recent";
}

void bench_get(const Size& size, Age age) {
    const std::string name = std::string("get_last_key/") + age_name(age) + "/" + size.label;
    if (!wanted(name))
        return;
    BenchPrefix prefix;
    prefix.put_profile(profiles_of(size.bytes).kept_save_no, Age::Aged);
    const platform::ProfileStore store(prefix.windows_directory());
    if (store.get(profile_name, last_section, last_key) != "NO")
        throw std::runtime_error("the last key is not where it should be");
    ReadFloor floor(prefix.profile());
    add_row({name,
             at_age(
                 prefix, age, [&] { bench::keep(store.get(profile_name, last_section, last_key)); },
                 [&] { floor.run(); }),
             ""});
}

void bench_unchanged_write(const Size& size, Age age) {
    const std::string name = std::string("unchanged_write/") + age_name(age) + "/" + size.label;
    if (!wanted(name))
        return;
    BenchPrefix prefix;
    prefix.put_profile(profiles_of(size.bytes).kept_save_no, Age::Aged);
    platform::ProfileStore store(prefix.windows_directory());
    ReadFloor floor(prefix.profile());
    add_row({name,
             at_age(
                 prefix, age, [&] { bench::keep(store.write(profile_name, last_section, last_key, "NO")); },
                 [&] { floor.run(); }),
             ""});
}

// Its floor reads the file and replaces one of the same size.
void bench_changing_write(const Size& size) {
    const std::string name = std::string("changing_write/") + size.label;
    if (!wanted(name))
        return;
    BenchPrefix prefix;
    const std::string& kept = profiles_of(size.bytes).kept_save_no;
    prefix.put_profile(kept, Age::Aged);
    platform::ProfileStore store(prefix.windows_directory());
    ReadFloor read(prefix.profile());
    bool on = false;
    add_row({name,
             bench::in_turns(
                 [&] {
                     on = !on;
                     if (!store.write(profile_name, last_section, last_key, on ? "YES" : "NO"))
                         throw std::runtime_error("a write failed");
                 },
                 [&] {
                     read.run();
                     replace_floor(prefix.windows_directory(), kept);
                 },
                 settings),
             ""});
}

enum class Start { Fresh, KeptSaveNo, KeptSaveYes };

const char* start_name(Start start) {
    switch (start) {
    case Start::Fresh:
        return "startup_fresh";
    case Start::KeptSaveNo:
        return "startup_kept_save_no";
    case Start::KeptSaveYes:
        return "startup_kept_save_yes";
    }
    return "";
}

// Where a start-up's store comes from: a new one, as every start of the program makes its own
// (names converted afresh, the converter opened), made before each start, untimed; or the same
// store again, whose names were converted by the starts before.
enum class StoreUse { New, Again };

// Its floor: the file work a start-up cannot do without, done bare on the same files: each
// profile it looks at read once, and RACEFEED.INI replaced once where its bytes change. A fresh
// start finds an old file (or only the filler) and is given it again before each start, untimed.
void bench_startup(const Size& size, Start start, Age age, StoreUse use = StoreUse::New) {
    const std::string name = std::string(start_name(start)) + "/" +
                             (use == StoreUse::Again ? "same_store/" : "") +
                             (start == Start::Fresh ? "" : std::string(age_name(age)) + "/") + size.label;
    if (!wanted(name))
        return;
    BenchPrefix prefix;
    const Profiles& profiles = profiles_of(size.bytes);
    const std::string& before = start == Start::Fresh        ? profiles.fresh
                                : start == Start::KeptSaveNo ? profiles.kept_save_no
                                                             : profiles.kept_save_yes;
    prefix.put_profile(before, age);
    std::optional<BenchProgram> program(std::in_place, prefix);
    const FileOperations operations = record_file_operations(prefix, [&] { program->start(); });
    const std::string after = read_file(prefix.profile());
    if (start != Start::Fresh && after != before)
        throw std::runtime_error("a kept start-up changed the profile");
    std::vector<ReadFloor> reads;
    for (const std::string& file : operations.files_read)
        reads.emplace_back(prefix.windows_directory() / file);
    const bool replaces = operations.replaces > 0;
    auto floor = [&] {
        for (ReadFloor& read : reads)
            read.run();
        if (replaces)
            replace_floor(prefix.windows_directory(), after);
    };
    auto operation = [&] { program->start(); };
    auto new_program = [&] {
        if (use == StoreUse::New)
            program.emplace(prefix);
    };
    bench::Comparison times;
    if (start == Start::Fresh)
        times = bench::in_turns(operation, floor, settings, [&] {
            prefix.put_profile(before, Age::Aged);
            new_program();
        });
    else if (age == Age::Recent)
        times = bench::in_turns(operation, floor, settings, [&] {
            set_age(prefix.profile(), 0);
            new_program();
        });
    else if (use == StoreUse::New)
        times = bench::in_turns(operation, floor, settings, new_program);
    else
        times = bench::in_turns(operation, floor, settings);
    if (!program->toolkit.messages().empty())
        throw std::runtime_error("the start-up showed a message");
    char note[160];
    std::snprintf(note, sizeof note, "[%d opens, %d replaces; floor: %zu reads, %d replace]",
                  operations.reads, operations.replaces, reads.size(), replaces ? 1 : 0);
    add_row({name, times, note});
}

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
    BenchPrefix prefix;
    write_file(prefix.profile(), profiles_of(bytes).kept_save_no);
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

struct TableRow {
    const char* title;
    const char* operation; // the row's name without its size
    const char* target;
};

void print_table() {
    const TableRow table[] = {
        {"get of the last key, aged file (read)", "get_last_key/aged", "4x"},
        {"get of the last key, recent file (read)", "get_last_key/recent", ""},
        {"unchanged write, aged file (read)", "unchanged_write/aged", "3x"},
        {"unchanged write, recent file (read)", "unchanged_write/recent", ""},
        {"changing write (read, durable replace)", "changing_write", ""},
        {"start-up, kept, SAVE=NO, aged file (read)", "startup_kept_save_no/aged", "1.3x"},
        {"the same, a store that made it before (read)", "startup_kept_save_no/same_store/aged", ""},
        {"start-up, kept, SAVE=NO, recent file (read)", "startup_kept_save_no/recent", ""},
        {"start-up, kept, SAVE=YES, aged file (read)", "startup_kept_save_yes/aged", ""},
        {"start-up, kept, SAVE=YES, recent file (read)", "startup_kept_save_yes/recent", ""},
        {"start-up, fresh (reads, durable replace)", "startup_fresh", ""},
    };
    std::printf("\nMicroseconds per call, medians of %d rounds (fastest-slowest round): the operation / "
                "its floor = the ratio of the medians (lowest-highest ratio of a round).\n\n",
                settings.rounds);
    std::printf("| operation (floor) | target |");
    for (const Size& size : sizes)
        std::printf(" %s |", size.label);
    std::printf("\n|---|---|");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const TableRow& entry : table) {
        std::printf("| %s | %s |", entry.title, entry.target);
        for (const Size& size : sizes) {
            const std::string name = std::string(entry.operation) + "/" + size.label;
            const auto found =
                std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.name == name; });
            if (found == rows.end())
                std::printf(" - |");
            else
                std::printf(" %s / %s = %s |", bench::format_figures(found->times.operation).c_str(),
                            bench::format_figures(found->times.floor).c_str(),
                            bench::format_ratio(found->times).c_str());
        }
        std::printf("\n");
    }
    // The file operations each start-up made, of the program's own profile.
    for (const Row& row : rows)
        if (!row.note.empty() && row.name.ends_with("/2KB"))
            std::printf("%s: %s\n", row.name.c_str(), row.note.c_str());
    if (!wanted("peak_memory"))
        return;
    std::printf("| peak memory of a changing write above the program's own (file size) | 1.2x |");
    for (const Size& size : sizes) {
        const long kilobytes = write_peak_kilobytes(size.bytes);
        const double file_kilobytes = static_cast<double>(profiles_of(size.bytes).kept_save_no.size()) / 1024;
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
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--filter="))
            filter = argument.substr(9);
        else if (argument.starts_with("--rounds="))
            settings.rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (argument.starts_with("--block-ms="))
            settings.block = std::chrono::milliseconds(std::max(1, std::atoi(argv[i] + 11)));
        else {
            std::fprintf(stderr,
                         "usage: racefeed_bench_profile [--filter=TEXT] [--rounds=N] [--block-ms=N]\n");
            return 2;
        }
    }
    try {
        for (const Size& size : sizes) {
            for (const Age age : {Age::Aged, Age::Recent}) {
                bench_get(size, age);
                bench_unchanged_write(size, age);
            }
            bench_changing_write(size);
            for (const Age age : {Age::Aged, Age::Recent}) {
                bench_startup(size, Start::KeptSaveNo, age);
                bench_startup(size, Start::KeptSaveYes, age);
            }
            bench_startup(size, Start::KeptSaveNo, Age::Aged, StoreUse::Again);
            bench_startup(size, Start::Fresh, Age::Aged);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "racefeed_bench_profile: %s\n", error.what());
        return 1;
    }
    print_table();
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
