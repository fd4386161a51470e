#include "platform/profile_store/profile_utf16.h"
#include "platform/virtual_store.h"
#include "platform/windows_image.h"
#include "support/program_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// What Windows makes of a terminal's file, and the rules it virtualizes a program by: pure, the
// same on every build (the Windows suite holds real images of both toolchains to them too).
namespace {

using platform::ProgramImage;
using test_support::manifest_with_level;
using test_support::manifest_without_level;
using test_support::program_image;
using Bits = test_support::ProgramImageSpec::Bits;

TEST(ProgramImages, TellTheArchitectureAndTheProcessManifest) {
    const struct {
        const char* name;
        std::string bytes;
        ProgramImage::Kind kind;
        std::optional<std::string> manifest;
    } cases[] = {
        {"PE32 without resources", program_image({Bits::Bits32, {}}), ProgramImage::Kind::Bits32, {}},
        {"PE32 with a manifest", program_image({Bits::Bits32, manifest_with_level()}),
         ProgramImage::Kind::Bits32, manifest_with_level()},
        {"PE32+ with a manifest", program_image({Bits::Bits64, manifest_without_level()}),
         ProgramImage::Kind::Bits64, manifest_without_level()},
        // The manifest of identifier 2 is a DLL's: no process starts with it.
        {"PE32 with a DLL's manifest",
         program_image({Bits::Bits32, manifest_with_level(), 2}),
         ProgramImage::Kind::Bits32,
         {}},
        {"an empty file", "", ProgramImage::Kind::None, {}},
        {"a batch file", "@echo off\r\nstart hideterm\r\n", ProgramImage::Kind::None, {}},
        {"an MS-DOS program", "MZ" + std::string(200, '\0'), ProgramImage::Kind::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramImage image = platform::read_program_image(c.bytes);
        EXPECT_EQ(image.kind, c.kind);
        EXPECT_EQ(image.manifest, c.manifest);
    }
}

TEST(ProgramImages, DamagedImagesAreReadWithinTheirBytes) {
    const std::string whole = program_image({Bits::Bits32, manifest_with_level()});
    // Every cut of the file short of the manifest's last byte (the section's padding follows).
    for (std::size_t size = 0; size < 0x400 + 0x58 + manifest_with_level().size(); ++size) {
        const ProgramImage image = platform::read_program_image(std::string_view(whole).substr(0, size));
        EXPECT_FALSE(image.manifest) << size;
    }
    // Every byte of the headers and the resource table set to all ones: a few reads, each of a
    // bounded size, whatever the counts and offsets say (a directory may lead to itself).
    for (std::size_t at = 0; at < 0x400 + 0x58; ++at) {
        std::string damaged = whole;
        damaged[at] = '\xFF';
        int reads = 0;
        std::size_t largest = 0;
        platform::read_program_image([&](std::uint64_t offset, std::size_t length) {
            ++reads;
            largest = std::max(largest, length);
            return offset < damaged.size() ? damaged.substr(offset, length) : std::string();
        });
        EXPECT_LE(reads, 12) << at;
        EXPECT_LE(largest, 0xFFFFu * 40) << at;
    }
    std::string looping = whole;
    looping[0x42C] = 0x00; // the name's entry leads back to the table's root
    EXPECT_FALSE(platform::read_program_image(looping).manifest);
}

TEST(Manifests, NameAnExecutionLevelOnlyInAnElement) {
    const struct {
        const char* name;
        std::string manifest;
        bool names_level;
    } cases[] = {
        {"asInvoker", manifest_with_level(), true},
        {"requireAdministrator", manifest_with_level("requireAdministrator"), true},
        {"common controls only", manifest_without_level(), false},
        {"empty", "", false},
        {"with a namespace prefix",
         "<asmv1:assembly xmlns:asmv1=\"urn:schemas-microsoft-com:asm.v1\" xmlns:asmv3=\"urn:schemas-"
         "microsoft-com:asm.v3\"><asmv3:trustInfo><asmv3:security><asmv3:requestedPrivileges>"
         "<asmv3:requestedExecutionLevel level=\"asInvoker\"/></asmv3:requestedPrivileges>"
         "</asmv3:security></asmv3:trustInfo></asmv1:assembly>",
         true},
        {"UTF-16 with its mark", "\xFF\xFE" + platform::utf8_to_utf16le(manifest_with_level()), true},
        {"in a comment", "<assembly><!-- <requestedExecutionLevel level=\"asInvoker\"/> --></assembly>",
         false},
        {"in CDATA", "<assembly><![CDATA[<requestedExecutionLevel level=\"asInvoker\"/>]]></assembly>",
         false},
        {"in an attribute's value",
         "<assembly><description text='> <requestedExecutionLevel level=\"x\"/>'/></assembly>", false},
        {"a longer name", "<assembly><requestedExecutionLevels/></assembly>", false},
        {"cut in its name", "<assembly><requestedExecutionLev", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::names_execution_level(c.manifest), c.names_level);
    }
}

TEST(Virtualization, OfAProgramFollowsItsImageAndManifest) {
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::string image;
        std::optional<std::string> external_manifest;
        bool virtualized;
    } cases[] = {
        {"PE32, no manifest", program_image({Bits::Bits32, {}}), none, true},
        {"PE32, a manifest without a level", program_image({Bits::Bits32, manifest_without_level()}), none,
         true},
        {"PE32, asInvoker", program_image({Bits::Bits32, manifest_with_level()}), none, false},
        {"PE32, asInvoker beside it", program_image({Bits::Bits32, {}}), manifest_with_level(), false},
        {"PE32, its own manifest over the one beside it",
         program_image({Bits::Bits32, manifest_without_level()}), manifest_with_level(), true},
        {"PE32+, no manifest", program_image({Bits::Bits64, {}}), none, false},
        {"no image", "", none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::virtualizes_program(platform::read_program_image(c.image), c.external_manifest),
                  c.virtualized);
    }
}

TEST(Virtualization, OfAUserFollowsTheTokenAndThePolicy) {
    const struct {
        const char* name;
        platform::VirtualizationFacts facts;
        bool virtualized;
    } cases[] = {
        {"an elevated token", {false, 1, 1}, false},
        {"a standard token, the policy's values missing", {true, {}, {}}, true},
        {"a standard token, both on", {true, 1, 1}, true},
        {"User Account Control off", {true, 0, 1}, false},
        {"virtualization off", {true, 1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::virtualizes_programs_of(c.facts), c.virtualized);
    }
}

TEST(Virtualization, CopiesLiveInTheVirtualStoreBelowTheSameFolders) {
    EXPECT_EQ(platform::virtual_store_folder(R"(C:\Users\競馬\AppData\Local)", R"(C:\Windows)"),
              R"(C:\Users\競馬\AppData\Local\VirtualStore\Windows)");
    EXPECT_EQ(platform::virtual_store_folder(R"(C:\Users\u\AppData\Local\)", R"(D:\WINNT\)"),
              R"(C:\Users\u\AppData\Local\VirtualStore\WINNT)");
    EXPECT_EQ(platform::virtual_store_folder("", R"(C:\Windows)"), std::nullopt);
    EXPECT_EQ(platform::virtual_store_folder(R"(C:\Users\u\AppData\Local)", R"(\\server\share)"),
              std::nullopt);
}

} // namespace
