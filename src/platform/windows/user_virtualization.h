#pragma once

#include "platform/virtual_store.h"

#include <optional>
#include <string>

namespace platform::windows {

// This user's token and this machine's policy, as Windows has them at the time of the call (the
// policy's values left out where the token allows no virtualization).
VirtualizationFacts system_virtualization_facts();

// The user's local application data folder (%LOCALAPPDATA%), under which Windows keeps the
// user's VirtualStore; std::nullopt when it is not set.
std::optional<std::string> local_app_data();

} // namespace platform::windows
