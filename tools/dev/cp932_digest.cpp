#include "support/cp932_table.h"

#include <cstdio>
#include <iostream>
#include <string_view>

// Prints the digests of code page 932 as this build converts it, in the form the test keeps
// them; with --table, the lines behind them instead, to compare two builds line by line.
int main(int argc, char** argv) {
    platform::Cp932Converter converter;
    if (argc == 2 && std::string_view(argv[1]) == "--table") {
        cp932_table::digest(converter, &std::cout);
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--table]\n", argv[0]);
        return 2;
    }
    const cp932_table::Digest digest = cp932_table::digest(converter);
    std::printf("{0x%016llXULL, %zu, 0x%016llXULL, %zu}\n", static_cast<unsigned long long>(digest.reading),
                digest.characters, static_cast<unsigned long long>(digest.writing), digest.written);
    return 0;
}
