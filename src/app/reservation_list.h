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

    // Its 80 reads are one read of the file (a transaction that writes nothing), so that the list
    // is what the file held at one moment.
    void YOYAKU_LIST_REFRESH();

private:
    void fill();
    void YOYAKU_LIST_ADD(std::string_view kind, std::string_view course);

    const profile::Profile& m_profile;
    platform::ui::ListBox& m_list;
};

} // namespace app
