#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The course editor's OK as a user meets it, beside its fair floor: each round clicks OK in an
// editor where all eleven courses were changed, and times from the click to the file holding the
// new codes (a thread watching the file from outside the program) and to the editor gone; and,
// taking turns with it, one durable replace of the same file with the same bytes, done the plain
// way (a new file written and flushed, renamed over the old one). Both toolkits' benchmarks
// (racefeed_bench_editor_ok, racefeed_win32_bench_editor_ok) run their rounds through this and
// print the same lines. It knows nothing of a toolkit.
namespace bench {

using Clock = std::chrono::steady_clock;

// One round's OK as the toolkit's benchmark makes it: the editor opened and its eleven courses
// changed (untimed), then `click_ok` called with the moment of the click, which returns the moment
// the editor was seen gone.
struct EditorOk {
    std::function<void(const std::function<Clock::time_point()>& click_ok)> open_changed_editor;
    std::function<Clock::time_point()> click_ok;
};

// Runs `rounds` rounds on the profile `profile`, the OK and the floor taking turns; prints the
// median and 95th percentile of each, in milliseconds, and their ratios. The floor replaces a
// copy of the profile in the same folder. Returns 0, or 1 when an OK left the file unchanged.
int run_editor_ok_rounds(const std::filesystem::path& profile, const EditorOk& editor, int rounds);

} // namespace bench
