#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

// Reads one environment variable; std::nullopt when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> process_environment(std::string_view name);

// $HOME when set and not empty, otherwise the user's entry in the password database.
std::filesystem::path home_folder(const EnvironmentLookup& environment);

// Where a prefix came from: named by the user, Wine's own default, or one that a prefix
// manager keeps.
enum class PrefixSource { Wineprefix, WineDefault, Bottles, BottlesFlatpak, PlayOnLinux };

struct PrefixCandidate {
    std::filesystem::path prefix;
    PrefixSource source;
    bool operator==(const PrefixCandidate&) const = default;
};

// The prefix the program works in and how it was chosen.
struct PrefixChoice {
    PrefixCandidate chosen;
    // Whether the chosen prefix's Windows directory holds the terminal's profile. Not looked at
    // for a prefix the user named.
    bool terminal_profile_found = false;
    // The managers' prefixes that hold the terminal's profile, most recently changed profile
    // first (the chosen one), when more than one does; empty otherwise.
    std::vector<PrefixCandidate> alternatives;
};

// Finds the Wine prefix the terminal lives in, looking only at folders below `home`:
// $WINEPREFIX when set and not empty, whatever it holds; else ~/.wine when its Windows directory
// holds Hideterm.INI; else the prefixes Bottles (its own and its Flatpak's data folder) and
// PlayOnLinux keep, the one whose Windows directory holds Hideterm.INI. When several do, the one
// whose Hideterm.INI was changed last wins: the terminal writes its profile as it runs, so that
// is the terminal used most recently. With none anywhere, ~/.wine. Names match ignoring ASCII
// case, as in Wine.
PrefixChoice find_prefix(const std::filesystem::path& home, const EnvironmentLookup& environment);

// The lines that tell the user which prefix is in use and why, and the other candidates when
// there were several.
std::vector<std::string> describe(const PrefixChoice& choice);

// The prefix for this process's user (find_prefix over its home and environment), with the lines
// of describe() written to `notes`, one a line.
std::filesystem::path find_user_prefix(std::ostream& notes);

// The wine program that runs Windows programs: $WINE when set and not empty (a path, or a name
// looked up on PATH, as winetricks takes it), otherwise "wine".
std::string wine_program(const EnvironmentLookup& environment);

} // namespace platform::wine
