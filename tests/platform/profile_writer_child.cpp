#include "crash_profile.h"
#include "platform/profile_file.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unistd.h>

// The writer that the crash test kills: it writes round after round of values through the
// profile store into the crash profile (see crash_profile.h) in the Windows directory given as
// its argument, until it is killed or a time limit passes; with "transaction" after it, each
// round as one transaction. It prints one byte once it is ready.
int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::string_view(argv[2]) == "transaction"))
        return 2;
    const bool in_transactions = argc == 3;
    platform::ProfileStore store(argv[1]);

    // Go on from the last round that every key holds; keys already past it are rewritten unchanged.
    int round = -1;
    for (const auto& entry : crash_profile::entries) {
        const auto held =
            crash_profile::round_of(store.get(crash_profile::file_name, entry.section, entry.key));
        if (!held)
            return 3;
        round = round < 0 ? *held : std::min(round, *held);
    }

    if (::write(STDOUT_FILENO, "r", 1) != 1)
        return 4;
    // A writer left behind by a failed test does not run for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        ++round;
        if (in_transactions) {
            platform::ProfileTransaction transaction(store, crash_profile::file_name);
            const bool written = transaction.run([&] {
                for (const auto& entry : crash_profile::entries)
                    transaction.write(entry.section, entry.key, crash_profile::value_for(round));
            });
            if (!written)
                return 5;
            continue;
        }
        for (const auto& entry : crash_profile::entries)
            if (!store.write(crash_profile::file_name, entry.section, entry.key,
                             crash_profile::value_for(round)))
                return 5;
    }
    return 0;
}
