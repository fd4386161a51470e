#include "app/reservation_list.h"

#include "platform/text.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"

namespace app {

namespace keys = profile::keys;
using profile::Flag;

namespace {

constexpr std::string_view padding = "　　　　　　　"; // seven ideographic spaces
constexpr std::string_view separator = "  ";

} // namespace

void ReservationList::YOYAKU_LIST_REFRESH() {
    m_profile.transact([this] { fill(); });
}

void ReservationList::fill() {
    m_list.clear();
    if (m_profile.INI_READ(keys::jockeys, keys::DOWNLOAD) == "1")
        m_list.add_item("騎手（現役）");
    if (m_profile.INI_READ(keys::trainers, keys::DOWNLOAD) == "1")
        m_list.add_item("調教師（現役）");
    if (platform::first_code_points(m_profile.INI_READ(keys::special_registrations, keys::DOWNLOAD), 1) ==
        "1")
        m_list.add_item("特別登録馬（レース）");
    if (platform::last_code_points(m_profile.INI_READ(keys::special_registrations, keys::DOWNLOAD), 1) == "1")
        m_list.add_item("特別登録馬（競走馬）");
    for (const auto& kind : profile::reservable_kinds)
        for (const auto& course : profile::courses)
            YOYAKU_LIST_ADD(kind.label, course.label);
}

void ReservationList::YOYAKU_LIST_ADD(std::string_view kind, std::string_view course) {
    const std::string code = m_profile.INI_READ(kind, course);
    const std::string head = platform::first_code_points(std::string(kind) + std::string(padding), 7) +
                             std::string(separator) + std::string(course) + std::string(separator);
    if (profile::reserved(code, Flag::Latest))
        m_list.add_item(head + "最新");
    if (profile::reserved(code, Flag::Previous))
        m_list.add_item(head + "１前");
    if (profile::reserved(code, Flag::DateRange))
        m_list.add_item(head + profile::date_text(code) + "以降" + profile::days_text(code) + "日分");
}

} // namespace app
