#include "platform/virtual_store.h"

#include "platform/windows_path.h"

namespace platform {

bool virtualizes_programs_of(const VirtualizationFacts& facts) {
    return facts.token_allows && facts.enable_lua.value_or(1) != 0 &&
           facts.enable_virtualization.value_or(1) != 0;
}

bool virtualizes_program(const ProgramImage& image, const std::optional<std::string>& external_manifest) {
    if (image.kind != ProgramImage::Kind::Bits32)
        return false;
    // Windows takes an image's own manifest over a file beside it.
    const std::optional<std::string>& manifest = image.manifest ? image.manifest : external_manifest;
    return !manifest || !names_execution_level(*manifest);
}

std::optional<std::string> virtual_store_folder(std::string_view local_app_data, std::string_view folder) {
    std::optional<DrivePath> store = parse_drive_path(local_app_data);
    const std::optional<DrivePath> path = parse_drive_path(folder);
    if (!store || !path)
        return std::nullopt;
    store->components.emplace_back("VirtualStore");
    store->components.insert(store->components.end(), path->components.begin(), path->components.end());
    return store->text();
}

} // namespace platform
