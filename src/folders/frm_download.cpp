#include "folders/frm_download.h"

#include "platform/error.h"
#include "platform/ui/form_slot.h"
#include "window_helpers/frm_center.h"
#include "window_helpers/message.h"

#include <memory>

namespace folders {

using namespace platform::ui;
namespace keys = profile::keys;

namespace {

constexpr std::string_view missing_folder_message =
    "設定済みのダウンロード先が見つかりません。\r存在するパスを設定してください。";

FormDesign download_design() {
    return {.name = "Frm_DOWNLOAD",
            .caption = "ﾀﾞｳﾝﾛｰﾄﾞ先指定",
            .client = {5235, 2325},
            .buttons = TitleButtons::None,
            .shows_icon = false,
            .font = {.name = "ＭＳ Ｐゴシック", .points = 9, .weight = FontWeight::Normal},
            .back_colour = std::nullopt};
}

const Font gothic_9{.name = "ＭＳ ゴシック", .points = 9, .weight = FontWeight::Normal};

} // namespace

Frm_DOWNLOAD::Frm_DOWNLOAD(Toolkit& toolkit, const profile::Profile& profile, profile::ProgramState& state,
                           const platform::Host& host)
    : Form(toolkit, download_design()), Label1(*this, "Label1", "", {300, 90, 4575, 465}),
      Dir1(*this, "Dir1", {300, 600, 3255, 1290}, host),
      Drive1(*this, "Drive1", {300, 1920, 3255, 300}, host),
      Command1{{
          {*this, array_name("Command1", 0), "ＯＫ", {3780, 1260, 1035, 465}},
          {*this, array_name("Command1", 1), "ｷｬﾝｾﾙ", {3780, 1770, 1035, 465}},
      }},
      m_profile(profile), m_state(state), m_host(host) {
    Label1.set_border(Border::FixedSingle);
    Label1.set_back_colour(light_grey);
    Label1.set_font(gothic_9);
    for (auto& button : Command1)
        button.set_font(gothic_9);
    Dir1.set_accessible_name("フォルダ");
    Drive1.set_accessible_name("ドライブ");
    set_cancel_button(Command1[1]);

    Dir1.on_change = [this] { Dir1_Change(); };
    Drive1.on_change = [this] { Drive1_Change(); };
    for (int i = 0; i < static_cast<int>(Command1.size()); ++i)
        Command1[static_cast<std::size_t>(i)].on_click = [this, i] { Command1_Click(i); };
}

void Frm_DOWNLOAD::on_load() {
    window_helpers::FRM_CENTER(*this);
    m_LOAD_DONE = '0';
    // An empty folder key, or a stored folder whose drive cannot be opened, would leave the
    // label empty and the lists idle, and OK would then store an empty folder over the kind's.
    if (m_state.CUR_PATH.empty() || !point_lists_at(m_state.CUR_PATH))
        point_lists_at(fallback_folder());
}

bool Frm_DOWNLOAD::point_lists_at(const std::string& folder) {
    // A missing folder is told and passed over; any other error ends the steps at once.
    const auto step = [this](auto&& action) {
        try {
            action();
        } catch (const platform::Error& error) {
            if (error.number() != platform::ErrorNumber::PathNotFound)
                throw;
            window_helpers::show_message(toolkit(), missing_folder_message);
        }
    };
    try {
        step([&] { Dir1.set_path(folder); });
        step([&] { Drive1.set_drive(folder); });
        m_LOAD_DONE = '1';
        Label1.set_caption(folder);
        return true;
    } catch (const platform::Error&) {
        return false;
    }
}

std::string Frm_DOWNLOAD::fallback_folder() const {
    const std::string base = m_profile.lookup(keys::DOWNLOAD, keys::PATH);
    if (!base.empty() && m_host.existing_folder(base))
        return base;
    return "C:\\";
}

void Frm_DOWNLOAD::Dir1_Change() {
    if (m_LOAD_DONE != '1')
        return;
    Label1.set_caption(Dir1.path());
}

void Frm_DOWNLOAD::Drive1_Change() {
    if (m_LOAD_DONE != '1')
        return;
    const std::string remembered = m_host.current_folder(m_host.current_drive());
    try {
        Dir1.set_path(Drive1.drive().substr(0, 2));
    } catch (const platform::Error&) {
        try {
            Drive1.set_drive(remembered);
        } catch (const platform::Error&) {
            // The remembered drive has gone too: the lists stay as they are.
        }
    }
}

void Frm_DOWNLOAD::Command1_Click(int index) {
    // A folder the store refused is not the current one: CUR_PATH keeps what the file holds.
    if (index == 0 && !Label1.caption().empty()) {
        const std::string folder = Label1.caption();
        if (m_profile.act([&] { m_profile.INI_WRITE(keys::DOWNLOAD, m_state.CUR_NAME, folder); }))
            m_state.CUR_PATH = folder;
    }
    close();
}

void choose_download_folder(Toolkit& toolkit, const profile::Profile& profile, profile::ProgramState& state,
                            const platform::Host& host, const profile::DataKind& kind) {
    state.CUR_PATH = profile.lookup(keys::DOWNLOAD, kind.folder_key);
    state.CUR_NAME = std::string(kind.folder_key);
    FormSlot<Frm_DOWNLOAD> dialog(
        [&] { return std::make_unique<Frm_DOWNLOAD>(toolkit, profile, state, host); });
    Frm_DOWNLOAD& form = dialog.touch();
    form.set_caption(form.caption() + std::string(kind.title_suffix));
    dialog.show_modal();
}

} // namespace folders
