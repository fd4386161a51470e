#include "platform/windows/windows_host.h"

namespace platform::windows {

std::string_view WindowsHost::help(Language language) {
    if (language == Language::Japanese)
        return "ファイル: %WINDIR%\\RACEFEED.INI（このプログラムの設定ファイル）と\n"
               "%WINDIR%\\Hideterm.INI（秀Termの設定ファイル）。Windows ディレクトリ（ふつうは\n"
               "C:\\Windows）にあり、秀Termはここから読みます。ユーザー アカウント制御のもとで\n"
               "管理者として実行していないユーザーはここに書き込めないため、Windows は\n"
               "マニフェストに実行レベルのない 32 ビットの秀Termが書き込むファイルのコピーを\n"
               "%LOCALAPPDATA%\\VirtualStore\\Windows に作り、秀Termは以後そのコピーを読みます。\n"
               "そのような秀Termのときは、このプログラムも同じコピーを読み書きします（Windows\n"
               "ディレクトリが拒んだ最初の書き込みで、Windows と同じように作ります）。\n"
               "racefeed.com はコンソールに出力します。racefeed.exe が出力するのはリダイレクト\n"
               "したときだけで、コンソールなしで起動したとき（タスク スケジューラやショート\n"
               "カットから）は、メッセージをメッセージボックスで表示します。\n";
    return "Files: %WINDIR%\\RACEFEED.INI, the program's profile, and %WINDIR%\\Hideterm.INI,\n"
           "the terminal's, in the Windows directory (usually C:\\Windows), where the\n"
           "terminal reads them. Under User Account Control a user who is not elevated may\n"
           "not write there: Windows then gives a 32-bit terminal whose manifest names no\n"
           "execution level a copy of the file it writes, in\n"
           "%LOCALAPPDATA%\\VirtualStore\\Windows, and that terminal reads the copy from then\n"
           "on. For such a terminal the program reads and writes that copy too (making it\n"
           "at its first write that the Windows directory refuses): it uses the file the\n"
           "terminal reads.\n"
           "racefeed.com prints on the console. racefeed.exe prints only where its output\n"
           "is redirected; started with no console (from Task Scheduler or a shortcut), it\n"
           "shows its messages in its message box.\n";
}

} // namespace platform::windows
