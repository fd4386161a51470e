#include "platform/language.h"

#include <windows.h>

namespace platform {

Language user_language() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese
                                                                        : Language::English;
}

} // namespace platform
