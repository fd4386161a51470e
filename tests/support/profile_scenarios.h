#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Other processes at one profile while the store reads and writes it: a second store, a writer
// that rewrites the file in place and pauses halfway, kernel32's own writer, a reader looking
// for the file, a writer killed mid-write. The test suite runs each small; racefeed_profile_stress
// runs them at full size for the figures. The processes are copies of a program whose main hands
// its arguments to run_child (the test's child, or the stress tool itself); the same on both hosts.
namespace profile_scenarios {

namespace fs = std::filesystem;

inline constexpr const char* file_name = "RACEFEED.INI";

// The program the children run, and the arguments before the child's own (as "child").
struct ChildProgram {
    fs::path program;
    std::vector<std::string> leading_arguments;
};

// The file of the program that runs this process.
fs::path running_program();

// Runs the child that `arguments` names (see profile_scenarios.cpp); its exit code.
int run_child(const std::vector<std::string>& arguments);

// The files in `folder` other than the profile: temporary files a writer left.
std::vector<std::string> files_besides_the_profile(const fs::path& folder);

struct WriterCounts {
    int writes = 0;
    int failed = 0;        // the store said false
    int lost = 0;          // the store said true, and the value is not in the file at the end
    int lost_to_other = 0; // of those, the ones written while the other process was writing
};

struct TwoWriters {
    WriterCounts first, second;
    std::size_t temporaries_left = 0;
};

// Two store processes, `writes_each` writes each to keys of their own in one file.
TwoWriters two_store_writers(const ChildProgram& child, const fs::path& folder, int writes_each);

// A store process beside kernel32's WritePrivateProfileStringA in another (Windows only): the
// store's losses of writes made while a kernel32 call was going on can be kernel32's
// read-modify-write without a lock (lost_to_other); the rest are the store's own.
struct BesideKernel32 {
    WriterCounts store, kernel32;
    std::size_t temporaries_left = 0;
};
// Kernel32's writes come `burst` at a time, `pause_ms` apart, as the terminal's do: the store's
// writes between them overlap none of its calls, and kernel32 can take none of them away.
struct Kernel32Pace {
    int burst = 10;
    int pause_ms = 150;
};
BesideKernel32 store_beside_kernel32(const ChildProgram& child, const fs::path& folder, int store_writes,
                                     int kernel32_writes, const Kernel32Pace& pace = {});

// Another program holds the file open for reading, sharing reading and writing but not
// deleting (as the terminal reading it through kernel32 may): a store write (Windows only).
struct HeldOpen {
    bool write_said_true = false;
    bool value_in_file = false;
    std::size_t temporaries_left = 0;
};
HeldOpen write_while_held_open(const fs::path& folder);

// A writer that rewrites the file in place, round after round: truncates it, writes its first
// third, pauses, writes the rest. Beside it a store process writes `store_writes` keys of its
// own, `store_pause_ms` apart, and reads one of the file's kept keys after each write.
struct BesideRewriter {
    int kept_keys = 0;
    int kept_keys_lost = 0; // the rewriter never changes them: only a write built on a half file loses them
    int torn_reads = 0;     // store reads of a kept key that came back wrong
    WriterCounts store;
    int rewriter_rounds = 0;
    int rewriter_lost = 0; // rounds whose own value a store write had taken away
    // The longest the rewriter left the file truncated or half written, as it measured it: a
    // store read can tell such a file only while that stays within quiet_period.
    double longest_rewrite_gap_ms = 0;
};
// How far, at most, the times a file is given by a plain write stray from the clock the store
// compares them with, in `samples` writes to a scratch file in `folder`: milliseconds the file's
// time lies before the clock read just before the write, or after the clock read just after it.
// The store tells a writer paused in the middle of an in-place rewrite by these times, which
// therefore must agree with its clock to well within quiet_period.
double file_clock_disagreement_ms(const fs::path& folder, int samples);

struct RewriterPace {
    int rounds = 10;
    int pause_ms = 30; // between the first third and the rest
    int gap_ms = 170;  // between rounds
    int store_writes = 50;
    int store_pause_ms = 40;
};
BesideRewriter store_beside_rewriter(const ChildProgram& child, const fs::path& folder,
                                     const RewriterPace& pace);

// A store process writes `writes` keys while this one looks for the file at least `looks` times.
struct Looks {
    long looks = 0;
    long absent = 0;
    WriterCounts writer;
};
Looks looks_while_writing(const ChildProgram& child, const fs::path& folder, int writes, long looks);

// A writer rewriting the crash profile round after round, killed `kills` times at random moments;
// after each kill the file is read, then a store is made as the program's next start makes one.
struct Kills {
    int kills = 0;
    int file_missing = 0;        // after a kill
    int torn = 0;                // keys of rounds never written together, or bytes not the round's
    int finished_write_lost = 0; // a round the last kill had left complete is gone
    int kills_after_a_write = 0; // kills that found a newer round: the others tested nothing
    int temporaries_left_by_kills = 0;
    int temporaries_not_named_after_the_writer = 0;
    int temporaries_after_next_start = 0;
    int not_ready = 0; // the writer could not be started or read its profile
};
// How the writer writes a round of the crash profile's keys: each key by a write of its own, or
// the whole round as one transaction of the store, which reaches the file in every key or none;
// or, on the program's profile, the course editor's OK that changes the eleven codes of 出馬表
// (the child then is one with the program's windows, which runs the mode "editor" itself).
enum class RoundWrites { KeyByKey, InTransactions, CourseEditorOk };

// The course editor's rounds: round n is the code each course of 出馬表 gets when its date range
// reads the n-th date the editor takes (n below 118,800), and the profile the program's whole
// profile as a start that kept its state leaves it, 出馬表's codes those of round n. The child's
// editor writes them, the kills read them back.
std::string editor_code(int round);
std::optional<int> editor_round(std::string_view code);
std::string editor_profile_bytes(int round);
// The editor's fields for round n: year, month, day and number of days.
std::array<std::string, 4> editor_fields(int round);
Kills kill_writers(const ChildProgram& child, const fs::path& folder, int kills, unsigned seed,
                   RoundWrites writes = RoundWrites::KeyByKey);

// A file of `bytes` bytes (sparse where the file system can) in the profile's place: a get and a
// write, each timed; both must refuse it and leave it as it was.
struct LargeFile {
    bool get_empty = false;
    bool write_refused = false;
    bool untouched = false;
    double get_ms = 0;
    double write_ms = 0;
};
LargeFile large_file(const fs::path& folder, std::uint64_t bytes);

} // namespace profile_scenarios
