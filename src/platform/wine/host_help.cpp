#include "platform/host_help.h"

namespace platform {

std::string_view host_help() {
    return "Environment: WINEPREFIX names the Wine prefix (otherwise the one holding Hideterm.INI among\n"
           "~/.wine and the prefixes of Bottles and PlayOnLinux); WINE names the wine program.\n"
           "See racefeed(1).\n";
}

} // namespace platform
