// The program's own splitting of its wide command line, held to the shell's CommandLineToArgvW,
// whose words it must give.

#include "platform/windows/arguments.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> shell_words(const std::wstring& line) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> split(words, words + count);
    LocalFree(words);
    return split;
}

TEST(CommandLineWords, SplitAsTheShellSplitsThem) {
    const std::wstring lines[] = {
        L"racefeed.com",
        L"racefeed.com --reserve 出馬表 東京 latest",
        L"\"C:\\Program Files\\RACEFEED\\racefeed.com\" --clear  \t --reserve 競走馬＋出馬表 一括 96-08-31+3",
        L"racefeed \"two words\" \"\" end ",
        L"C:\\x\\racefeed.com a\\b \\\\server\\share\\ c\\\\\"d e\"",
        L"racefeed \\\"quoted\\\" \"in \\\"quotes\\\" here\" a\\\\\\\"b",
        L"racefeed \"a\"\"b\" \"a\"\"\"b\" a\"\"\"\"b \"\"\"\"\"\" x",
        L"\"racefeed\"more --list",
        L"\"unterminated name",
        L"racefeed \"unterminated argument",
    };
    for (const std::wstring& line : lines) {
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        EXPECT_EQ(platform::windows::split_command_line(line), shell_words(line));
    }
}

} // namespace
