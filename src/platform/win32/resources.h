#pragma once

#include "platform/ui/types.h"

#include <windows.h>

#include <map>
#include <tuple>

namespace platform::win32 {

enum class FolderIcon { Open, Closed };

// The GDI objects the windows share, made on first use and kept until the toolkit goes: the
// fonts the tables name at each DPI, solid brushes, the program icon and the shell's folder
// icons at each size. Nothing here knows a form or a control.
class Resources {
public:
    Resources() = default;
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" with the Shift_JIS character set, at the font's points
    // for `dpi`.
    HFONT font(const ui::Font& font, int dpi);
    HBRUSH brush(COLORREF colour);
    // The program's own icon (resource 1), drawn for `pixels`.
    HICON program_icon(int pixels);
    HICON folder_icon(FolderIcon look, int pixels);

private:
    std::map<std::tuple<std::string, int, ui::FontWeight, int>, HFONT> m_fonts;
    std::map<COLORREF, HBRUSH> m_brushes;
    std::map<int, HICON> m_program_icons;
    std::map<std::pair<FolderIcon, int>, HICON> m_folder_icons;
};

} // namespace platform::win32
