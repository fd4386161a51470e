#include "platform/windows/arguments.h"

#include "platform/windows_common/wide_text.h"

#include <windows.h>

namespace platform::windows {

namespace {

bool is_blank(wchar_t character) {
    return character == L' ' || character == L'\t';
}

} // namespace

std::vector<std::wstring> split_command_line(std::wstring_view line) {
    std::vector<std::wstring> words;
    std::size_t i = 0;
    // The program's name knows no escapes.
    std::wstring name;
    if (i < line.size() && line[i] == L'"') {
        for (++i; i < line.size() && line[i] != L'"'; ++i)
            name += line[i];
        if (i < line.size())
            ++i;
    } else {
        for (; i < line.size() && !is_blank(line[i]); ++i)
            name += line[i];
    }
    words.push_back(name);

    while (true) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::wstring word;
        // 1 inside quotes; it counts up to 3 over a run of quotes, a third one being a quote of
        // the word's own.
        int quotes = 0;
        std::size_t backslashes = 0;
        while (i < line.size() && (quotes != 0 || !is_blank(line[i]))) {
            const wchar_t character = line[i++];
            if (character == L'\\') {
                word += character;
                ++backslashes;
                continue;
            }
            if (character != L'"') {
                word += character;
                backslashes = 0;
                continue;
            }
            // Backslashes before a quote: half of them stay; an odd one left over makes the quote
            // the word's own, otherwise the quote opens or closes.
            word.erase(word.size() - backslashes / 2);
            if (backslashes % 2 == 1)
                word.back() = L'"';
            else
                ++quotes;
            backslashes = 0;
            for (; i < line.size() && line[i] == L'"'; ++i) {
                if (++quotes == 3) {
                    word += L'"';
                    quotes = 0;
                }
            }
            if (quotes == 2)
                quotes = 0;
        }
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> program_arguments() {
    const std::vector<std::wstring> words = split_command_line(::GetCommandLineW());
    std::vector<std::string> arguments;
    for (std::size_t i = 1; i < words.size(); ++i)
        arguments.push_back(windows_common::to_utf8(words[i]));
    return arguments;
}

} // namespace platform::windows
