#include "support/profile_scenarios.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include "support/scoped_environment.h"
#endif

// Other processes at the profile while the store reads and writes it, the same on both hosts: a
// second store, an in-place rewriter that pauses halfway, a reader looking for the file, writers
// killed mid-write, and a file far too large. Each scenario is the one racefeed_profile_stress
// runs at full size (support/profile_scenarios.h), here small enough for the suite.
namespace {

namespace scenarios = profile_scenarios;
namespace fs = std::filesystem;

scenarios::ChildProgram writer_child() {
#ifdef _WIN32
    return {scenarios::running_program().parent_path() / L"profile_writer_child.exe", {}};
#else
    return {PROFILE_WRITER_CHILD, {}};
#endif
}

#ifdef _WIN32
// Every call costs Wine a few round trips to its server, and a write a flush.
constexpr int writes_each = 400;
constexpr int kills = 30;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int writes_each = 500;
constexpr int kills = 100;
#else
constexpr int writes_each = 5000;
constexpr int kills = 250;
#endif

void expect_no_loss(const scenarios::WriterCounts& counts, const char* who) {
    SCOPED_TRACE(who);
    EXPECT_EQ(counts.failed, 0) << "writes that said false, of " << counts.writes;
    EXPECT_EQ(counts.lost, 0) << "writes that said true and are not in the file, of " << counts.writes;
}

TEST(ProfileProcesses, TwoWritingProcessesLoseNoUpdate) {
#ifndef _WIN32
    // In memory where the machine has a folder there: lost updates are no matter of the disk,
    // and ten thousand flushes to one would take a minute.
    std::optional<test_support::ScopedEnvironment> in_memory;
    if (std::error_code error; fs::is_directory("/dev/shm", error))
        in_memory.emplace("TMPDIR", "/dev/shm");
#endif
    test_support::TempFolder folder;
    const auto result = scenarios::two_store_writers(writer_child(), folder.path(), writes_each);
    expect_no_loss(result.first, "first writer");
    expect_no_loss(result.second, "second writer");
    EXPECT_EQ(result.temporaries_left, 0u);
    RecordProperty("lost_updates", result.first.lost + result.second.lost);
}

// The rewriter truncates the file, writes a third of it and pauses for 30 ms: a write built on
// what it has written so far would lose the rest, a read would see it torn. The rewriter takes no
// lock: a store write renamed between its read and its truncation is lost, and a round it writes
// while a store write is on its way to the rename is replaced, as beside any writer of that kind
// (kernel32's among them). Those are counted, not held to zero; the store's own part is that it
// never reads or builds on the half-written file.
TEST(ProfileProcesses, AnInPlaceRewriterThatPausesNeitherTearsAReadNorLosesAKey) {
    test_support::TempFolder folder;
    // What the store's guarantee rests on: the file system's times agree with the clock the store
    // compares them with (quiet_period is 100 ms). Measured before and after, as said when not.
    const double disagreement_ms = scenarios::file_clock_disagreement_ms(folder.path(), 20);
    RecordProperty("file_clock_disagreement_ms", std::to_string(disagreement_ms));
    if (disagreement_ms > 50)
        GTEST_SKIP() << "this machine's file times stray " << disagreement_ms
                     << " ms from its clock: no read can tell a paused rewriter by them";
    // A pause meant to be 30 ms that a busy machine stretches past the quiet period leaves a half
    // file that no read can tell from a whole one by its times: such a run is made again, twice.
    const auto overran = [&](const scenarios::BesideRewriter& run) {
        return run.longest_rewrite_gap_ms + disagreement_ms >= 90;
    };
    auto result = scenarios::store_beside_rewriter(writer_child(), folder.path(), {});
    for (int again = 0; again < 2 && overran(result); ++again)
        result = scenarios::store_beside_rewriter(writer_child(), folder.path(), {});
    RecordProperty("longest_rewrite_gap_ms", std::to_string(result.longest_rewrite_gap_ms));
    if (overran(result))
        GTEST_SKIP() << "the rewriter left the file half written for " << result.longest_rewrite_gap_ms
                     << " ms at once, three runs in a row: the machine was too busy for this test";
    EXPECT_EQ(result.kept_keys_lost, 0) << "of " << result.kept_keys;
    EXPECT_EQ(result.torn_reads, 0) << "of " << result.store.writes;
    EXPECT_EQ(result.store.failed, 0) << "writes that said false, of " << result.store.writes;
    EXPECT_GT(result.rewriter_rounds, 0);
    RecordProperty("kept_keys_lost", result.kept_keys_lost);
    RecordProperty("store_writes_lost", result.store.lost);
    RecordProperty("rewriter_rounds_lost", result.rewriter_lost);
    if (HasFailure())
        ADD_FAILURE() << "file times against the clock: " << disagreement_ms << " ms at most before, "
                      << scenarios::file_clock_disagreement_ms(folder.path(), 20)
                      << " ms after; the rewriter's longest gap " << result.longest_rewrite_gap_ms << " ms";
}

// Another process, the terminal say, looking for the profile while the store replaces it.
TEST(ProfileProcesses, TheFileIsNeverAbsentWhileItIsReplaced) {
    test_support::TempFolder folder;
    const auto result = scenarios::looks_while_writing(writer_child(), folder.path(), 300, 20000);
    EXPECT_EQ(result.absent, 0) << "of " << result.looks << " looks";
    expect_no_loss(result.writer, "writer");
    RecordProperty("looks", static_cast<int>(result.looks));
}

TEST(ProfileProcesses, AKilledWriterLeavesEveryKeyOldOrNewAndTheNextStartRemovesItsFile) {
    test_support::TempFolder folder;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto result = scenarios::kill_writers(writer_child(), folder.path(), kills, seed);
    EXPECT_EQ(result.not_ready, 0);
    EXPECT_EQ(result.file_missing, 0) << "of " << result.kills << " kills";
    EXPECT_EQ(result.torn, 0);
    EXPECT_EQ(result.temporaries_not_named_after_the_writer, 0);
    EXPECT_EQ(result.finished_write_lost, 0);
    EXPECT_EQ(result.temporaries_after_next_start, 0);
    // Kills that all came before the first write would have tested nothing.
    EXPECT_GE(result.kills_after_a_write, kills / 10);
    RecordProperty("kills_after_a_write", result.kills_after_a_write);
    RecordProperty("temporary_files_left_by_kills", result.temporaries_left_by_kills);
}

// A round written as one action reaches the file whole or not at all: a transaction of the
// store, and the course editor's OK that changes eleven codes (the file then holds the codes of
// one OK, never some of one and some of another).
TEST(ProfileProcesses, AKilledActionLeavesAllItsWritesOrNone) {
    for (const auto writes :
         {scenarios::RoundWrites::InTransactions, scenarios::RoundWrites::CourseEditorOk}) {
        const bool editor = writes == scenarios::RoundWrites::CourseEditorOk;
        SCOPED_TRACE(editor ? "the course editor's OK" : "a transaction");
        test_support::TempFolder folder;
        // The program's Windows directory, in a prefix on Linux.
        const fs::path windows_directory = folder.path() / "drive_c" / "windows";
        fs::create_directories(windows_directory);
        const unsigned seed = std::random_device{}();
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto result =
            scenarios::kill_writers(writer_child(), windows_directory, kills / 2, seed, writes);
        EXPECT_EQ(result.not_ready, 0);
        EXPECT_EQ(result.file_missing, 0) << "of " << result.kills << " kills";
        EXPECT_EQ(result.torn, 0) << "kills after which the keys held more than one round";
        EXPECT_EQ(result.finished_write_lost, 0);
        EXPECT_EQ(result.temporaries_after_next_start, 0);
        EXPECT_GE(result.kills_after_a_write, kills / 20);
        RecordProperty(editor ? "editor_kills_after_a_write" : "kills_after_a_write",
                       result.kills_after_a_write);
    }
}

// Sparse where the file system allows: no disk space, but a whole read would take 65 MB.
TEST(ProfileProcesses, AFileBeyond64MBIsNeitherReadNorReplaced) {
    test_support::TempFolder folder;
    const auto result = scenarios::large_file(folder.path(), 65ull << 20);
    EXPECT_TRUE(result.get_empty);
    EXPECT_TRUE(result.write_refused);
    EXPECT_TRUE(result.untouched);
}

#ifdef _WIN32
// Kernel32's writer reads, edits and rewrites the file in place without a lock, so it can write
// over a store write made while it was busy: only the store's losses outside its calls count.
// It writes ten values at a time, as the terminal writes a few.
TEST(ProfileProcesses, BesideKernel32sWriterTheStoreLosesNothingOfItsOwnDoing) {
    test_support::TempFolder folder;
    const auto result =
        scenarios::store_beside_kernel32(writer_child(), folder.path(), writes_each, writes_each);
    EXPECT_EQ(result.store.lost - result.store.lost_to_other, 0) << "of " << result.store.writes;
    EXPECT_EQ(result.temporaries_left, 0u);
    RecordProperty("store_failed", result.store.failed);
    RecordProperty("store_lost_to_kernel32", result.store.lost_to_other);
    RecordProperty("kernel32_lost", result.kernel32.lost);
}
#endif

} // namespace
