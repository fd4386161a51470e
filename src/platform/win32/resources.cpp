#include "platform/win32/resources.h"

#include "platform/win32/look.h"
#include "platform/windows_common/system_library.h"

#include <commctrl.h>
#include <optional>
#include <shellapi.h>
#include <shlobj.h>
#include <string>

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

namespace {

using windows_common::system_function;

// Where the shell keeps a stock icon: a file and an index into it (negative: a resource number).
struct IconLocation {
    std::wstring file;
    int index = 0;
    friend bool operator==(const IconLocation&, const IconLocation&) = default;
};

// The shell is loaded, from the system folder, only when the folder dialog first shows.
std::optional<IconLocation> stock_icon(SHSTOCKICONID id) {
    static const auto locate =
        system_function<decltype(SHGetStockIconInfo)>(L"shell32.dll", "SHGetStockIconInfo");
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof info;
    if (!locate || FAILED(locate(id, SHGSI_ICONLOCATION, &info)))
        return std::nullopt;
    return IconLocation{info.szPath, info.iIcon};
}

} // namespace

HICON Resources::folder_icon(FolderIcon look, int pixels) {
    const auto key = std::make_pair(look, pixels);
    if (auto found = m_folder_icons.find(key); found != m_folder_icons.end())
        return found->second;
    std::optional<IconLocation> location =
        stock_icon(look == FolderIcon::Open ? SIID_FOLDEROPEN : SIID_FOLDER);
    // A shell whose stock icon table is not filled in answers every stock icon with its
    // document icon; its own folder pictures are then its icon resources 4 (closed) and 5
    // (open), as in every shell32.
    if (location && location == stock_icon(SIID_DOCNOASSOC))
        location->index = look == FolderIcon::Open ? -5 : -4;
    HICON icon = nullptr;
    // Drawn at the size this DPI needs; the shell's ready-made small icon is for the system
    // DPI only.
    static const auto extract =
        system_function<decltype(SHDefExtractIconW)>(L"shell32.dll", "SHDefExtractIconW");
    if (location && extract) {
        HICON large = nullptr;
        if (extract(location->file.c_str(), location->index, 0, &large, &icon, MAKELONG(pixels, pixels)) !=
            S_OK)
            icon = nullptr;
        if (large)
            DestroyIcon(large);
    }
    m_folder_icons.emplace(key, icon);
    return icon;
}

} // namespace platform::win32
