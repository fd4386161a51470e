#pragma once

#include <filesystem>

namespace tools {

// A Wine prefix in a fresh temporary folder, removed again with the object, holding the
// terminal's profile and a RACEFEED.INI that keeps its state (SAVE AUTO=YES) with sample
// reservations: personnel lines, latest and previous issues and a date range.
class SamplePrefix {
public:
    SamplePrefix();
    ~SamplePrefix();
    SamplePrefix(const SamplePrefix&) = delete;
    SamplePrefix& operator=(const SamplePrefix&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace tools
