/*
 * Lays out Wine prefixes under a temporary home and checks which one the search picks and how that
 * choice is put into words. A test fills a Home with add(), sets variables in its map where
 * needed, and then calls choose(), which passes find_prefix the home folder and a lookup over that
 * map. The layout has to be complete before choose(), since the result is compared as it stood at
 * that call. Expected values come from candidate(), which joins paths to the home as add() does,
 * so that they compare equal.
 */
#include "platform/wine/prefix_search.h"
#include "support/temp_prefix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::wine::find_prefix;
using platform::wine::PrefixCandidate;
using platform::wine::PrefixChoice;
using platform::wine::PrefixSource;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* bottles = ".local/share/bottles/bottles";
constexpr const char* flatpak_bottles = ".var/app/com.usebottles.bottles/data/bottles/bottles";
constexpr const char* playonlinux = ".PlayOnLinux/wineprefix";

// One folder below the home that looks like a prefix: its Windows directory, a profile file in
// it (none when `profile` is empty) changed `changed_ago` before the test, and a registry file
// changed just now, which must not count as the terminal's last run.
struct PrefixOnDisk {
    std::string below_home;
    std::string profile = "Hideterm.INI";
    std::chrono::minutes changed_ago = 0min;
    std::string windows = "drive_c/windows";
};

// A temporary home with the prefixes a test lays out in it, and the environment the search sees
// (nothing but what the test puts there).
struct Home {
    test_support::TempFolder folder;
    std::map<std::string, std::string> environment;

    void add(const PrefixOnDisk& prefix) const {
        const fs::path root = folder.path() / prefix.below_home;
        fs::create_directories(root / prefix.windows);
        if (!prefix.profile.empty()) {
            const fs::path file = root / prefix.windows / prefix.profile;
            // A profile such as "Hideterm.INI/sub" makes Hideterm.INI itself a folder, which has
            // to exist before the file in it can be written.
            fs::create_directories(file.parent_path());
            test_support::write_file(file, "[HideTerm]\r\nExeDir=C:\\HTERM\r\n");
            // Has to follow the write, which sets the time to now; 90min then puts the change an
            // hour and a half back.
            fs::last_write_time(file, fs::file_time_type::clock::now() - prefix.changed_ago);
        }
        test_support::write_file(root / "user.reg", "WINE REGISTRY Version 2\n");
    }

    PrefixChoice choose() const {
        return find_prefix(folder.path(), [this](std::string_view name) -> std::optional<std::string> {
            const auto found = environment.find(std::string(name));
            // An unset variable gives nullopt while one set to "" gives an empty string, so the
            // search is shown both states.
            if (found == environment.end())
                return std::nullopt;
            return found->second;
        });
    }
    PrefixCandidate candidate(const std::string& below_home, PrefixSource source) const {
        return {folder.path() / below_home, source};
    }
};

TEST(PrefixSearchTest, ChoosesThePrefixWhoseWindowsDirectoryHoldsTheTerminalProfile) {
    struct Case {
        const char* name;
        std::vector<PrefixOnDisk> prefixes;
        std::string chosen; // below the home
        PrefixSource source;
        bool found;
    };
    const std::string bottle = std::string(bottles) + "/Hideterm";
    // In the second row ~/.wine changed 60 minutes ago and the bottle 1 minute ago, yet ~/.wine is
    // expected: when it holds the profile, age is not compared. In the row of passed-over
    // prefixes, Empty, Elsewhere and Folder drop out, leaving Real although its profile is 30
    // minutes old.
    const Case cases[] = {
        {"nothing anywhere: Wine's default", {}, ".wine", PrefixSource::WineDefault, false},
        {"~/.wine holds it, before a newer bottle",
         {{".wine", "Hideterm.INI", 60min}, {bottle, "Hideterm.INI", 1min}},
         ".wine",
         PrefixSource::WineDefault,
         true},
        {"~/.wine without it, a bottle with it",
         {{".wine", ""}, {bottle}},
         bottle,
         PrefixSource::Bottles,
         true},
        {"a bottle of the Flatpak",
         {{std::string(flatpak_bottles) + "/Term"}},
         std::string(flatpak_bottles) + "/Term",
         PrefixSource::BottlesFlatpak,
         true},
        {"PlayOnLinux, names in other case",
         {{std::string(playonlinux) + "/HideTerm", "HIDETERM.INI", 0min, "DRIVE_C/WINDOWS"}},
         std::string(playonlinux) + "/HideTerm",
         PrefixSource::PlayOnLinux,
         true},
        {"prefixes without it, a profile outside the Windows directory and a folder of that name are "
         "passed over",
         {{std::string(bottles) + "/Empty", ""},
          {std::string(bottles) + "/Elsewhere", "Hideterm.INI", 0min, "drive_c"},
          {std::string(bottles) + "/Folder", "Hideterm.INI/sub"},
          {std::string(playonlinux) + "/Real", "Hideterm.INI", 30min}},
         std::string(playonlinux) + "/Real",
         PrefixSource::PlayOnLinux,
         true},
        {"a profile no manager keeps is not found",
         {{"Games/term", "Hideterm.INI"}},
         ".wine",
         PrefixSource::WineDefault,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        for (const PrefixOnDisk& prefix : c.prefixes)
            home.add(prefix);
        const PrefixChoice choice = home.choose();
        EXPECT_EQ(choice.chosen, home.candidate(c.chosen, c.source));
        EXPECT_EQ(choice.terminal_profile_found, c.found);
        // No row has two managed prefixes with a usable profile, and ~/.wine wins outright, so
        // there is never a rival to list.
        EXPECT_TRUE(choice.alternatives.empty());
    }
}

TEST(PrefixSearchTest, OfSeveralTheOneWhoseTerminalProfileChangedLastIsNamed) {
    Home home;
    // It must stay without a profile: with one, ~/.wine would be chosen and the ages below would
    // not matter.
    home.add({".wine", ""});
    // The ages are added as 90, 5 and 600 minutes, so neither the order of adding nor its reverse
    // gives the expected 5, 90, 600. Older also gets its registry file last, so a search going by
    // that file would name the wrong prefix.
    home.add({std::string(bottles) + "/Old", "Hideterm.INI", 90min});
    home.add({std::string(playonlinux) + "/Recent", "hideterm.ini", 5min});
    home.add({std::string(flatpak_bottles) + "/Older", "Hideterm.INI", 600min});
    const PrefixChoice choice = home.choose();

    const PrefixCandidate recent =
        home.candidate(std::string(playonlinux) + "/Recent", PrefixSource::PlayOnLinux);
    const PrefixCandidate old = home.candidate(std::string(bottles) + "/Old", PrefixSource::Bottles);
    const PrefixCandidate older =
        home.candidate(std::string(flatpak_bottles) + "/Older", PrefixSource::BottlesFlatpak);
    EXPECT_EQ(choice.chosen, recent);
    // The chosen prefix is itself in the list, first, and the others follow from newest to oldest.
    EXPECT_THAT(choice.alternatives, ElementsAre(recent, old, older));

    const std::vector<std::string> lines = platform::wine::describe(choice);
    // One line for the choice and one for each of the two others; the size is asserted because the
    // lines are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], HasSubstr(recent.prefix.string() + " (PlayOnLinux)"));
    EXPECT_THAT(lines[0],
                HasSubstr("of 3 prefixes holding Hideterm.INI, the one whose Hideterm.INI changed last"));
    EXPECT_THAT(lines[1], HasSubstr(old.prefix.string() + " (Bottles)"));
    EXPECT_THAT(lines[2], HasSubstr(older.prefix.string() + " (Bottles, Flatpak)"));
}

TEST(PrefixSearchTest, WineprefixWinsOverEverythingUnlessEmpty) {
    Home home;
    home.add({".wine"});
    home.add({std::string(bottles) + "/Newer"});
    // The test does not create this folder, so the variable's value has to be taken without a
    // profile being found there.
    home.environment["WINEPREFIX"] = "/opt/prefixes/term";
    const PrefixChoice named = home.choose();
    EXPECT_EQ(named.chosen, (PrefixCandidate{"/opt/prefixes/term", PrefixSource::Wineprefix}));
    EXPECT_TRUE(named.alternatives.empty());
    EXPECT_THAT(platform::wine::describe(named), ElementsAre("Wine prefix: /opt/prefixes/term (WINEPREFIX)"));

    // An empty value counts as unset, so the choice falls back to ~/.wine, which holds a profile.
    home.environment["WINEPREFIX"] = "";
    EXPECT_EQ(home.choose().chosen, home.candidate(".wine", PrefixSource::WineDefault));
}

TEST(PrefixSearchTest, DescriptionSaysWhenTheTerminalProfileIsNowhere) {
    Home home;
    const PrefixChoice choice = home.choose();
    EXPECT_THAT(platform::wine::describe(choice),
                ElementsAre("Wine prefix: " + (home.folder.path() / ".wine").string() +
                            " (Wine's default); no Hideterm.INI in it nor in a prefix of Bottles or "
                            "PlayOnLinux"));
}

} // namespace
