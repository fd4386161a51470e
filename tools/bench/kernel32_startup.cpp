#include "kernel32_startup.h"

#include "profile/reservation_code.h"
#include "profile/tables.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace kernel32_startup {
namespace {

namespace keys = profile::keys;

constexpr const char* racefeed_ini = "RACEFEED.INI";

// UTF-8 to code page 932, as the program converted at each call.
std::string cp932(std::string_view utf8) {
    const int wide_size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wide_size);
    const int size = WideCharToMultiByte(932, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(932, 0, wide.data(), wide_size, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string lookup(const char* file, std::string_view section, std::string_view key) {
    char value[80];
    const DWORD length =
        GetPrivateProfileStringA(cp932(section).c_str(), cp932(key).c_str(), "", value, sizeof value, file);
    return std::string(value, length);
}

void write(std::string_view section, std::string_view key, std::string_view value) {
    WritePrivateProfileStringA(cp932(section).c_str(), cp932(key).c_str(), cp932(value).c_str(),
                               racefeed_ini);
}

constexpr std::pair<std::string_view, std::string_view> earlier_layout[] = {
    {"SHEET_PATH", "UMAJDEN_PATH"}, {"HORSE_PATH", "UMAJ_PATH"},   {"RESULT_PATH", "SEI_PATH"},
    {"JOCKEY_PATH", "KISI_PATH"},   {"TRAINER_PATH", "CHOK_PATH"},
};

} // namespace

bool run() {
    std::string base = lookup(racefeed_ini, keys::DOWNLOAD, keys::PATH);
    if (base.empty()) {
        base = lookup("Hideterm.INI", "HideTerm", "DOWNLOADPATH");
        if (base.empty())
            return false;
        write(keys::DOWNLOAD, keys::PATH, base);
    }
    if (lookup(racefeed_ini, keys::DOWNLOAD, "DEN_PATH").empty())
        for (const auto& kind : profile::data_kinds)
            write(keys::DOWNLOAD, kind.folder_key, base);
    for (const auto& [old_key, new_key] : earlier_layout) {
        const std::string value = lookup(racefeed_ini, keys::DOWNLOAD, old_key);
        if (value.empty())
            continue;
        write(keys::DOWNLOAD, new_key, value);
        write(keys::DOWNLOAD, old_key, "");
    }
    for (const std::string_view section : {keys::SAVE, keys::FILE_NAME})
        if (lookup(racefeed_ini, section, keys::AUTO).empty())
            write(section, keys::AUTO, "NO");
    const bool keep = lookup(racefeed_ini, keys::SAVE, keys::AUTO) == "YES";
    if (!keep) {
        for (const auto& kind : profile::reservable_kinds)
            for (const auto& course : profile::courses)
                write(kind.label, course.label, profile::reset_code);
        write(keys::jockeys, keys::DOWNLOAD, "0");
        write(keys::trainers, keys::DOWNLOAD, "0");
        write(keys::special_registrations, keys::DOWNLOAD, "00");
    }
    write(keys::JRAVAN_LOGIN, keys::ONLY, "NO");
    if (keep) {
        // The reservation list's reads.
        for (const std::string_view section :
             {keys::jockeys, keys::trainers, keys::special_registrations, keys::special_registrations})
            lookup(racefeed_ini, section, keys::DOWNLOAD);
        for (const auto& kind : profile::reservable_kinds)
            for (const auto& course : profile::courses)
                lookup(racefeed_ini, kind.label, course.label);
    }
    return true;
}

} // namespace kernel32_startup
