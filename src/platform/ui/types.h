#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {

// Places and sizes are twips, as the windows are laid out: 1440 a logical inch.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// A colour as the window tables write it, &H00BBGGRR&: blue in the high byte.
struct Colour {
    std::uint32_t bgr = 0;
    constexpr int red() const { return static_cast<int>(bgr & 0xFF); }
    constexpr int green() const { return static_cast<int>((bgr >> 8) & 0xFF); }
    constexpr int blue() const { return static_cast<int>((bgr >> 16) & 0xFF); }
    friend constexpr bool operator==(Colour, Colour) = default;
};

inline constexpr Colour cyan{0x00FFFF00};
inline constexpr Colour red{0x000000FF};
inline constexpr Colour light_grey{0x00C0C0C0};

enum class FontWeight { Normal, Bold };

struct Font {
    std::string name = "ＭＳ ゴシック";
    int points = 9;
    FontWeight weight = FontWeight::Normal;
    friend bool operator==(const Font&, const Font&) = default;
};

// The classic pointer numbers: 0 default, 1 arrow, 3 I-beam, 11 hourglass.
enum class MousePointer { Default = 0, Arrow = 1, IBeam = 3, Hourglass = 11 };

enum class Alignment { Left, Centre };

enum class Border { None, FixedSingle };

} // namespace platform::ui
