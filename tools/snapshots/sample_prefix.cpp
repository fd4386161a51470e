#include "sample_prefix.h"

#include "sample_profile.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tools {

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

    write_sample_profiles(drive_c / "windows", "C:\\DL");
}

SamplePrefix::~SamplePrefix() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace tools
