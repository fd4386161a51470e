#include "program/command_line.h"

#include "platform/host.h"

namespace program {

using platform::Language;

namespace {

// Every line of the help fits an 80-column console: at most 79 columns, a Japanese character
// taking two.
constexpr std::string_view usage_english =
    "Usage: racefeed [--list | --connect | --help | --version]\n"
    "       racefeed CHANGE... [--connect]\n"
    "CHANGE is one of --reserve KIND COURSE CHOICE..., --reserve PERSONNEL,\n"
    "--cancel KIND [COURSE], --cancel PERSONNEL and --clear.\n";

constexpr std::string_view usage_japanese =
    "使い方: racefeed [--list | --connect | --help | --version]\n"
    "        racefeed 変更... [--connect]\n"
    "変更は --reserve 種別 競馬場 選択...、--reserve リスト、\n"
    "--cancel 種別 [競馬場]、--cancel リスト、--clear のどれかです。\n";

constexpr std::string_view examples = "  racefeed --reserve 出馬表 東京 latest previous\n"
                                      "  racefeed --reserve SEI ALL 24-06-01+2\n"
                                      "  racefeed --reserve jockeys\n"
                                      "  racefeed --cancel DEN TOK\n"
                                      "  racefeed --cancel DEN\n"
                                      "  racefeed --cancel special-horses\n"
                                      "  racefeed --clear\n"
                                      "  racefeed --clear --reserve DEN ALL latest --connect\n";

constexpr std::string_view help_english =
    "\n"
    "Without an option, opens the window where the terminal's next connection is\n"
    "reserved. Every start of the window resets the reservations, unless\n"
    "終了時の状態を保存する is ticked.\n"
    "\n"
    "  --list       print the reservation list's lines, as the window shows them\n"
    "  --connect    start the terminal as the connect button does, without a window\n"
    "  --help       print this help\n"
    "  --version    print the version\n"
    "\n"
    "A change rewrites reservations as the window's editors write them. Any number\n"
    "of changes are written together, or none is when one is wrong; the list they\n"
    "leave is then printed as --list prints it, and --connect may follow them.\n"
    "\n"
    "  --reserve KIND COURSE CHOICE...  the course's choices become exactly these\n"
    "  --reserve PERSONNEL              that list is downloaded too\n"
    "  --cancel KIND [COURSE]           nothing more of that course, or of every\n"
    "                                   course of the kind\n"
    "  --cancel PERSONNEL               that list is downloaded no more\n"
    "  --clear                          nothing reserved and the connect-only box\n"
    "                                   unticked, as a start of the window leaves\n"
    "                                   them\n"
    "\n"
    "  KIND       出馬表 成績 競走馬 票数 出馬表概要 競走馬＋出馬表 成績＋票数,\n"
    "             or as the folder menu names them: DEN SEI UMAJ HYO GAI UMAJDEN\n"
    "             SEIHYO\n"
    "  COURSE     札幌 函館 福島 新潟 東京 中山 中京 京都 阪神 小倉 一括,\n"
    "             or SAP HAK FUK NII TOK NAK CYU KYO HAN KOK ALL\n"
    "  CHOICE     latest (最新), previous (１前), or YY-MM-DD+N: N days from that\n"
    "             date, each field of one or two digits, as the course editor\n"
    "             takes them\n"
    "  PERSONNEL  jockeys (騎手), trainers (調教師),\n"
    "             special-races (特別登録馬（レース）),\n"
    "             special-horses (特別登録馬（競走馬）)\n"
    "  Names in ASCII are taken in any case.\n"
    "\n"
    "Examples:\n";

constexpr std::string_view closing_english =
    "\n"
    "Only the changes write the profile; --list and --connect read it. Exit status:\n"
    "0 when done; 1 when the terminal was not started, or the profile lacks a value\n"
    "or cannot be read or written; 2 for a wrong command line, or no profile yet.\n"
    "\n";

constexpr std::string_view help_japanese =
    "\n"
    "オプションなしでは、秀Termの次回の接続で何をダウンロードするかを予約する\n"
    "ウィンドウを開きます。「終了時の状態を保存する」にチェックがないと、\n"
    "ウィンドウを起動するたびに予約はすべて取り消されます。\n"
    "\n"
    "  --list       予約の一覧の各行を、ウィンドウの表示どおりに出力します\n"
    "  --connect    接続ボタンと同じことを、ウィンドウなしで行います\n"
    "  --help       このヘルプを出力します\n"
    "  --version    バージョンを出力します\n"
    "\n"
    "変更は、ウィンドウの編集画面が書くとおりに予約を書き換えます。いくつ並べても\n"
    "一度に書き込み（一つでも誤りがあれば何も書き込みません）、そのあと --list と\n"
    "同じく予約の一覧を出力します。最後に --connect を続けることもできます。\n"
    "\n"
    "  --reserve 種別 競馬場 選択...  その競馬場の予約をちょうどこの選択にします\n"
    "  --reserve リスト               そのリストもダウンロードします\n"
    "  --cancel 種別 [競馬場]         その競馬場（省略するとその種別のすべての\n"
    "                                 競馬場）の予約を取り消します\n"
    "  --cancel リスト                そのリストの予約を取り消します\n"
    "  --clear                        予約をすべて取り消し、接続のみのチェックを\n"
    "                                 外します（ウィンドウの起動時と同じ）\n"
    "\n"
    "  種別    出馬表 成績 競走馬 票数 出馬表概要 競走馬＋出馬表 成績＋票数、\n"
    "          またはフォルダのメニューの名前 DEN SEI UMAJ HYO GAI UMAJDEN SEIHYO\n"
    "  競馬場  札幌 函館 福島 新潟 東京 中山 中京 京都 阪神 小倉 一括、\n"
    "          または SAP HAK FUK NII TOK NAK CYU KYO HAN KOK ALL\n"
    "  選択    latest（最新）、previous（１前）、YY-MM-DD+N（その日から N 日分。\n"
    "          年・月・日・日数はそれぞれ 1 桁か 2 桁で、編集画面と同じ）\n"
    "  リスト  jockeys（騎手）、trainers（調教師）、\n"
    "          special-races（特別登録馬（レース））、\n"
    "          special-horses（特別登録馬（競走馬））\n"
    "  英字の名前は大文字でも小文字でもかまいません。\n"
    "\n"
    "例:\n";

constexpr std::string_view closing_japanese =
    "\n"
    "設定ファイルに書き込むのは変更だけで、--list と --connect は読むだけです。\n"
    "終了コード: 0 は完了。1 は秀Termを起動できなかったとき、設定ファイルに値が\n"
    "ないとき、または設定ファイルを読み書きできないとき。2 はコマンドラインの\n"
    "誤りか、設定ファイルがまだないとき。\n"
    "\n";

std::string_view usage(Language language) {
    return language == Language::Japanese ? usage_japanese : usage_english;
}

} // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    return parse_command_line(arguments, platform::user_language());
}

CommandLine parse_command_line(const std::vector<std::string>& arguments, Language language) {
    if (arguments.empty())
        return {.command = Command::Window, .language = language};
    if (arguments.size() == 1) {
        const std::string& option = arguments.front();
        for (const auto& [name, command] :
             {std::pair("--list", Command::List), std::pair("--connect", Command::Connect),
              std::pair("--help", Command::Help), std::pair("--version", Command::Version)})
            if (option == name)
                return {.command = command, .language = language};
    }
    // Anything else is changes, or wrong: the reader of the changes tells which.
    ChangeWords read = read_changes(arguments, language);
    if (!read.error.empty()) {
        CommandLine line{.command = Command::Invalid, .language = language};
        line.error = std::move(read.error);
        return line;
    }
    CommandLine line{.command = Command::Change, .language = language};
    line.changes = std::move(read.changes);
    line.connect = read.connect;
    return line;
}

int run_command(const CommandLine& line, const HostMaker& host, const std::function<int()>& window,
                std::ostream& out, std::ostream& errors, platform::ui::ConsoleToolkit& messages) {
    switch (line.command) {
    case Command::Window:
        return window();
    case Command::List:
        return run_list(*host.make(), out, messages);
    case Command::Connect:
        return run_connect(*host.make(), messages);
    case Command::Change: {
        // The changes are in the file before the terminal starts to read it.
        const auto made = host.make();
        const int status = run_changes(*made, line.changes, line.language, out, errors, messages);
        return status == 0 && line.connect ? run_connect(*made, messages) : status;
    }
    default:
        return print_information(line, host.help(line.language), out, errors);
    }
}

int print_information(const CommandLine& line, std::string_view host_help, std::ostream& out,
                      std::ostream& errors) {
    const bool japanese = line.language == Language::Japanese;
    switch (line.command) {
    case Command::Help:
        out << usage(line.language) << (japanese ? help_japanese : help_english) << examples
            << (japanese ? closing_japanese : closing_english) << host_help;
        return 0;
    case Command::Version:
        out << "racefeed " << RACEFEED_VERSION << '\n';
        return 0;
    default:
        break;
    }
    print_wrong_use(line.error, line.language, errors);
    return 2;
}

void print_wrong_use(std::string_view error, Language language, std::ostream& errors) {
    errors << "racefeed: " << error << '\n' << usage(language);
}

int output_status(int status, const std::optional<std::string>& lost, Language language,
                  std::ostream& errors) {
    if (!lost)
        return status;
    errors << "racefeed: "
           << (language == Language::Japanese ? "出力を書き込めませんでした: "
                                              : "the output could not be written: ")
           << *lost << '\n'
           << std::flush;
    return 1;
}

} // namespace program
