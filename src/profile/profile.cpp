#include "profile/profile.h"

#include "platform/error.h"

namespace profile {

platform::ProfileTransaction Profile::transaction() const {
    return platform::ProfileTransaction(m_store, RACEFEED_INI);
}

Profile Profile::through(platform::ProfileTransaction& transaction) const {
    Profile bound = *this;
    bound.m_transaction = &transaction;
    return bound;
}

std::string Profile::INI_READ(std::string_view section, std::string_view key) const {
    std::string value = lookup(section, key);
    if (value.empty())
        strict_read_failed();
    return value;
}

void Profile::strict_read_failed() const {
    m_show_message("RACEFEED.INIが正常に読み込めませんでした");
    platform::end_program(platform::EndReason::AfterMessage);
}

std::string Profile::folders_of(std::string_view file) const {
    std::string text;
    for (const std::filesystem::path& folder : m_store.folders_of(file)) {
        const std::u8string name = folder.u8string();
        text += text.empty() ? "" : "\r";
        text.append(name.begin(), name.end());
    }
    return text;
}

std::string Profile::lookup(std::string_view section, std::string_view key) const {
    return lookup(RACEFEED_INI, section, key);
}

std::string Profile::lookup(std::string_view file, std::string_view section, std::string_view key) const {
    if (m_transaction && file == RACEFEED_INI)
        return m_transaction->get(section, key);
    return m_store.get(file, section, key);
}

void Profile::INI_WRITE(std::string_view section, std::string_view key, std::string_view value) const {
    if (m_transaction)
        m_transaction->write(section, key, value);
    else
        m_store.write(RACEFEED_INI, section, key, value);
}

} // namespace profile
