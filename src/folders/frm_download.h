#pragma once

#include "platform/host.h"
#include "platform/ui/control.h"
#include "platform/ui/drive_list.h"
#include "platform/ui/folder_list.h"
#include "platform/ui/form.h"
#include "profile/profile.h"
#include "profile/state.h"
#include "profile/tables.h"

#include <array>
#include <string>

namespace folders {

// The download folder dialog: a folder list, a drive list and a label with the chosen folder.
// It starts in CUR_PATH and its OK stores the label's folder under the key in CUR_NAME; the
// menu command below sets both and adds the kind to the caption. It never creates folders.
class Frm_DOWNLOAD : public platform::ui::Form {
public:
    Frm_DOWNLOAD(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                 profile::ProgramState& state, const platform::Host& host);

    platform::ui::Label Label1;
    platform::ui::FolderList Dir1;
    platform::ui::DriveList Drive1;
    std::array<platform::ui::Button, 2> Command1; // 0 OK, 1 cancel

    // '1' once Load has pointed the lists somewhere; the list handlers wait for it.
    char LOAD_DONE() const { return m_LOAD_DONE; }

protected:
    void on_load() override;

private:
    void Dir1_Change();
    void Drive1_Change();
    void Command1_Click(int index);

    // Load's steps 3 to 6 for `folder`; false when an error other than a missing folder stopped them.
    bool point_lists_at(const std::string& folder);
    // Where the dialog starts when CUR_PATH is empty or unusable.
    std::string fallback_folder() const;

    const profile::Profile& m_profile;
    profile::ProgramState& m_state;
    const platform::Host& m_host;
    char m_LOAD_DONE = '0';
};

// The folder menu command of one data kind: CUR_PATH from the kind's folder key, CUR_NAME that
// key, then a fresh dialog with the kind in its caption, shown modally.
void choose_download_folder(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                            profile::ProgramState& state, const platform::Host& host,
                            const profile::DataKind& kind);

} // namespace folders
