#include "platform/language.h"

#include <cstdlib>
#include <string_view>

namespace platform {

Language user_language() {
    // The order in which the C library chooses the locale of its messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string_view locale = value;
        return locale == "ja" || locale.starts_with("ja_") || locale.starts_with("ja.") ? Language::Japanese
                                                                                        : Language::English;
    }
    return Language::English;
}

} // namespace platform
