#include "platform/wine/wine_host.h"

namespace platform::wine {

std::string_view WineHost::help(Language language) {
    if (language == Language::Japanese)
        return "環境変数: WINEPREFIX は Wine のプレフィックスです（ないときは ~/.wine と\n"
               "Bottles、PlayOnLinux のプレフィックスのうち Hideterm.INI のあるもの）。WINE は\n"
               "秀Termを動かす wine のプログラムです。詳しくは racefeed(1) にあります。\n";
    return "Environment: WINEPREFIX names the Wine prefix (otherwise the one holding\n"
           "Hideterm.INI among ~/.wine and the prefixes of Bottles and PlayOnLinux); WINE\n"
           "names the wine program. See racefeed(1).\n";
}

} // namespace platform::wine
