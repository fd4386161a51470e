// racefeed_profile_stress: the profile store beside other processes at full size, for the figures
// the test suite checks at a smaller one (tests/support/profile_scenarios.h): two store writers, the store
// beside kernel32's writer (Windows), a reader looking for the file, a file held open (Windows),
// a 100 MB file, writers killed mid-write, and an in-place rewriter that pauses halfway.
//   racefeed_profile_stress [two|kernel32|looks|held|large|kills|rewriter]...   (all without one)
// It starts copies of itself as the other processes ("child ..."). Run it by tools/stress/profile_stress.sh.

#include "support/profile_scenarios.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

namespace scenarios = profile_scenarios;
namespace fs = std::filesystem;

void print_counts(const char* who, const scenarios::WriterCounts& counts) {
    std::printf("  %-9s %6d writes, %5d said false, %5d lost (%d of them while the other wrote)\n", who,
                counts.writes, counts.failed, counts.lost, counts.lost_to_other);
}

void two(const scenarios::ChildProgram& child) {
    test_support::TempFolder folder("racefeed-stress-");
    const auto result = scenarios::two_store_writers(child, folder.path(), 5000);
    std::printf("two store processes, 5,000 writes each to keys of their own: %d lost of 10,000\n",
                result.first.lost + result.second.lost);
    print_counts("first", result.first);
    print_counts("second", result.second);
    std::printf("  %zu temporary files left\n", result.temporaries_left);
}

#ifdef _WIN32
void kernel32(const scenarios::ChildProgram& child) {
    test_support::TempFolder folder("racefeed-stress-");
    const auto result = scenarios::store_beside_kernel32(child, folder.path(), 10000, 5000);
    std::printf("store beside kernel32's WritePrivateProfileStringA (10 at a time, 150 ms apart):"
                " store's own losses %d of 10,000\n",
                result.store.lost - result.store.lost_to_other);
    print_counts("store", result.store);
    print_counts("kernel32", result.kernel32);
    std::printf("  the store's losses of writes made while a kernel32 call was going on can be kernel32's\n"
                "  unlocked read-modify-write; %zu temporary files left\n",
                result.temporaries_left);
}

void held(const scenarios::ChildProgram&) {
    test_support::TempFolder folder("racefeed-stress-");
    const auto result = scenarios::write_while_held_open(folder.path());
    std::printf("file held open with read+write sharing: write said %s, value %s, %zu temporary files left\n",
                result.write_said_true ? "true" : "false",
                result.value_in_file ? "written" : "not in the file", result.temporaries_left);
}
#endif

void looks(const scenarios::ChildProgram& child) {
    test_support::TempFolder folder("racefeed-stress-");
    const auto result = scenarios::looks_while_writing(child, folder.path(), 3000, 100000);
    std::printf(
        "a reader looking for the file while a store writes 3,000 times: absent in %ld of %ld looks\n",
        result.absent, result.looks);
    print_counts("writer", result.writer);
}

void large(const scenarios::ChildProgram&) {
    test_support::TempFolder folder("racefeed-stress-");
    const auto result = scenarios::large_file(folder.path(), 100ull << 20);
    std::printf("a 100 MB file: get %s in %.1f ms, write %s in %.1f ms, file %s\n",
                result.get_empty ? "read empty" : "READ IT", result.get_ms,
                result.write_refused ? "refused" : "WROTE IT", result.write_ms,
                result.untouched ? "untouched" : "CHANGED");
}

void kills(const scenarios::ChildProgram& child) {
    for (int run = 1; run <= 3; ++run) {
        test_support::TempFolder folder("racefeed-stress-");
        const unsigned seed = std::random_device{}();
        const auto result = scenarios::kill_writers(child, folder.path(), 100, seed);
        std::printf("100 kills, run %d (seed %u): file missing after %d, torn %d, finished writes lost %d,\n"
                    "  %d kills after a write, %d temporary files left by the kills (%d not named after\n"
                    "  the writer), %d after the next start (%d writers not ready)\n",
                    run, seed, result.file_missing, result.torn, result.finished_write_lost,
                    result.kills_after_a_write, result.temporaries_left_by_kills,
                    result.temporaries_not_named_after_the_writer, result.temporaries_after_next_start,
                    result.not_ready);
    }
}

void rewriter(const scenarios::ChildProgram& child) {
    test_support::TempFolder folder("racefeed-stress-");
    const scenarios::RewriterPace pace{
        .rounds = 20, .pause_ms = 30, .gap_ms = 170, .store_writes = 100, .store_pause_ms = 40};
    const auto result = scenarios::store_beside_rewriter(child, folder.path(), pace);
    std::printf("an in-place rewriter pausing %d ms between its first third and the rest, %d rounds:\n"
                "  %d of %d kept keys lost, %d torn reads, rewriter's value taken away in %d rounds;\n"
                "  the file stood half written for %.1f ms at the longest\n",
                pace.pause_ms, result.rewriter_rounds, result.kept_keys_lost, result.kept_keys,
                result.torn_reads, result.rewriter_lost, result.longest_rewrite_gap_ms);
    print_counts("store", result.store);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "child")
        return scenarios::run_child({arguments.begin() + 1, arguments.end()});
    const scenarios::ChildProgram child{scenarios::running_program(), {"child"}};
    struct Figure {
        const char* name;
        void (*run)(const scenarios::ChildProgram&);
    };
    const Figure figures[] = {
        {"two", two},
#ifdef _WIN32
        {"kernel32", kernel32}, {"held", held},
#endif
        {"looks", looks},       {"large", large}, {"kills", kills}, {"rewriter", rewriter},
    };
    for (const Figure& figure : figures) {
        bool asked = arguments.empty();
        for (const std::string& argument : arguments)
            asked = asked || argument == figure.name;
        if (asked) {
            figure.run(child);
            std::fflush(stdout);
        }
    }
    return 0;
}
