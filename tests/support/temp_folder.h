#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// A fresh empty folder under the system's temporary folder, its name starting with `prefix`,
// removed again with the object, read-only parts included. The tests and the tools that work on
// files of their own make one each.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "racefeed-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace test_support
