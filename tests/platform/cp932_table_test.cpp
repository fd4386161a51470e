#include "support/cp932_table.h"

#include <gtest/gtest.h>

#include <ostream>

namespace cp932_table {
std::ostream& operator<<(std::ostream& out, const Digest& digest) {
    return out << std::hex << "reading " << digest.reading << " (" << std::dec << digest.characters
               << " characters), writing " << std::hex << digest.writing << " (" << std::dec << digest.written
               << " code points)";
}
} // namespace cp932_table

namespace {

// Both builds read every character of code page 932 as the same code point and write every
// code point as the same bytes: iconv's CP932 on Linux, the system's code page 932 on Windows.
// The digests were made once with tools/dev/cp932_digest from the Linux build; `cp932_digest --table`
// in each build lists the lines behind them, to find where two builds part.
TEST(Cp932Table, EveryCharacterConvertsAsTheLinuxBuildConvertsIt) {
    constexpr cp932_table::Digest made_with_iconv{0x9F4681C8AE116FA8ULL, 9795, 0x41B28A2BD443F0CFULL, 9406};
    platform::Cp932Converter converter;
    EXPECT_EQ(cp932_table::digest(converter), made_with_iconv);
}

} // namespace
