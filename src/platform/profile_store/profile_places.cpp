#include "platform/profile_store/profile_places.h"

#include "platform/text.h"

namespace platform {

TerminalPlaces::TerminalPlaces(std::filesystem::path windows_directory, std::filesystem::path virtual_store,
                               std::string terminal_profile, Terminal terminal)
    : m_through_copy{windows_directory, std::move(virtual_store)}, m_real_only{std::move(windows_directory),
                                                                               {}},
      m_terminal_profile(std::move(terminal_profile)), m_terminal(terminal) {}

const ProfilePlace& TerminalPlaces::place(std::string_view file) const {
    // Windows matches file names ignoring ASCII case, as the store finds them.
    if (m_terminal == Terminal::Virtualized || equal_ignoring_ascii_case(file, m_terminal_profile))
        return m_through_copy;
    return m_real_only;
}

std::vector<std::filesystem::path> TerminalPlaces::folders() const {
    return {m_through_copy.folder, *m_through_copy.copy_folder};
}

} // namespace platform
