#include "support/sample_profile.h"

#include "platform/profile_store/profile_file.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"

#include <string>

namespace test_support {

namespace {

struct Reservation {
    std::string_view kind;
    std::string_view course;
    std::string_view code;
};

constexpr Reservation samples[] = {
    {"出馬表", "東京", "10196-08-3103"},
    {"成績", "一括", "01000-00-0000"},
    {"票数", "中山", "00197-01-0502"},
    {"競走馬＋出馬表", "札幌", "11000-00-0000"},
};

} // namespace

void write_sample_profiles(const std::filesystem::path& windows_directory, std::string_view download_folder) {
    platform::ProfileStore store(windows_directory);
    store.write("Hideterm.INI", "HideTerm", "DOWNLOADPATH", download_folder);
    store.write("Hideterm.INI", "HideTerm", "ExeDir", "C:\\HTERM");
    store.write("RACEFEED.INI", "SAVE", "AUTO", "YES");
    store.write("RACEFEED.INI", "FILE_NAME", "AUTO", "YES");
    for (const auto& kind : profile::reservable_kinds)
        for (const auto& course : profile::courses)
            store.write("RACEFEED.INI", kind.label, course.label, profile::reset_code);
    for (const auto& sample : samples)
        store.write("RACEFEED.INI", sample.kind, sample.course, sample.code);
    store.write("RACEFEED.INI", "騎手", "DOWNLOAD", "1");
    store.write("RACEFEED.INI", "調教師", "DOWNLOAD", "0");
    store.write("RACEFEED.INI", "特別登録馬", "DOWNLOAD", "01");
}

} // namespace test_support
