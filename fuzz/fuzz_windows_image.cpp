// What Windows makes of a terminal's program file, from arbitrary bytes.
//
// An input is the bytes of a program file. Reading its image must stay within them and end: a
// manifest found is some of the input's own bytes and within the bound, and a file that is no
// image has none. A manifest's text must be read alike in UTF-8 and in UTF-16 with its mark, as
// Windows reads both: for text of ASCII characters, whether it names an execution level is the
// same answer in either.

#include "fuzz_support.h"

#include "platform/profile_store/profile_utf16.h"
#include "platform/windows_image.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using racefeed_fuzz::escaped;
using racefeed_fuzz::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const platform::ProgramImage image = platform::read_program_image(input);
    if (image.kind == platform::ProgramImage::Kind::None)
        require(!image.manifest, "a manifest of no image");
    if (image.manifest) {
        require(image.manifest->size() <= platform::max_manifest_bytes, "a manifest past the bound");
        require(input.find(*image.manifest) != std::string_view::npos, "a manifest of other bytes",
                [&] { return escaped(*image.manifest); });
        platform::names_execution_level(*image.manifest);
    }
    const bool names_level = platform::names_execution_level(input);
    if (std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        require(platform::names_execution_level("\xFF\xFE" + platform::utf8_to_utf16le(input)) == names_level,
                "UTF-16 read otherwise than UTF-8", [&] { return escaped(input); });
    return 0;
}
