#include "platform/host_help.h"

namespace platform {

std::string_view host_help(Language language) {
    if (language == Language::Japanese)
        return "ファイル: %WINDIR%\\RACEFEED.INI（このプログラムの設定ファイル）と\n"
               "%WINDIR%\\Hideterm.INI（秀Termの設定ファイル）。Windows ディレクトリ（ふつうは\n"
               "C:\\Windows）にあります。\n"
               "racefeed.com はコンソールに出力します。racefeed.exe が出力するのはリダイレクト\n"
               "したときだけで、コンソールなしで起動したとき（タスク スケジューラやショート\n"
               "カットから）は、メッセージをメッセージボックスで表示します。\n";
    return "Files: %WINDIR%\\RACEFEED.INI, the program's profile, and %WINDIR%\\Hideterm.INI,\n"
           "the terminal's, in the Windows directory (usually C:\\Windows).\n"
           "racefeed.com prints on the console. racefeed.exe prints only where its output\n"
           "is redirected; started with no console (from Task Scheduler or a shortcut), it\n"
           "shows its messages in its message box.\n";
}

} // namespace platform
