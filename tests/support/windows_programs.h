#pragma once

#include <filesystem>

namespace test_support {

// Whether this Windows program runs under Wine, where a few things differ from Windows.
bool running_under_wine();

// The stand-in terminal built beside the test programs: each run appends to started.txt beside
// itself the command line Windows handed it and how it was asked to show its window.
std::filesystem::path stand_in_terminal();
// The same built to import from a DLL that is nowhere: Windows cannot load it.
std::filesystem::path stand_in_terminal_missing_dll();

} // namespace test_support
