#include "platform/win32/resources.h"

#include "platform/win32/look.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

namespace platform::win32 {

Resources::~Resources() {
    for (const auto& [key, font] : m_fonts)
        DeleteObject(font);
    for (const auto& [key, brush] : m_brushes)
        DeleteObject(brush);
    for (const auto& [key, icon] : m_program_icons)
        DestroyIcon(icon);
    for (const auto& [key, icon] : m_folder_icons)
        DestroyIcon(icon);
}

HFONT Resources::font(const ui::Font& font, int dpi) {
    const auto key = std::make_tuple(font.name, font.points, font.weight, dpi);
    if (auto found = m_fonts.find(key); found != m_fonts.end())
        return found->second;
    LOGFONTW log{};
    // Negative: the character height, without the internal leading, as points mean it.
    log.lfHeight = -MulDiv(font.points, dpi, 72);
    log.lfWeight = font.weight == ui::FontWeight::Bold ? FW_BOLD : FW_NORMAL;
    log.lfCharSet = SHIFTJIS_CHARSET;
    log.lfOutPrecision = OUT_DEFAULT_PRECIS;
    log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    log.lfQuality = DEFAULT_QUALITY;
    // The fixed-pitch Gothic keeps the reservation list's padded columns in line.
    const bool proportional = font.name.find("Ｐ") != std::string::npos;
    log.lfPitchAndFamily = static_cast<BYTE>((proportional ? VARIABLE_PITCH : FIXED_PITCH) | FF_MODERN);
    const std::wstring face = to_wide(font.name);
    face.copy(log.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&log);
    m_fonts.emplace(key, made);
    return made;
}

HBRUSH Resources::brush(COLORREF colour) {
    if (auto found = m_brushes.find(colour); found != m_brushes.end())
        return found->second;
    HBRUSH made = CreateSolidBrush(colour);
    m_brushes.emplace(colour, made);
    return made;
}

HICON Resources::program_icon(int pixels) {
    if (auto found = m_program_icons.find(pixels); found != m_program_icons.end())
        return found->second;
    // The icon file's picture nearest to the size, scaled to it.
    auto* icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               pixels, pixels, LR_DEFAULTCOLOR));
    m_program_icons.emplace(pixels, icon);
    return icon;
}

HICON Resources::folder_icon(FolderIcon look, int pixels) {
    const auto key = std::make_pair(look, pixels);
    if (auto found = m_folder_icons.find(key); found != m_folder_icons.end())
        return found->second;
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof info;
    const SHSTOCKICONID id = look == FolderIcon::Open ? SIID_FOLDEROPEN : SIID_FOLDER;
    HICON icon = nullptr;
    // The shell's own picture at the size this DPI needs; its ready-made small icon is drawn
    // for the system DPI only.
    if (SUCCEEDED(SHGetStockIconInfo(id, SHGSI_ICONLOCATION, &info))) {
        HICON large = nullptr;
        if (SHDefExtractIconW(info.szPath, info.iIcon, 0, &large, &icon, MAKELONG(pixels, pixels)) != S_OK)
            icon = nullptr;
        if (large)
            DestroyIcon(large);
    }
    if (!icon && SUCCEEDED(SHGetStockIconInfo(id, SHGSI_ICON | SHGSI_SMALLICON, &info)))
        icon = info.hIcon;
    m_folder_icons.emplace(key, icon);
    return icon;
}

} // namespace platform::win32
