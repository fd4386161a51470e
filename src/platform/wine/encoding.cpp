#include "platform/encoding.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view question_mark = "?";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD"; // U+FFFD

// A refused code page 932 character spans what the profile parser counts as one character.
std::size_t refused_cp932_length(std::string_view rest) {
    return cp932_character_length(rest, 0);
}

using RefusedLength = std::size_t (*)(std::string_view);

// Without the converter (no gconv modules installed) ASCII still passes; everything else is refused.
std::string convert_ascii_only(std::string_view input, std::string_view replacement,
                               RefusedLength refused_length) {
    std::string output;
    for (std::size_t i = 0; i < input.size();) {
        if (static_cast<unsigned char>(input[i]) < 0x80) {
            output += input[i++];
        } else {
            output += replacement;
            i += refused_length(input.substr(i));
        }
    }
    return output;
}

const iconv_t no_descriptor = reinterpret_cast<iconv_t>(-1);

std::string convert(iconv_t descriptor, std::string_view input, std::string_view replacement,
                    RefusedLength refused_length) {
    // Both encodings hold ASCII as itself (code page 932's 0x5C is the backslash, as Windows reads it).
    if (std::all_of(input.begin(), input.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return std::string(input);
    if (descriptor == no_descriptor)
        return convert_ascii_only(input, replacement, refused_length);

    std::string output;
    output.reserve(input.size() + input.size() / 2);
    std::array<char, 4096> chunk;
    // Back to the initial state, whatever an earlier conversion left.
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    // iconv's interface takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    while (in_left > 0) {
        char* out = chunk.data();
        std::size_t out_left = chunk.size();
        const std::size_t result = iconv(descriptor, &in, &in_left, &out, &out_left);
        const int error = errno;
        output.append(chunk.data(), chunk.size() - out_left);
        if (result != static_cast<std::size_t>(-1) || error == E2BIG || in_left == 0)
            continue;
        // EILSEQ (a refused character) or EINVAL (a sequence cut off at the end): write the
        // replacement and go on after it. Any other error is handled alike, so the loop always advances.
        const std::size_t skip = refused_length(std::string_view(in, in_left));
        output += replacement;
        in += skip;
        in_left -= skip;
    }
    // End of input: let iconv write what a stateful encoding would still owe (nothing, here).
    char* out = chunk.data();
    std::size_t out_left = chunk.size();
    iconv(descriptor, nullptr, nullptr, &out, &out_left);
    output.append(chunk.data(), chunk.size() - out_left);
    return output;
}

iconv_t open_once(void*& descriptor, const char* to, const char* from) {
    if (!descriptor)
        descriptor = iconv_open(to, from);
    return static_cast<iconv_t>(descriptor);
}

void close_if_open(void* descriptor) {
    if (descriptor && static_cast<iconv_t>(descriptor) != no_descriptor)
        iconv_close(static_cast<iconv_t>(descriptor));
}

} // namespace

Cp932Converter::~Cp932Converter() {
    close_if_open(m_to_cp932);
    close_if_open(m_to_utf8);
}

Cp932Converter::Cp932Converter(Cp932Converter&& other) noexcept
    : m_to_cp932(std::exchange(other.m_to_cp932, nullptr)),
      m_to_utf8(std::exchange(other.m_to_utf8, nullptr)) {}

Cp932Converter& Cp932Converter::operator=(Cp932Converter&& other) noexcept {
    std::swap(m_to_cp932, other.m_to_cp932);
    std::swap(m_to_utf8, other.m_to_utf8);
    return *this;
}

std::string Cp932Converter::to_cp932(std::string_view utf8) {
    return convert(open_once(m_to_cp932, "CP932", "UTF-8"), utf8, question_mark, utf8_character_length);
}

std::string Cp932Converter::to_utf8(std::string_view bytes) {
    return convert(open_once(m_to_utf8, "UTF-8", "CP932"), bytes, replacement_character,
                   refused_cp932_length);
}

std::string utf8_to_cp932(std::string_view utf8) {
    return Cp932Converter().to_cp932(utf8);
}

std::string cp932_to_utf8(std::string_view bytes) {
    return Cp932Converter().to_utf8(bytes);
}

} // namespace platform
