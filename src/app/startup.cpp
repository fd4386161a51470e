#include "app/startup.h"

#include "platform/error.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"
#include "shared/message.h"

#include <utility>

namespace app {

namespace keys = profile::keys;

namespace {

// Keys of the earlier layout and where their values belong now, in the order they are moved.
constexpr std::pair<std::string_view, std::string_view> earlier_layout[] = {
    {"SHEET_PATH", "UMAJDEN_PATH"}, {"HORSE_PATH", "UMAJ_PATH"},   {"RESULT_PATH", "SEI_PATH"},
    {"JOCKEY_PATH", "KISI_PATH"},   {"TRAINER_PATH", "CHOK_PATH"},
};

void find_base_folder(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                      profile::ProgramState& state) {
    std::string base = profile.lookup(keys::DOWNLOAD, keys::PATH);
    if (!base.empty()) {
        state.CUR_PATH = base;
        return;
    }
    base = profile.lookup(profile::HIDETERM_INI, "HideTerm", "DOWNLOADPATH");
    if (base.empty()) {
        // The second line says where the terminal's profile was looked for, which is what a user
        // with the terminal in another place needs to know.
        shared::show_message(toolkit, "HIDETERM.INIが存在しません\r探した場所: " + profile.folder());
        platform::end_program(platform::EndReason::AfterMessage);
    }
    state.CUR_PATH = base;
    profile.INI_WRITE(keys::DOWNLOAD, keys::PATH, base);
}

void seed_folders(const profile::Profile& profile, const profile::ProgramState& state) {
    if (!profile.lookup(keys::DOWNLOAD, "DEN_PATH").empty())
        return;
    for (const auto& kind : profile::data_kinds)
        profile.INI_WRITE(keys::DOWNLOAD, kind.folder_key, state.CUR_PATH);
}

void move_earlier_layout(const profile::Profile& profile) {
    for (const auto& [old_key, new_key] : earlier_layout) {
        const std::string value = profile.lookup(keys::DOWNLOAD, old_key);
        if (value.empty())
            continue;
        profile.INI_WRITE(keys::DOWNLOAD, new_key, value);
        profile.INI_WRITE(keys::DOWNLOAD, old_key, "");
    }
}

void seed_switch(const profile::Profile& profile, std::string_view section) {
    if (profile.lookup(section, keys::AUTO).empty())
        profile.INI_WRITE(section, keys::AUTO, "NO");
}

void reset_reservations(const profile::Profile& profile) {
    for (const auto& kind : profile::reservable_kinds)
        for (const auto& course : profile::courses)
            profile.INI_WRITE(kind.label, course.label, profile::reset_code);
    profile.INI_WRITE(keys::jockeys, keys::DOWNLOAD, "0");
    profile.INI_WRITE(keys::trainers, keys::DOWNLOAD, "0");
    profile.INI_WRITE(keys::special_registrations, keys::DOWNLOAD, "00");
}

} // namespace

void run_startup(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                 profile::ProgramState& state, ReservationList& list) {
    find_base_folder(toolkit, profile, state);
    seed_folders(profile, state);
    move_earlier_layout(profile);
    seed_switch(profile, keys::SAVE);
    // The settings menu reads this switch strictly; a profile without it would end the program
    // the first time that menu opens.
    seed_switch(profile, keys::FILE_NAME);
    if (profile.INI_READ(keys::SAVE, keys::AUTO) != "YES") {
        reset_reservations(profile);
        profile.INI_WRITE(keys::JRAVAN_LOGIN, keys::ONLY, "NO");
    } else {
        profile.INI_WRITE(keys::JRAVAN_LOGIN, keys::ONLY, "NO");
        list.YOYAKU_LIST_REFRESH();
    }
}

} // namespace app
