#pragma once

#include "platform/ui/types.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace platform::qt {

// How the windows' twips, fonts, colours and pointers look in Qt. Qt positions in
// device-independent pixels and multiplies by the screen's device pixel ratio itself, so a
// logical pixel is 15 twips, as at 96 dpi.
inline constexpr int twips_per_pixel = 15;

int to_pixels(int twips);
QRect to_pixels(const ui::Rect& place);
QSize to_pixels(const ui::Size& size);
int to_twips(int pixels);

// "ＭＳ ゴシック" becomes the fixed-pitch IPAGothic, "ＭＳ Ｐゴシック" the proportional IPAPGothic;
// other names are taken as they are.
QFont to_qfont(const ui::Font& font);
QColor to_qcolor(ui::Colour colour);
// std::nullopt for the default pointer: the widget's own.
std::optional<Qt::CursorShape> cursor_shape(ui::MousePointer pointer);

QString to_qstring(std::string_view text);
std::string to_utf8(const QString& text);
// Carriage returns, alone or before a line feed, become line feeds.
QString to_display_text(std::string_view text);

} // namespace platform::qt
