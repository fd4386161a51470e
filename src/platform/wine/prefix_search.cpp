/*
 * Chooses the Wine prefix to work in and explains the choice in lines of text. find_user_prefix
 * ties the parts together: it takes the home folder and environment of the process, lets
 * find_prefix decide, prints what describe makes of the result and returns the chosen path. The
 * search stops at the first source that settles it, so the managers' folders are scanned only when
 * neither WINEPREFIX nor the default prefix does.
 */
#include "platform/wine/prefix_search.h"

#include "platform/profile_store/profile_file.h"
#include "platform/wine/wine_host.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace platform::wine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view terminal_profile = "Hideterm.INI";

struct ManagerFolder {
    std::string_view below_home; // holds one prefix per subfolder
    PrefixSource source;
};

// The order here does not affect which prefix wins, as the results from these folders are sorted
// together.
constexpr ManagerFolder manager_folders[] = {
    {".local/share/bottles/bottles", PrefixSource::Bottles},
    {".var/app/com.usebottles.bottles/data/bottles/bottles", PrefixSource::BottlesFlatpak},
    {".PlayOnLinux/wineprefix", PrefixSource::PlayOnLinux},
};

// The terminal's profile in the prefix's Windows directory, spelled as the profile store finds it.
std::optional<fs::path> terminal_profile_of(const fs::path& prefix) {
    fs::path file = ProfileStore(WineHost(prefix).windows_directory()).host_path(terminal_profile);
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

struct Found {
    PrefixCandidate candidate;
    fs::file_time_type changed;
};

std::vector<Found> managed_prefixes_with_terminal(const fs::path& home) {
    std::vector<Found> found;
    for (const ManagerFolder& manager : manager_folders) {
        std::error_code error;
        // A manager that is not installed has no such folder; opening it sets error and the loop
        // is skipped.
        for (fs::directory_iterator it(home / manager.below_home, error), end; !error && it != end;
             it.increment(error)) {
            // Kept apart from error, which controls the loop: trouble with one entry must not end
            // the scan of the others.
            std::error_code ignored;
            if (!it->is_directory(ignored))
                continue;
            const std::optional<fs::path> profile = terminal_profile_of(it->path());
            if (!profile)
                continue;
            const fs::file_time_type changed = fs::last_write_time(*profile, ignored);
            // A profile whose time cannot be read still counts, but sorts after those with a known
            // time.
            found.push_back({{it->path(), manager.source}, ignored ? fs::file_time_type::min() : changed});
        }
    }
    // Most recent first; equal times in path order, so that the folders' order decides nothing.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.changed != b.changed)
            return a.changed > b.changed;
        return a.candidate.prefix < b.candidate.prefix;
    });
    return found;
}

std::string_view source_name(PrefixSource source) {
    switch (source) {
    case PrefixSource::Wineprefix:
        return "WINEPREFIX";
    case PrefixSource::WineDefault:
        return "Wine's default";
    case PrefixSource::Bottles:
        return "Bottles";
    case PrefixSource::BottlesFlatpak:
        return "Bottles, Flatpak";
    case PrefixSource::PlayOnLinux:
        return "PlayOnLinux";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // about an enumerator left out above.
    return "";
}

std::string named(const PrefixCandidate& candidate) {
    return candidate.prefix.string() + " (" + std::string(source_name(candidate.source)) + ")";
}

} // namespace

std::optional<std::string> process_environment(std::string_view name) {
    // getenv needs a terminated string, which a string_view does not promise, hence the copy.
    if (const char* value = std::getenv(std::string(name).c_str()))
        return std::string(value);
    return std::nullopt;
}

fs::path home_folder(const EnvironmentLookup& environment) {
    if (const std::optional<std::string> home = environment("HOME"); home && !home->empty())
        return *home;
    // Also used when HOME is set but empty; if the password entry gives no folder either, the
    // result is an empty path.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

PrefixChoice find_prefix(const fs::path& home, const EnvironmentLookup& environment) {
    if (const std::optional<std::string> prefix = environment("WINEPREFIX"); prefix && !prefix->empty())
        return {.chosen = {*prefix, PrefixSource::Wineprefix},
                .terminal_profile_found = false,
                .alternatives = {}};

    const PrefixCandidate wine_default{home / ".wine", PrefixSource::WineDefault};
    // A profile here settles it, even when one in a manager's prefix changed more recently.
    if (terminal_profile_of(wine_default.prefix))
        return {.chosen = wine_default, .terminal_profile_found = true, .alternatives = {}};

    const std::vector<Found> found = managed_prefixes_with_terminal(home);
    if (found.empty())
        return {.chosen = wine_default, .terminal_profile_found = false, .alternatives = {}};
    PrefixChoice choice{
        .chosen = found.front().candidate, .terminal_profile_found = true, .alternatives = {}};
    // The list includes the chosen prefix itself, so describe can take its size as the total.
    if (found.size() > 1)
        for (const Found& each : found)
            choice.alternatives.push_back(each.candidate);
    return choice;
}

std::vector<std::string> describe(const PrefixChoice& choice) {
    const std::string in_use = "Wine prefix: " + named(choice.chosen);
    // Must precede the next test: for a named prefix terminal_profile_found is false because
    // find_prefix did not look, not because the profile is missing.
    if (choice.chosen.source == PrefixSource::Wineprefix)
        return {in_use};
    if (!choice.terminal_profile_found)
        return {in_use + "; no Hideterm.INI in it nor in a prefix of Bottles or PlayOnLinux"};
    if (choice.alternatives.empty())
        return {in_use};
    std::vector<std::string> lines{in_use + "; of " + std::to_string(choice.alternatives.size()) +
                                   " prefixes holding Hideterm.INI, the one whose Hideterm.INI changed last"};
    // With three candidates the line above says 3 and this loop adds two lines, skipping the
    // chosen one.
    for (const PrefixCandidate& other : choice.alternatives)
        if (!(other == choice.chosen))
            lines.push_back("  also holding Hideterm.INI: " + named(other) + "; set WINEPREFIX to use it");
    return lines;
}

std::string wine_program(const EnvironmentLookup& environment) {
    if (const std::optional<std::string> wine = environment("WINE"); wine && !wine->empty())
        return *wine;
    return "wine";
}

std::filesystem::path find_user_prefix(std::ostream& notes) {
    const EnvironmentLookup environment = process_environment;
    const PrefixChoice choice = find_prefix(home_folder(environment), environment);
    for (const std::string& line : describe(choice))
        notes << "racefeed: " << line << '\n';
    return choice.chosen.prefix;
}

} // namespace platform::wine
