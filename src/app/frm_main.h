#pragma once

#include "app/frm_version.h"
#include "app/reservation_list.h"
#include "platform/host.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/form_slot.h"
#include "platform/ui/menu.h"
#include "profile/profile.h"
#include "profile/state.h"
#include "profile/tables.h"

#include <array>

namespace app {

// The program's main window: a button per data kind, the reservation list, the connect-only
// switch, the connect button and the menus. Its Load is the start-up sequence. It opens the
// editors and the folder dialog; their own behaviour lives with them.
class FRM_MAIN : public platform::ui::Form {
public:
    FRM_MAIN(platform::ui::Toolkit& toolkit, const profile::Profile& profile, profile::ProgramState& state,
             const platform::Host& host);

    platform::ui::Frame Frame2;
    std::array<platform::ui::Button, profile::reservable_kind_count> CMD_YOYAKU;
    platform::ui::Button CMD_YOYAKU2;
    platform::ui::Frame Frame3;
    platform::ui::ListBox List1;
    platform::ui::Frame Frame1;
    platform::ui::CheckBox Check2;
    platform::ui::Button Command1;

    platform::ui::MenuItem FILE_MENU; // "ﾌｧｲﾙ"
    platform::ui::MenuItem END;
    platform::ui::MenuItem SETTEI;
    platform::ui::MenuItem SAVE;
    platform::ui::MenuItem FILE_NAME;
    platform::ui::MenuItem DOWNPATH;
    // One per data kind, in table order, named by its menu_name (DEN, SEI, ...).
    std::array<platform::ui::MenuItem, profile::data_kinds.size()> FOLDER_MENU;
    platform::ui::MenuItem VERSION;
    platform::ui::MenuItem VER;

    ReservationList& reservation_list() { return m_list; }

protected:
    void on_load() override;

private:
    void CMD_YOYAKU_Click(int index);
    void CMD_YOYAKU2_Click();
    void List1_GotFocus();
    void Check2_Click();
    void Command1_Click();
    void SETTEI_Click();
    void toggle_switch(const platform::ui::MenuItem& item, std::string_view section);
    void folder_menu_Click(int index);
    void end_now();

    const profile::Profile& m_profile;
    profile::ProgramState& m_state;
    const platform::Host& m_host;
    ReservationList m_list;
    platform::ui::FormSlot<FRM_VERSION> m_version;
    // While the connect-only box is set back to the file's switch after a refused write.
    bool m_showing_file_switch = false;
};

} // namespace app
