#include "platform/profile_file.h"
#include "support/scoped_environment.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Other processes writing the profile while the store reads and writes it: a second store (two
// copies of the program), and a writer that rewrites the file in place, truncating it first, as
// the Windows and Wine profile functions do and so as the terminal may.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempPrefix;

// A forked child that waits for `start` before running `body`, and exits with its result.
template <class Body> pid_t start_child(int start, const Body& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);
        char byte = 0;
        if (::read(start, &byte, 1) != 1)
            ::_exit(100);
        int code = 101;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    return child;
}

int exit_code(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string key_name(char writer, int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%04d", writer, index);
    return name;
}

// In memory when the machine has a folder there: lost updates are no matter of the disk, and
// ten thousand flushes to one would take a minute.
std::optional<std::string> memory_folder() {
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? std::optional<std::string>("/dev/shm") : std::nullopt;
}

// Each write reads and parses the file, which grows by a key each time; under the sanitizers
// every step takes many times as long, and a tenth of the writes keeps the run short.
#if defined(__SANITIZE_ADDRESS__)
constexpr int writes_each = 500;
#else
constexpr int writes_each = 5000;
#endif

TEST(ProfileConcurrency, TwoWritingProcessesLoseNoUpdate) {
    const auto in_memory = memory_folder();
    std::optional<test_support::ScopedEnvironment> temporary_folder;
    if (in_memory)
        temporary_folder.emplace("TMPDIR", in_memory);
    TempPrefix prefix;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (const char writer : {'A', 'B'}) {
        writers.push_back(start_child(start[0], [&] {
            platform::ProfileStore store(prefix.windows_directory());
            int failed = 0;
            for (int i = 0; i < writes_each; ++i)
                failed += !store.write("RACEFEED.INI", "KEYS", key_name(writer, i), std::to_string(i));
            return failed == 0 ? 0 : 1;
        }));
    }
    ASSERT_EQ(::write(start[1], "go", 2), 2);
    for (const pid_t writer : writers)
        EXPECT_EQ(exit_code(writer), 0) << "a write failed";
    ::close(start[0]);
    ::close(start[1]);

    const platform::ProfileStore store(prefix.windows_directory());
    int lost = 0;
    for (const char writer : {'A', 'B'})
        for (int i = 0; i < writes_each; ++i)
            lost += store.get("RACEFEED.INI", "KEYS", key_name(writer, i)) != std::to_string(i);
    EXPECT_EQ(lost, 0) << "of " << 2 * writes_each << " writes";
    RecordProperty("lost_updates", lost);
    // New keys go after the last key, so the file holds them in the order they were written:
    // how often the writers took turns.
    std::istringstream lines(prefix.read_windows_file("RACEFEED.INI"));
    int turns = 0;
    char last_writer = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || (line[0] != 'A' && line[0] != 'B'))
            continue;
        turns += last_writer != 0 && line[0] != last_writer;
        last_writer = line[0];
    }
    RecordProperty("turns", turns);
}

constexpr int kept_keys = 200;

std::string value_of(int key) {
    return "value " + std::to_string(key * 7919);
}

std::string kept_profile() {
    std::string text = "; rewritten in place\r\n[KEYS]\r\n";
    for (int key = 0; key < kept_keys; ++key)
        text += key_name('k', key) + "=" + value_of(key) + "\r\n";
    return text + "[THEIRS]\r\nround=0\r\n";
}

// The other writer, until `stop` is readable: reads the whole file, changes its own value and
// writes the file back in place (truncate, then write), every five milliseconds.
int rewrite_in_place(const fs::path& file, int stop) {
    for (int round = 1;; ++round) {
        char byte;
        if (::read(stop, &byte, 1) == 1)
            return 0;
        std::string text = test_support::read_file(file);
        const std::size_t at = text.find("round=");
        if (at == std::string::npos)
            return 1; // a store write lost this writer's key
        text.replace(at, text.find("\r\n", at) - at, "round=" + std::to_string(round));
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return 2;
        ::close(fd);
        std::this_thread::sleep_for(5ms);
    }
}

TEST(ProfileConcurrency, InPlaceRewriterNeitherTearsAReadNorLosesAKey) {
    TempPrefix prefix;
    const fs::path file = prefix.windows_directory() / "RACEFEED.INI";
    test_support::write_file(file, kept_profile());
    int start[2], stop[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe2(stop, O_NONBLOCK), 0);
    const pid_t rewriter = start_child(start[0], [&] { return rewrite_in_place(file, stop[0]); });
    ASSERT_EQ(::write(start[1], "g", 1), 1);

    platform::ProfileStore store(prefix.windows_directory());
    std::mt19937 random(12);
    int torn_reads = 0;
    int failed_writes = 0;
    for (int i = 0; i < 3000; ++i) {
        const int key = static_cast<int>(random() % kept_keys);
        torn_reads += store.get("RACEFEED.INI", "KEYS", key_name('k', key)) != value_of(key);
        if (i % 10 == 0)
            failed_writes += !store.write("RACEFEED.INI", "OURS", "write", std::to_string(i));
    }
    ASSERT_EQ(::write(stop[1], "s", 1), 1);
    EXPECT_EQ(exit_code(rewriter), 0) << "1: the rewriter's own key was lost";
    EXPECT_TRUE(store.write("RACEFEED.INI", "OURS", "write", "last"));

    int lost = 0;
    for (int key = 0; key < kept_keys; ++key)
        lost += store.get("RACEFEED.INI", "KEYS", key_name('k', key)) != value_of(key);
    EXPECT_EQ(lost, 0) << "keys lost of " << kept_keys;
    EXPECT_EQ(torn_reads, 0) << "reads that saw a torn file, of 3000";
    EXPECT_EQ(failed_writes, 0);
    EXPECT_EQ(store.get("RACEFEED.INI", "OURS", "write"), "last");
    EXPECT_NE(store.get("RACEFEED.INI", "THEIRS", "round"), "");
    RecordProperty("keys_lost", lost);
    RecordProperty("torn_reads", torn_reads);
    for (int fd : {start[0], start[1], stop[0], stop[1]})
        ::close(fd);
}

} // namespace
