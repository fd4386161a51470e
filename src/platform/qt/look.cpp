/*
 * Turns the form model's measures, fonts, colours, pointers and text into Qt values, and a few of
 * them back. The functions keep no state and can be called in any order. The rectangle and size
 * conversions go through the single-number to_pixels, so one rounding rule holds for both, and
 * text passes between UTF-8 and QString.
 */
#include "platform/qt/look.h"

#include <cmath>

namespace platform::qt {

// Rounds to the nearest pixel instead of cutting off: 100 twips are 6.67 and give 7, which
// to_twips turns into 105, so a round trip need not return the starting value.
int to_pixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / twips_per_pixel));
}

// Position and extent are rounded separately, so the right edge can differ from the rounded sum:
// left 7 and width 7 both give 0, though 14 twips alone give 1.
QRect to_pixels(const ui::Rect& place) {
    return {to_pixels(place.left), to_pixels(place.top), to_pixels(place.width), to_pixels(place.height)};
}

QSize to_pixels(const ui::Size& size) {
    return {to_pixels(size.width), to_pixels(size.height)};
}

int to_twips(int pixels) {
    return pixels * twips_per_pixel;
}

QFont to_qfont(const ui::Font& font) {
    struct Substitute {
        std::string_view name;
        const char* family;
        bool fixed_pitch;
    };
    static constexpr Substitute substitutes[] = {
        {"ＭＳ ゴシック", "IPAGothic", true},
        {"ＭＳ Ｐゴシック", "IPAPGothic", false},
    };
    QFont qfont(to_qstring(font.name));
    // The names must match byte for byte. The style hint steers Qt's choice of a fallback when the
    // substitute family is not installed.
    for (const auto& substitute : substitutes) {
        if (substitute.name == font.name) {
            qfont.setFamilies({QString::fromLatin1(substitute.family)});
            qfont.setFixedPitch(substitute.fixed_pitch);
            qfont.setStyleHint(substitute.fixed_pitch ? QFont::Monospace : QFont::SansSerif);
        }
    }
    qfont.setPointSize(font.points);
    qfont.setWeight(font.weight == ui::FontWeight::Bold ? QFont::Bold : QFont::Normal);
    // Unhinted advances keep a full-width character exactly two half-width ones wide at any
    // pixel size (hinting rounds each advance on its own), so the padded columns of the lists
    // line up; unhinted glyphs are also the cheapest to draw.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

QColor to_qcolor(ui::Colour colour) {
    return QColor(colour.red(), colour.green(), colour.blue());
}

std::optional<Qt::CursorShape> cursor_shape(ui::MousePointer pointer) {
    switch (pointer) {
    case ui::MousePointer::Default:
        return std::nullopt;
    case ui::MousePointer::Arrow:
        return Qt::ArrowCursor;
    case ui::MousePointer::IBeam:
        return Qt::IBeamCursor;
    case ui::MousePointer::Hourglass:
        return Qt::WaitCursor;
    }
    return std::nullopt;
}

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string to_utf8(const QString& text) {
    return text.toStdString();
}

QString to_display_text(std::string_view text) {
    QString display = to_qstring(text);
    // Pairs go first: replacing lone carriage returns before them would turn one "\r\n" into two
    // line feeds.
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    display.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return display;
}

} // namespace platform::qt
