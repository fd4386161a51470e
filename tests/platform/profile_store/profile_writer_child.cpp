#include "profile_scenarios.h"

#include <string>
#include <vector>

// The other processes of the profile process tests (profile_processes_test.cpp): the child
// that its first argument names, from tools/profile_scenarios.h.
int main(int argc, char** argv) {
    return profile_scenarios::run_child(std::vector<std::string>(argv + 1, argv + argc));
}
