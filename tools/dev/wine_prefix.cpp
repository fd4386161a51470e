#include "platform/wine/prefix_search.h"

#include <iostream>

// Prints the Wine prefix the program would work in, chosen by the program's own search over
// this process's home and environment, so that scripts/run.sh need not search itself. Exit
// status 0 when the user named the prefix or it holds the terminal's profile, 1 when the program
// would find no terminal there.
int main(int argc, char**) {
    if (argc != 1) {
        std::cerr << "usage: racefeed_wine_prefix\n";
        return 2;
    }
    using namespace platform::wine;
    const EnvironmentLookup environment = process_environment;
    const PrefixChoice choice = find_prefix(home_folder(environment), environment);
    std::cout << choice.chosen.prefix.string() << '\n';
    return choice.chosen.source == PrefixSource::Wineprefix || choice.terminal_profile_found ? 0 : 1;
}
