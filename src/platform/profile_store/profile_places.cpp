#include "platform/profile_store/profile_places.h"

#include "platform/text.h"

namespace platform {

TerminalPlaces::TerminalPlaces(std::filesystem::path windows_directory, std::filesystem::path virtual_store,
                               std::string terminal_profile, Terminal terminal)
    : m_windows_directory(std::move(windows_directory)), m_virtual_store(std::move(virtual_store)),
      m_terminal_profile(std::move(terminal_profile)), m_terminal(terminal) {}

ProfilePlace TerminalPlaces::place(std::string_view file) const {
    // Windows matches file names ignoring ASCII case, as the store finds them.
    if (m_terminal == Terminal::Virtualized || equal_ignoring_ascii_case(file, m_terminal_profile))
        return {m_windows_directory, m_virtual_store};
    return {m_windows_directory, std::nullopt};
}

std::vector<std::filesystem::path> TerminalPlaces::folders() const {
    return {m_windows_directory, m_virtual_store};
}

} // namespace platform
