#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// True once this process has no child left: every program a test started has then finished and
// written what it records. On Linux a zombie counts too; it only looks (WNOWAIT), so it never
// reaps a child itself: an exited child nobody reaps keeps it false. On Windows every program
// the tests start joins a job this process makes as it starts. The bound of ten seconds only
// keeps a broken start from hanging the test.
bool no_child_left();

// The lines of a file a stand-in program wrote; none when it wrote nothing.
std::vector<std::string> lines_of(const std::filesystem::path& path);

#ifndef _WIN32
struct Finished {
    int status;         // the exit status, 128 + the signal's number when killed
    std::string out;    // what it wrote to standard output
    std::string errors; // and to standard error
};

// Runs `program` with `arguments` and exactly `environment` ("NAME=value" entries), standard input
// empty, its output caught in files in `scratch`, and waits until it and every program it started
// have ended: this process adopts the program's orphans (it becomes a child subreaper) and reaps
// them too. After thirty seconds the program itself is killed, and after thirty more whatever
// it started is no longer waited for, so that a broken run cannot hang the test.
Finished run_to_end(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::filesystem::path& scratch);
#endif

} // namespace test_support
