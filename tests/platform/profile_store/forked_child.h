#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace forked_child {

// What a child may use: a hang or an exhausted memory then ends the child, not the test run.
struct Limits {
    unsigned seconds = 20;
    // Address space beyond what the child holds when it starts; 0 for no limit.
    unsigned long long memory_bytes = 0;
};

inline unsigned long long address_space_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:"))
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

// Runs `body` in a forked child and returns its exit code: -1 when it did not exit by itself
// (killed at the time limit), 101 when it threw (memory ran out).
template <class Body> int run(const Body& body, Limits limits = {}) {
    const pid_t child = ::fork();
    if (child < 0)
        return -2;
    if (child == 0) {
        ::alarm(limits.seconds);
        if (limits.memory_bytes) {
            const rlim_t bytes = address_space_bytes() + limits.memory_bytes;
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        int code = 101; // an exception, e.g. memory ran out: the child must not go on as the test
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace forked_child
