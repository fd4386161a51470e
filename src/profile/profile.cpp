#include "profile/profile.h"

#include "platform/error.h"

namespace profile {

std::string Profile::INI_READ(std::string_view section, std::string_view key) const {
    std::string value = lookup(section, key);
    if (value.empty()) {
        m_show_message("RACEFEED.INIが正常に読み込めませんでした");
        platform::end_program(platform::EndReason::AfterMessage);
    }
    return value;
}

std::string Profile::folder() const {
    const std::u8string text = m_store.windows_directory().u8string();
    return std::string(text.begin(), text.end());
}

std::string Profile::lookup(std::string_view section, std::string_view key) const {
    return lookup(RACEFEED_INI, section, key);
}

std::string Profile::lookup(std::string_view file, std::string_view section, std::string_view key) const {
    return m_store.get(file, section, key);
}

void Profile::INI_WRITE(std::string_view section, std::string_view key, std::string_view value) const {
    m_store.write(RACEFEED_INI, section, key, value);
}

} // namespace profile
