#pragma once

#include "fuzz_support.h"
#include "reference_profile.h"

#include "platform/profile_store/profile_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The input the profile targets share (fuzz_profile over bytes in memory, fuzz_profile_store
// over real files): a profile file's bytes, the marker "|CALLS|", a header byte, then a few
// calls of get and write, decoded as fuzz_profile.cpp describes; and the format functions called
// on blocks of exactly their bytes, beside the reference model, in the file's encoding.
namespace racefeed_fuzz {

// A name or a value as the program holds it (UTF-8) and as each kind of file holds it. Bytes
// taken from the input are all three at once, whatever they are.
struct Text {
    std::string utf8;
    std::string cp932;
    std::string utf16;
};

enum class Encoding { Cp932, Utf16 };

Encoding encoding_of(std::string_view file);
const std::string& in(const Text& text, Encoding encoding);
std::string utf16(std::string_view ascii);

struct Call {
    bool write = false;
    Text section;
    Text key;
    Text value;
    // The same texts in the file's encoding, each in a block of exactly its bytes, for the
    // functions under test.
    std::optional<TightBytes> tight_section;
    std::optional<TightBytes> tight_key;
    std::optional<TightBytes> tight_value;
};

struct ProfileInput {
    std::string_view file;
    std::uint8_t header = 0;
    std::vector<Call> calls;
};

ProfileInput decode_profile_input(std::string_view input);

// The functions under test in the file's encoding. They get their bytes in blocks of exactly
// their size (a TightBytes each, or a call's tight texts), so that a read past the end of the
// file or of a name is reported.
std::string read_in(Encoding encoding, std::string_view tight_file, std::string_view tight_section,
                    std::string_view tight_key);
std::optional<platform::ProfileEdit> edit_in(Encoding encoding, std::string_view tight_file,
                                             std::string_view tight_section, std::string_view tight_key,
                                             std::string_view tight_value);
// The same on any bytes, copied into such blocks first.
std::string read_tight(Encoding encoding, std::string_view file, std::string_view section,
                       std::string_view key);
std::optional<std::string> write_tight(Encoding encoding, std::string_view file, std::string_view section,
                                       std::string_view key, std::string_view value);

// The reference model in the file's encoding.
std::string reference_read(Encoding encoding, std::string_view file, std::string_view section,
                           std::string_view key);
std::optional<reference::Edit> reference_write(Encoding encoding, std::string_view file,
                                               std::string_view section, std::string_view key,
                                               std::string_view value);
std::string reference_value_as_read(Encoding encoding, std::string_view value);
bool reference_same_name(Encoding encoding, std::string_view a, std::string_view b);

std::string describe(std::string_view file, const Call& call);

} // namespace racefeed_fuzz
