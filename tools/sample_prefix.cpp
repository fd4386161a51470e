#include "sample_prefix.h"

#include "platform/profile_file.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tools {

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

SamplePrefix::SamplePrefix() {
    std::string pattern = (std::filesystem::temp_directory_path() / "racefeed-sample-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
    const auto drive_c = m_path / "drive_c";
    std::filesystem::create_directories(drive_c / "windows");
    std::filesystem::create_directories(drive_c / "DL" / "HYO");
    std::filesystem::create_directories(m_path / "dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", m_path / "dosdevices" / "c:");

    platform::ProfileStore store(drive_c / "windows");
    store.write("Hideterm.INI", "HideTerm", "DOWNLOADPATH", "C:\\DL");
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

SamplePrefix::~SamplePrefix() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace tools
