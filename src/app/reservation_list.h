#pragma once

#include "platform/ui/control.h"
#include "profile/profile.h"

#include <string_view>

namespace app {

// The lines of the main window's reservation list, rebuilt from the profile on demand: one
// line per reserved item, in the fixed order of the kinds and courses. It keeps nothing itself.
class ReservationList {
public:
    ReservationList(const profile::Profile& profile, platform::ui::ListBox& list)
        : m_profile(profile), m_list(list) {}

    void YOYAKU_LIST_REFRESH() { YOYAKU_LIST_REFRESH(m_profile); }
    // The same, read through `profile`: the start-up's, which reads what its transaction made.
    void YOYAKU_LIST_REFRESH(const profile::Profile& profile);

private:
    void YOYAKU_LIST_ADD(const profile::Profile& profile, std::string_view kind, std::string_view course);

    const profile::Profile& m_profile;
    platform::ui::ListBox& m_list;
};

} // namespace app
