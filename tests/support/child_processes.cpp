#include "support/child_processes.h"

#include "support/files.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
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

#ifndef _WIN32
namespace {

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int status_of(int wait_status) {
    return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
}

} // namespace

Finished run_to_end(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::filesystem::path& scratch) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::filesystem::path out = scratch / "stdout.txt";
    const std::filesystem::path errors = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    std::vector<char*> argv_pointers = pointers_to(argv);
    std::vector<char*> envp_pointers = pointers_to(envp);
    pid_t child = 0;
    const int started =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv_pointers.data(), envp_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        throw std::runtime_error("cannot start " + program.string());

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    bool killed = false;
    int status = -1;
    while (true) {
        int wait_status = 0;
        const pid_t ended = ::waitpid(-1, &wait_status, WNOHANG);
        if (ended == child)
            status = status_of(wait_status);
        if (ended == -1 && errno == ECHILD)
            break;
        if (ended > 0 || (ended == -1 && errno == EINTR))
            continue;
        const auto now = std::chrono::steady_clock::now();
        if (!killed && status == -1 && now > deadline) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        // A program it started that never ends is left behind rather than waited for.
        if (now > deadline + 30s)
            break;
        std::this_thread::sleep_for(5ms);
    }
    return {status, read_file(out), read_file(errors)};
}
#endif

} // namespace test_support
