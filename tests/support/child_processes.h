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

} // namespace test_support
