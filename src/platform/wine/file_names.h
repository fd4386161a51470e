#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::wine {

// The entry of `folder` called `name`, as Windows (and Wine) find it, ignoring the case of ASCII
// letters: that spelling when it exists, otherwise the first in byte order that differs only in
// ASCII case, so that the choice does not depend on the folder's order. std::nullopt when none.
std::optional<std::string> find_entry(const std::filesystem::path& folder, std::string_view name);

} // namespace platform::wine
