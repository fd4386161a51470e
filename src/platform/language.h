#pragma once

namespace platform {

// The language the command line speaks to its user: Japanese where the user's language is
// Japanese, English otherwise. The build's host answers it: the locale the messages are read
// in on Linux (the first of LC_ALL, LC_MESSAGES and LANG that is set), the user's interface
// language on Windows. The windows speak Japanese whatever it says.
enum class Language { English, Japanese };

Language user_language();

} // namespace platform
