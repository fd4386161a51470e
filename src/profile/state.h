#pragma once

#include <string>

namespace profile {

// The two program-wide texts: the current download folder, and the current selector (the
// folder key the folder dialog writes, or the data-kind section the course editor edits).
struct ProgramState {
    std::string CUR_PATH;
    std::string CUR_NAME;
};

} // namespace profile
