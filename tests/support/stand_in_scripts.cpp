#include "support/stand_in_scripts.h"

#include "support/files.h"

namespace test_support {

void write_program(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode) {
    std::filesystem::create_directories(path.parent_path());
    write_file(path, bytes);
    std::filesystem::permissions(path, mode);
}

std::string recording_script(const std::filesystem::path& record) {
    return "#!/bin/sh\n{ for argument in \"$@\"; do printf 'argument %s\\n' \"$argument\"; done\n"
           "  printf 'WINEPREFIX %s\\n' \"$WINEPREFIX\"; } >> '" +
           record.string() + "'\n";
}

} // namespace test_support
