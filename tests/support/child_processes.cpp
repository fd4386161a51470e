#include "support/child_processes.h"

#include "support/temp_prefix.h"

#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>

#include <sys/wait.h>

namespace test_support {

using namespace std::chrono_literals;

bool no_child_left() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (true) {
        siginfo_t info{};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::istringstream text(std::filesystem::exists(path) ? read_file(path) : "");
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

} // namespace test_support
