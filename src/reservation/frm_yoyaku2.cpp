#include "reservation/frm_yoyaku2.h"

#include "platform/text.h"
#include "platform/ui/form_slot.h"
#include "profile/tables.h"
#include "reservation/title_box.h"
#include "window_helpers/frm_center.h"

#include <memory>

namespace reservation {

using namespace platform::ui;
namespace keys = profile::keys;

namespace {

FormDesign dialog_design() {
    return {.name = "FRM_YOYAKU2",
            .caption = "ダウンロード予約設定",
            .client = {3660, 3405},
            .buttons = TitleButtons::None,
            .shows_icon = true,
            .font = {},
            .back_colour = std::nullopt};
}

// Only the text "1" ticks a box; anything else, also a hand-edited value, leaves it unticked.
int box_value(std::string_view flag) {
    return flag == "1" ? 1 : 0;
}

const char* flag_text(const CheckBox& box) {
    return box.value() == 1 ? "1" : "0";
}

} // namespace

FRM_YOYAKU2::FRM_YOYAKU2(Toolkit& toolkit, const profile::Profile& profile)
    : Form(toolkit, dialog_design()), TXT_TITLE(*this, "TXT_TITLE", {90, 90, 3480, 360}),
      Check1{{
          {*this, array_name("Check1", 0), "騎手（現役）", {585, 540, 2490, 510}},
          {*this, array_name("Check1", 1), "調教師（現役）", {585, 1125, 2490, 510}},
          {*this, array_name("Check1", 2), "特別登録馬（レース）", {585, 1710, 2490, 510}},
          {*this, array_name("Check1", 3), "特別登録馬（競走馬）", {585, 2295, 2490, 510}},
      }},
      Command1{{
          {*this, array_name("Command1", 0), "ＯＫ", {1215, 2925, 1140, 375}},
          {*this, array_name("Command1", 1), "キャンセル", {2430, 2925, 1140, 375}},
      }},
      m_profile(profile) {
    make_title_box(TXT_TITLE);
    TXT_TITLE.set_text("騎手･調教師･特別登録馬\r\n");
    set_cancel_button(Command1[1]);

    for (int i = 0; i < static_cast<int>(Command1.size()); ++i)
        Command1[static_cast<std::size_t>(i)].on_click = [this, i] { Command1_Click(i); };
}

void FRM_YOYAKU2::on_load() {
    set_pointer(MousePointer::Hourglass);
    window_helpers::FRM_CENTER(*this);
    m_profile.transact([this] {
        Check1[0].set_value(box_value(m_profile.INI_READ(keys::jockeys, keys::DOWNLOAD)));
        Check1[1].set_value(box_value(m_profile.INI_READ(keys::trainers, keys::DOWNLOAD)));
        Check1[2].set_value(box_value(
            platform::first_code_points(m_profile.INI_READ(keys::special_registrations, keys::DOWNLOAD), 1)));
        Check1[3].set_value(box_value(
            platform::last_code_points(m_profile.INI_READ(keys::special_registrations, keys::DOWNLOAD), 1)));
    });
    set_pointer(MousePointer::Default);
}

void FRM_YOYAKU2::Command1_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    set_pointer(MousePointer::Hourglass);
    // One action: the three values reach the file together or not at all; the dialog closes
    // either way, and the list shows what the file holds.
    m_profile.act([this] {
        m_profile.INI_WRITE(keys::jockeys, keys::DOWNLOAD, flag_text(Check1[0]));
        m_profile.INI_WRITE(keys::trainers, keys::DOWNLOAD, flag_text(Check1[1]));
        m_profile.INI_WRITE(keys::special_registrations, keys::DOWNLOAD,
                            std::string(flag_text(Check1[2])) + flag_text(Check1[3]));
    });
    close();
}

void open_personnel_dialog(Toolkit& toolkit, const profile::Profile& profile) {
    FormSlot<FRM_YOYAKU2> slot([&] { return std::make_unique<FRM_YOYAKU2>(toolkit, profile); });
    slot.show_modal();
}

} // namespace reservation
