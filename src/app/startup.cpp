#include "app/startup.h"

#include "platform/error.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"
#include "window_helpers/message.h"

#include <utility>

namespace app {

namespace keys = profile::keys;

namespace {

// Keys of the earlier layout and where their values belong now, in the order they are moved.
constexpr std::pair<std::string_view, std::string_view> earlier_layout[] = {
    {"SHEET_PATH", "UMAJDEN_PATH"}, {"HORSE_PATH", "UMAJ_PATH"},   {"RESULT_PATH", "SEI_PATH"},
    {"JOCKEY_PATH", "KISI_PATH"},   {"TRAINER_PATH", "CHOK_PATH"},
};

// Step 2: the base folder, or "" when there is none.
std::string find_base_folder(const profile::Profile& profile, TerminalFolder& terminal) {
    std::string base = profile.lookup(keys::DOWNLOAD, keys::PATH);
    if (!base.empty())
        return base;
    base = terminal.value();
    if (!base.empty())
        profile.INI_WRITE(keys::DOWNLOAD, keys::PATH, base);
    return base;
}

void seed_folders(const profile::Profile& profile, std::string_view base) {
    if (!profile.lookup(keys::DOWNLOAD, "DEN_PATH").empty())
        return;
    for (const auto& kind : profile::data_kinds)
        profile.INI_WRITE(keys::DOWNLOAD, kind.folder_key, base);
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

// A profile the store would not let the start-up make or prepare: the window would show what
// the file does not hold (an empty list over reservations the terminal still reads), so the
// program ends after saying what it could not do, and why. Nothing of the steps was written.
[[noreturn]] void cannot_prepare(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                                 const platform::FileResult& refusal) {
    // What the file holds tells what the start-up was about: making it, or resetting it.
    const std::string_view what =
        profile.lookup(keys::DOWNLOAD, keys::PATH).empty()
            ? "RACEFEED.INIを作成できなかったため、RACEFEEDを終了します。"
        : profile.lookup(keys::SAVE, keys::AUTO) != "YES"
            ? "RACEFEED.INIの予約を取り消せなかったため、RACEFEEDを終了します。"
            : "RACEFEED.INIを起動時の設定にできなかったため、RACEFEEDを終了します。";
    window_helpers::show_message(toolkit, profile.refusal_message(what, refusal));
    platform::end_program(platform::EndReason::AfterMessage);
}

} // namespace

void reset_reservations(const profile::Profile& profile) {
    for (const auto& kind : profile::reservable_kinds)
        for (const auto& course : profile::courses)
            profile.INI_WRITE(kind.label, course.label, profile::reset_code);
    profile.INI_WRITE(keys::jockeys, keys::DOWNLOAD, "0");
    profile.INI_WRITE(keys::trainers, keys::DOWNLOAD, "0");
    profile.INI_WRITE(keys::special_registrations, keys::DOWNLOAD, "00");
}

const std::string& TerminalFolder::value() {
    if (!m_value)
        m_value = m_profile.lookup(profile::HIDETERM_INI, "HideTerm", "DOWNLOADPATH");
    return *m_value;
}

PreparedProfile prepare_profile(const profile::Profile& profile, TerminalFolder& terminal) {
    using Outcome = PreparedProfile::Outcome;
    PreparedProfile prepared{Outcome::NoBaseFolder, find_base_folder(profile, terminal)};
    if (prepared.base_folder.empty())
        return prepared;
    seed_folders(profile, prepared.base_folder);
    move_earlier_layout(profile);
    seed_switch(profile, keys::SAVE);
    // The settings menu reads this switch strictly; a profile without it would end the program
    // the first time that menu opens.
    seed_switch(profile, keys::FILE_NAME);
    // Read strictly: its failure is told once the steps are over.
    const std::string keep_state = profile.lookup(keys::SAVE, keys::AUTO);
    if (keep_state.empty()) {
        prepared.outcome = Outcome::NoKeepStateSwitch;
        return prepared;
    }
    if (keep_state != "YES")
        reset_reservations(profile);
    profile.INI_WRITE(keys::JRAVAN_LOGIN, keys::ONLY, "NO");
    prepared.outcome = keep_state == "YES" ? Outcome::Kept : Outcome::Reset;
    return prepared;
}

void run_startup(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                 profile::ProgramState& state, ReservationList& list) {
    using Outcome = PreparedProfile::Outcome;
    // The steps run in the transaction, where they may run more than once: what they found is
    // acted on after it, once. The terminal's profile is another file, read once.
    TerminalFolder terminal(profile);
    PreparedProfile prepared;
    if (const platform::FileResult written =
            profile.transact([&] { prepared = prepare_profile(profile, terminal); });
        !written)
        cannot_prepare(toolkit, profile, written);

    if (prepared.outcome == Outcome::NoBaseFolder) {
        // The lines after the first say where the terminal's profile was looked for (where
        // Windows shows the terminal a copy, that copy's folder first), which is what a user with
        // the terminal in another place needs to know.
        window_helpers::show_message(toolkit, "HIDETERM.INIが存在しません\r探した場所: " +
                                                  profile.folders_of(profile::HIDETERM_INI));
        platform::end_program(platform::EndReason::AfterMessage);
    }
    state.CUR_PATH = prepared.base_folder;
    if (prepared.outcome == Outcome::NoKeepStateSwitch)
        profile.strict_read_failed();
    if (prepared.outcome == Outcome::Kept)
        list.YOYAKU_LIST_REFRESH();
}

} // namespace app
