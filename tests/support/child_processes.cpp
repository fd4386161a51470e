#include "support/child_processes.h"

#include "support/files.h"

#include <chrono>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/wait.h>
#endif

namespace test_support {

using namespace std::chrono_literals;

namespace {

#ifdef _WIN32
// Every program a test starts joins this process's job, so the job's count of running processes
// shows when all of them have ended. Made as the test program starts, before any test runs.
HANDLE watching_job() {
    static const HANDLE job = [] {
        const HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        ::AssignProcessToJobObject(made, ::GetCurrentProcess());
        return made;
    }();
    return job;
}
const HANDLE job_at_start = watching_job();

bool children_running() {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION information{};
    if (!::QueryInformationJobObject(job_at_start, JobObjectBasicAccountingInformation, &information,
                                     sizeof information, nullptr))
        return true;
    return information.ActiveProcesses > 1;
}
#else
bool children_running() {
    siginfo_t info{};
    return !(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD);
}
#endif

} // namespace

bool no_child_left() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (children_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::istringstream text(std::filesystem::exists(path) ? read_file(path) : "");
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

} // namespace test_support
