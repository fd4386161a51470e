#include "crash_profile.h"
#include "platform/profile_file.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The writer child runs with its output on a pipe; `ready` blocks until it has printed its byte.
class WriterProcess {
public:
    enum class Rounds { WriteByWrite, InTransactions };

    explicit WriterProcess(const fs::path& windows_directory, Rounds rounds = Rounds::WriteByWrite) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string program = PROFILE_WRITER_CHILD;
        const std::string folder = windows_directory.string();
        char transaction[] = "transaction";
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()),
                        rounds == Rounds::InTransactions ? transaction : nullptr, nullptr};
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_output = fds[0];
    }
    ~WriterProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool ready() const {
        char byte = 0;
        return m_pid > 0 && ::read(m_output, &byte, 1) == 1 && byte == 'r';
    }

    pid_t pid() const { return m_pid; }

    // The wait status after SIGKILL.
    int kill() {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

std::vector<std::string> files_besides_the_profile(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(folder))
        if (file.path().filename() != crash_profile::file_name)
            names.push_back(file.path().filename().string());
    return names;
}

// The round each key's value was written in; std::nullopt when one holds no value of any round.
std::optional<crash_profile::Rounds> rounds_held(const platform::ProfileStore& store) {
    crash_profile::Rounds rounds{};
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const auto& entry = crash_profile::entries[i];
        const auto round =
            crash_profile::round_of(store.get(crash_profile::file_name, entry.section, entry.key));
        if (!round)
            return std::nullopt;
        rounds[i] = *round;
    }
    return rounds;
}

// Until the crash profile's bytes change (a writer's write has reached it), for 10 s at most.
void wait_for_a_write(const test_support::TempPrefix& prefix) {
    const std::string before = prefix.read_windows_file(crash_profile::file_name);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (prefix.read_windows_file(crash_profile::file_name) == before &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Whether the keys hold one round's values up to some entry and the round before after it, as
// writes in entry order leave them; the lowest round.
std::optional<int> completed_round(const crash_profile::Rounds& rounds) {
    const int newest = rounds.front();
    bool behind = false;
    for (int round : rounds) {
        if (round == newest - 1)
            behind = true;
        else if (round != newest || behind)
            return std::nullopt;
    }
    return behind ? newest - 1 : newest;
}

TEST(ProfileCrash, KilledWriterLeavesEveryKeyOldOrNew) {
    test_support::TempPrefix prefix;
    prefix.write_windows_file(crash_profile::file_name, crash_profile::file_bytes({0, 0, 0, 0}));
    const platform::ProfileStore store(prefix.windows_directory());

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A round of writes takes a few milliseconds; the kills land anywhere in the first rounds.
    std::uniform_int_distribution<int> delay_us(0, 4000);

    constexpr int kills = 250;
    int previous = 0;
    crash_profile::Rounds previous_rounds{};
    int kills_after_a_write = 0;
    int temporaries_left = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        WriterProcess writer(prefix.windows_directory());
        ASSERT_TRUE(writer.ready());
        const pid_t writer_pid = writer.pid();
        // Every other kill waits for a write to reach the file first, however slow the disk is
        // today: on a busy machine the first write can take longer than the kills' window.
        if (kill % 2 == 1)
            wait_for_a_write(prefix);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        const int status = writer.kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";

        const auto held = rounds_held(store);
        ASSERT_TRUE(held.has_value()) << "a key holds no value of any round";
        const crash_profile::Rounds& rounds = *held;
        const auto completed = completed_round(rounds);
        ASSERT_TRUE(completed.has_value()) << "keys hold values of rounds that were never written together";
        ASSERT_GE(*completed, previous) << "a finished write was lost";
        previous = *completed;
        if (rounds != previous_rounds)
            ++kills_after_a_write;
        previous_rounds = rounds;
        ASSERT_EQ(prefix.read_windows_file(crash_profile::file_name), crash_profile::file_bytes(rounds));

        // A writer killed between creating its temporary file and renaming it leaves that file
        // behind, named after it; the next start of the program removes it.
        const std::string own_prefix = ".RACEFEED.INI." + std::to_string(writer_pid) + ".";
        for (const std::string& name : files_besides_the_profile(prefix.windows_directory())) {
            ASSERT_TRUE(name.starts_with(own_prefix) && name.size() == own_prefix.size() + 6) << name;
            ++temporaries_left;
        }
        const platform::ProfileStore next_start(prefix.windows_directory());
        ASSERT_EQ(files_besides_the_profile(prefix.windows_directory()), std::vector<std::string>{});
    }
    // Kills that all came before the first write would have tested nothing.
    EXPECT_GE(kills_after_a_write, kills / 10);
    RecordProperty("kills_after_a_write", kills_after_a_write);
    RecordProperty("temporary_files_left_by_kills", temporaries_left);
}

// A round written as one transaction reaches the file whole or not at all: after any kill every
// key holds the same round, and no finished round is lost.
TEST(ProfileCrash, KilledTransactionLeavesAllItsWritesOrNone) {
    test_support::TempPrefix prefix;
    prefix.write_windows_file(crash_profile::file_name, crash_profile::file_bytes({0, 0, 0, 0}));
    const platform::ProfileStore store(prefix.windows_directory());

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 4000);

    constexpr int kills = 100;
    int previous = 0;
    int kills_after_a_write = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        WriterProcess writer(prefix.windows_directory(), WriterProcess::Rounds::InTransactions);
        ASSERT_TRUE(writer.ready());
        // Every other kill waits for a write to reach the file first, however slow the disk is
        // today, then lands anywhere in the rounds after it.
        if (kill % 2 == 1)
            wait_for_a_write(prefix);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        const int status = writer.kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";

        const auto held = rounds_held(store);
        ASSERT_TRUE(held.has_value()) << "a key holds no value of any round";
        const crash_profile::Rounds& rounds = *held;
        ASSERT_TRUE(std::all_of(rounds.begin(), rounds.end(), [&](int round) { return round == rounds[0]; }))
            << "keys hold values of rounds that were never written together";
        ASSERT_GE(rounds[0], previous) << "a finished transaction was lost";
        kills_after_a_write += rounds[0] != previous;
        previous = rounds[0];
        ASSERT_EQ(prefix.read_windows_file(crash_profile::file_name), crash_profile::file_bytes(rounds));
        const platform::ProfileStore next_start(prefix.windows_directory());
        ASSERT_EQ(files_besides_the_profile(prefix.windows_directory()), std::vector<std::string>{});
    }
    // Half the kills came after a round had reached the file.
    EXPECT_GE(kills_after_a_write, kills / 2);
    RecordProperty("kills_after_a_write", kills_after_a_write);
}

} // namespace
