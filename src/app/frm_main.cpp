#include "app/frm_main.h"

#include "app/frm_main_places.h"
#include "app/startup.h"
#include "folders/frm_download.h"
#include "launch/connect.h"
#include "platform/error.h"
#include "profile/tables.h"
#include "reservation/frm_yoyaku.h"
#include "reservation/frm_yoyaku2.h"
#include "window_helpers/frm_center.h"

#include <array>
#include <string>
#include <utility>

namespace app {

using namespace platform::ui;
namespace keys = profile::keys;

namespace {

FormDesign main_design() {
    return {.name = "FRM_MAIN",
            .caption = "RACEFEED",
            .client = frm_main_places::client,
            .buttons = TitleButtons::MinimiseOnly,
            .shows_icon = true,
            .font = {},
            .back_colour = std::nullopt};
}

const profile::DataKind& kind(int index) {
    return profile::data_kinds[static_cast<std::size_t>(index)];
}

// One control or menu item per data kind, in table order: make(index) makes each where it stays,
// as a control registers itself with its form and its frame or menu when made.
template <typename Item, typename Make, std::size_t... Index>
std::array<Item, sizeof...(Index)> one_per_kind(Make make, std::index_sequence<Index...>) {
    return {{make(static_cast<int>(Index))...}};
}

} // namespace

FRM_MAIN::FRM_MAIN(Toolkit& toolkit, const profile::Profile& profile, profile::ProgramState& state,
                   const platform::Host& host)
    : Form(toolkit, main_design()), Frame2(*this, "Frame2", "予約設定", frm_main_places::Frame2),
      CMD_YOYAKU(one_per_kind<Button>(
          [this](int index) {
              return Button(*this, array_name("CMD_YOYAKU", index), std::string(kind(index).label),
                            frm_main_places::CMD_YOYAKU(index), &Frame2);
          },
          std::make_index_sequence<profile::reservable_kind_count>())),
      CMD_YOYAKU2(*this, "CMD_YOYAKU2", "騎手･調教師･特別登録馬", frm_main_places::CMD_YOYAKU2, &Frame2),
      Frame3(*this, "Frame3", "予約状況", frm_main_places::Frame3),
      List1(*this, "List1", frm_main_places::List1, &Frame3),
      Frame1(*this, "Frame1", "接続方法", frm_main_places::Frame1),
      Check2(*this, "Check2", "ﾀﾞｳﾝﾛｰﾄﾞは行わない（接続のみ）", frm_main_places::Check2, &Frame1),
      Command1(*this, "Command1", "ＪＲＡ－ＶＡＮへ接続する", frm_main_places::Command1),
      FILE_MENU(*this, "ﾌｧｲﾙ", "ﾌｧｲﾙ(&F)"), END(*this, "END", "終了(&E)", &FILE_MENU, Shortcut::CtrlF4),
      SETTEI(*this, "SETTEI", "設定(&S)"), SAVE(*this, "SAVE", "終了時の状態を保存する", &SETTEI),
      FILE_NAME(*this, "FILE_NAME", "ﾀﾞｳﾝﾛｰﾄﾞﾌｧｲﾙ名自動設定", &SETTEI),
      DOWNPATH(*this, "DOWNPATH", "ﾀﾞｳﾝﾛｰﾄﾞ先指定", &SETTEI),
      FOLDER_MENU(one_per_kind<MenuItem>(
          [this](int index) {
              return MenuItem(*this, std::string(kind(index).menu_name), std::string(kind(index).label),
                              &DOWNPATH);
          },
          std::make_index_sequence<profile::data_kinds.size()>())),
      VERSION(*this, "VERSION", "ﾊﾞｰｼﾞｮﾝ情報(&I)"), VER(*this, "VER", "ﾊﾞｰｼﾞｮﾝ情報", &VERSION),
      m_profile(profile), m_state(state), m_host(host), m_list(profile, List1),
      m_version([&toolkit] { return std::make_unique<FRM_VERSION>(toolkit); }) {
    for (int i = 0; i < static_cast<int>(CMD_YOYAKU.size()); ++i)
        CMD_YOYAKU[static_cast<std::size_t>(i)].on_click = [this, i] { CMD_YOYAKU_Click(i); };
    CMD_YOYAKU2.on_click = [this] { CMD_YOYAKU2_Click(); };
    List1.on_got_focus = [this] { List1_GotFocus(); };
    // Tab passes the list by, as it would only hand the focus on; it is read by its frame.
    List1.set_tab_stop(TabStop::No);
    List1.set_accessible_name(Frame3.caption());
    Check2.on_click = [this] { Check2_Click(); };
    Command1.on_click = [this] { Command1_Click(); };
    END.on_click = [this] { end_now(); };
    on_close_box = [this] { end_now(); };
    SETTEI.on_click = [this] { SETTEI_Click(); };
    SAVE.on_click = [this] { toggle_switch(SAVE, keys::SAVE); };
    FILE_NAME.on_click = [this] { toggle_switch(FILE_NAME, keys::FILE_NAME); };
    for (int i = 0; i < static_cast<int>(FOLDER_MENU.size()); ++i)
        FOLDER_MENU[static_cast<std::size_t>(i)].on_click = [this, i] { folder_menu_Click(i); };
    VER.on_click = [this] { m_version.show_modal(); };
}

void FRM_MAIN::on_load() {
    set_pointer(MousePointer::Hourglass);
    window_helpers::FRM_CENTER(*this);
    run_startup(toolkit(), m_profile, m_state, m_list);
    set_pointer(MousePointer::Default);
}

void FRM_MAIN::CMD_YOYAKU_Click(int index) {
    set_pointer(MousePointer::Hourglass);
    reservation::open_course_editor(toolkit(), m_profile, m_state, index);
    m_list.YOYAKU_LIST_REFRESH();
    set_pointer(MousePointer::Default);
}

void FRM_MAIN::CMD_YOYAKU2_Click() {
    reservation::open_personnel_dialog(toolkit(), m_profile);
    m_list.YOYAKU_LIST_REFRESH();
}

void FRM_MAIN::List1_GotFocus() {
    // The list is for reading only: it never keeps the focus or a selection.
    List1.set_list_index(-1);
    Command1.set_focus();
}

void FRM_MAIN::Check2_Click() {
    const bool connect_only = Check2.value() == 1;
    // A switch the store refused goes back to what the file holds, which clicks the box again:
    // that click shows the file's switch and writes nothing.
    if (!m_showing_file_switch && !m_profile.act([&] {
            m_profile.INI_WRITE(keys::JRAVAN_LOGIN, keys::ONLY, connect_only ? "YES" : "NO");
        })) {
        m_showing_file_switch = true;
        Check2.set_value(m_profile.lookup(keys::JRAVAN_LOGIN, keys::ONLY) == "YES" ? 1 : 0);
        m_showing_file_switch = false;
        return;
    }
    Frame2.set_enabled(!connect_only);
    Frame3.set_enabled(!connect_only);
    List1.set_enabled(!connect_only);
    for (auto& button : CMD_YOYAKU)
        button.set_enabled(!connect_only);
    CMD_YOYAKU2.set_enabled(!connect_only);
}

void FRM_MAIN::Command1_Click() {
    launch::connect_to_service(toolkit(), m_profile, m_host, List1.list_count(),
                               Check2.value() == 1 ? launch::ConnectMode::ConnectOnly
                                                   : launch::ConnectMode::Download);
}

void FRM_MAIN::SETTEI_Click() {
    FILE_NAME.set_checked(m_profile.INI_READ(keys::FILE_NAME, keys::AUTO) == "YES");
    SAVE.set_checked(m_profile.INI_READ(keys::SAVE, keys::AUTO) == "YES");
}

void FRM_MAIN::toggle_switch(const MenuItem& item, std::string_view section) {
    // The mark is not changed here: it follows the profile the next time the menu opens, also
    // when the store refused the switch.
    m_profile.act([&] { m_profile.INI_WRITE(section, keys::AUTO, item.checked() ? "NO" : "YES"); });
}

void FRM_MAIN::folder_menu_Click(int index) {
    folders::choose_download_folder(toolkit(), m_profile, m_state, m_host,
                                    profile::data_kinds[static_cast<std::size_t>(index)]);
}

void FRM_MAIN::end_now() {
    platform::end_program();
}

} // namespace app
