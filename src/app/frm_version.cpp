#include "app/frm_version.h"

#include "window_helpers/frm_center.h"

namespace app {

using namespace platform::ui;

namespace {

FormDesign version_design() {
    return {.name = "FRM_VERSION",
            .caption = "ﾊﾞｰｼﾞｮﾝ情報",
            .client = {4500, 1800},
            .buttons = TitleButtons::None,
            .shows_icon = false,
            .font = {},
            .back_colour = light_grey};
}

} // namespace

FRM_VERSION::FRM_VERSION(Toolkit& toolkit)
    : Form(toolkit, version_design()), Image1(*this, "Image1", Picture::ProgramIcon, {120, 150, 480, 480}),
      Label1{{
          {*this, array_name("Label1", 0), "RACEFEED", {900, 120, 0, 0}},
          {*this, array_name("Label1", 1), "for 秀Term95", {1440, 390, 0, 0}},
          {*this, array_name("Label1", 2), "Copyright (C) 2026 RACEFEED 開発チーム", {120, 990, 0, 0}},
          {*this, array_name("Label1", 3), "Version 2.00", {1440, 660, 0, 0}},
          {*this, array_name("Label1", 4), "ご連絡は配布元の窓口へ", {120, 1290, 0, 0}},
      }},
      Command1(*this, "Command1", "ＯＫ", {3420, 1290, 915, 375}) {
    for (auto& label : Label1) {
        label.set_sizing(LabelSize::FitsText);
        label.set_background(Background::Transparent);
    }
    Image1.set_accessible_name("RACEFEED");
    Command1.on_click = [this] { close(); };
    set_cancel_button(Command1);
}

void FRM_VERSION::on_load() {
    window_helpers::FRM_CENTER(*this);
}

} // namespace app
