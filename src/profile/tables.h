#pragma once

#include <array>
#include <span>
#include <string_view>

namespace profile {

// One data kind. Its label is the text on its button and menu item and the name of its
// profile section; the first seven are reserved per course.
struct DataKind {
    std::string_view label;
    std::string_view folder_key;   // in [DOWNLOAD]
    std::string_view menu_name;    // the folder menu item
    std::string_view title_suffix; // of the folder dialog's caption
};

inline constexpr std::array<DataKind, 10> data_kinds{{
    {"出馬表", "DEN_PATH", "DEN", "(出馬表)"},
    {"成績", "SEI_PATH", "SEI", "(成績)"},
    {"競走馬", "UMAJ_PATH", "UMAJ", "(競走馬)"},
    {"票数", "HYO_PATH", "HYO", "(票数)"},
    {"出馬表概要", "GAI_PATH", "GAI", "(出馬表概要)"},
    {"競走馬＋出馬表", "UMAJDEN_PATH", "UMAJDEN", "(競走馬＋出馬表)"},
    {"成績＋票数", "SEIHYO_PATH", "SEIHYO", "(成績＋票数)"},
    {"騎手", "KISI_PATH", "KISI", "(騎手)"},
    {"調教師", "CHOK_PATH", "CHOK", "(調教師)"},
    {"特別登録馬", "TOUR_PATH", "TOUR", "(特別登録馬)"},
}};

inline constexpr std::size_t reservable_kind_count = 7;

// The kinds reserved per course, in table order (index = CMD_YOYAKU index).
inline constexpr std::span<const DataKind> reservable_kinds{data_kinds.data(), reservable_kind_count};

struct Course {
    std::string_view label;  // the profile key
    std::string_view suffix; // names the course's controls in the course editor
};

inline constexpr std::array<Course, 11> courses{{
    {"札幌", "SAP"},
    {"函館", "HAK"},
    {"福島", "FUK"},
    {"新潟", "NII"},
    {"東京", "TOK"},
    {"中山", "NAK"},
    {"中京", "CYU"},
    {"京都", "KYO"},
    {"阪神", "HAN"},
    {"小倉", "KOK"},
    {"一括", "ALL"},
}};

// Sections and keys of RACEFEED.INI besides the kinds and courses.
namespace keys {
inline constexpr std::string_view DOWNLOAD = "DOWNLOAD";
inline constexpr std::string_view PATH = "PATH";
inline constexpr std::string_view SAVE = "SAVE";
inline constexpr std::string_view FILE_NAME = "FILE_NAME";
inline constexpr std::string_view AUTO = "AUTO";
inline constexpr std::string_view JRAVAN_LOGIN = "JRAVAN_LOGIN";
inline constexpr std::string_view ONLY = "ONLY";
inline constexpr std::string_view jockeys = "騎手";
inline constexpr std::string_view trainers = "調教師";
inline constexpr std::string_view special_registrations = "特別登録馬";
} // namespace keys

} // namespace profile
