#pragma once

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"
#include "profile/profile.h"

#include <array>

namespace reservation {

// The personnel reservation dialog: jockeys, trainers and the special registrations by race
// and by horse. Load reads the three personnel values, OK writes them back, cancel writes
// nothing. Refreshing the main window's list afterwards is the opener's business.
class FRM_YOYAKU2 : public platform::ui::Form {
public:
    FRM_YOYAKU2(platform::ui::Toolkit& toolkit, const profile::Profile& profile);

    platform::ui::TextBox TXT_TITLE;
    // Jockeys, trainers, special registrations by race, by horse.
    std::array<platform::ui::CheckBox, 4> Check1;
    std::array<platform::ui::Button, 2> Command1;

protected:
    void on_load() override;

private:
    void Command1_Click(int index);

    const profile::Profile& m_profile;
};

// Shows the dialog modally, a fresh one each time, and returns once it is closed. A missing
// personnel value ends the program (platform::ProgramEnd) before the dialog shows.
void open_personnel_dialog(platform::ui::Toolkit& toolkit, const profile::Profile& profile);

} // namespace reservation
