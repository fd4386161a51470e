#include "platform/ui/drive_list.h"
#include "platform/ui/folder_list.h"
#include "platform/win32/control_view.h"
#include "platform/win32/dpi.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/win32/resources.h"
#include "platform/win32/win32_toolkit.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace platform::win32 {

namespace {

// The widest of `lines` in the control's font, so that a horizontal scroll bar reaches it.
int widest(HWND handle, HFONT font, const std::vector<std::wstring>& lines) {
    // The font must be selected first, since the extent is measured with whatever font the DC
    // holds. The old one goes back before the DC is released. No lines give 0.
    HDC dc = GetDC(handle);
    HGDIOBJ old = SelectObject(dc, font);
    int width = 0;
    for (const auto& line : lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        width = std::max(width, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(handle, dc);
    return width;
}

// LBS_NOTIFY is what makes the list send LBN_SELCHANGE to command. LBS_NOINTEGRALHEIGHT keeps the
// height as placed instead of rounding it down to whole lines, and WS_HSCROLL lets the horizontal
// extent bring up a scroll bar.
constexpr DWORD list_style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL;

// The reservation list. A list takes the mouse only while it holds the focus: a list whose
// GotFocus handler gives the focus away (the main window's) so keeps no selection from the
// click that brought the focus.
class ListBoxView : public ControlView {
public:
    ListBoxView(FormWindow& window, ui::ListBox& list)
        : ControlView(window, list, WC_LISTBOXW, list_style, WS_EX_CLIENTEDGE), m_list(list) {}

    void update(ui::Property property) override {
        // A list made empty stays so without a round of messages.
        if (property == ui::Property::Items && !(m_list.items().empty() && m_shown_empty)) {
            // Must follow every refill, or the next change to or from an empty list would be
            // judged by a stale state.
            m_shown_empty = m_list.items().empty();
            SendMessageW(handle(), LB_RESETCONTENT, 0, 0);
            std::vector<std::wstring> lines;
            for (const auto& item : m_list.items()) {
                lines.push_back(to_wide(item));
                SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines.back().c_str()));
            }
            // Measured in the same font and DPI the list is shown with. A widest line of 200
            // pixels gives an extent of 204, so the scroll bar is needed once the list is narrower
            // than that.
            HFONT font = window().toolkit().resources().font(m_list.font(), window().dpi());
            SendMessageW(handle(), LB_SETHORIZONTALEXTENT,
                         static_cast<WPARAM>(widest(handle(), font, lines) + 4), 0);
            // LB_RESETCONTENT has dropped the native selection, so it is set again after the lines
            // are in.
            show_selection();
        } else if (property == ui::Property::ListIndex) {
            show_selection();
        }
        ControlView::update(property);
    }

    void command(WORD code) override {
        if (code != LBN_SELCHANGE)
            return;
        // The row is read before the delivery, because what runs there may change the list or its
        // selection.
        const int row = static_cast<int>(SendMessageW(handle(), LB_GETCURSEL, 0, 0));
        // Only a list that holds the focus takes a pick.
        window().deliver([this, row] {
            if (m_list.has_focus() && row != m_list.list_index())
                m_list.select(row);
        });
        // Puts the native selection back to the control's index. If the control stands at 2 and
        // row 5 was picked without the focus, select is not called and the list returns from 5 to
        // 2. Without a form nothing is shown.
        if (window().form())
            show_selection();
    }

    // Returns true to keep a mouse message from the native list. Moves are swallowed while the
    // list lacks the focus, so that a drag selects nothing; a press first tries to take the focus.
    bool intercept(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK && message != WM_MOUSEMOVE)
            return false;
        if (holds_focus())
            return false;
        if (message != WM_MOUSEMOVE) {
            SetFocus(handle());
            // SetFocus runs the focus handlers before it returns, so both the form and the focus
            // are looked at afresh. Only if both are still there does the press go on to select a
            // line; otherwise it ends here.
            if (window().form() && holds_focus())
                return false;
        }
        result = 0;
        return true;
    }

private:
    // Both must agree: the control's idea of the focus and the window that really has it in Win32.
    bool holds_focus() const { return m_list.has_focus() && GetFocus() == handle(); }

    // Starts true because a newly created native list has no lines.
    bool m_shown_empty = true;

    // LB_SETCURSEL sends no LBN_SELCHANGE, so showing the selection cannot come back as a pick. An
    // index of -1 clears it.
    void show_selection() {
        SendMessageW(handle(), LB_SETCURSEL, static_cast<WPARAM>(m_list.list_index()), 0);
    }

    ui::ListBox& m_list;
};

// The drive list: a drop-down list of the drive entries. Only the user's pick goes to the
// control; the list then shows the drive the control has.
class DriveListView : public ControlView {
public:
    DriveListView(FormWindow& window, ui::DriveList& drives)
        : ControlView(window, drives, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL), m_drives(drives) {}

    void update(ui::Property property) override {
        if (property == ui::Property::Items) {
            SendMessageW(handle(), CB_RESETCONTENT, 0, 0);
            // The converted text is a temporary that lives until SendMessageW returns, which is
            // enough because the combo box keeps its own copy of the string.
            for (const auto& item : m_drives.items())
                SendMessageW(handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(item).c_str()));
            show_drive();
        } else if (property == ui::Property::Drive) {
            show_drive();
        }
        ControlView::update(property);
    }

    void command(WORD code) override {
        // Moving through the open list is no pick; choosing an entry is, and so is a change
        // by the keyboard while the list is closed.
        const bool dropped = SendMessageW(handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && !dropped)) {
            const int index = static_cast<int>(SendMessageW(handle(), CB_GETCURSEL, 0, 0));
            window().deliver([this, index] { m_drives.select(index); });
        }
        // A cancelled list goes back to the control's drive as well. A CBN_SELCHANGE from the open
        // list is left alone, or the highlight would jump back at each step the user makes in it.
        if ((code == CBN_SELENDOK || code == CBN_SELENDCANCEL || (code == CBN_SELCHANGE && !dropped)) &&
            window().form())
            show_drive();
    }

protected:
    void apply_place() override {
        // The table's height is the closed list's; the open list drops below it.
        const RECT place = window().client_place(m_drives);
        const int field = place.bottom - place.top;
        // Index -1 means the closed field, not the entries. The 6 pixels are a first estimate of
        // the frame round it, and the height is kept at 1 or more for a very low field.
        SendMessageW(handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, field - 6));
        const int item = static_cast<int>(SendMessageW(handle(), CB_GETITEMHEIGHT, 0, 0));
        // The height given to a drop-down combo box includes its open list: a field of 24 and
        // entries of 16 pixels make 24 + 8 * 16 + 2 = 154, room for eight entries.
        place_at(place.left, place.top, place.right - place.left, field + 8 * item + 2);
        // The window rectangle of a closed drop-down list covers the field alone, so it shows how
        // far the estimate was off. If a field of 24 came out as 26, the error is -2 and the item
        // height goes from 18 to 16.
        RECT shown{};
        GetWindowRect(handle(), &shown);
        if (const int error = field - (shown.bottom - shown.top); error != 0)
            SendMessageW(handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, field - 6 + error));
    }

private:
    void show_drive() { SendMessageW(handle(), CB_SETCURSEL, static_cast<WPARAM>(m_drives.list_index()), 0); }

    ui::DriveList& m_drives;
};

// The folder list: an owner-drawn list whose lines move in by their depth, with the shell's
// open folder for the current folder and the folders above it, the closed one for its
// subfolders. A single click only highlights a line; a double click or Return opens it.
class FolderListView : public ControlView {
public:
    FolderListView(FormWindow& window, ui::FolderList& folders)
        : ControlView(window, folders, WC_LISTBOXW, list_style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                      WS_EX_CLIENTEDGE),
          m_folders(folders) {}

    void update(ui::Property property) override {
        if (property == ui::Property::Items)
            show_lines();
        else if (property == ui::Property::ListIndex || property == ui::Property::Path)
            show_highlight();
        ControlView::update(property);
    }

    // The base class goes first, then the line height. The lines are filled in again because their
    // widths, and so the horizontal extent, depend on the DPI.
    void apply_dpi() override {
        ControlView::apply_dpi();
        SendMessageW(handle(), LB_SETITEMHEIGHT, 0, line_height());
        show_lines();
    }

    void command(WORD code) override {
        if (code != LBN_SELCHANGE)
            return;
        const int row = static_cast<int>(SendMessageW(handle(), LB_GETCURSEL, 0, 0));
        window().deliver([this, row] { m_folders.highlight(row); });
        if (window().form())
            show_highlight();
    }

    bool intercept(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        if (message == WM_LBUTTONDBLCLK) {
            // The line under the pointer is found before the native handling, whose notifications
            // may change the list. A nonzero high word means the point lies outside the list, and
            // then nothing is opened.
            const auto hit = SendMessageW(handle(), LB_ITEMFROMPOINT, 0, lparam);
            result = call_native(message, wparam, lparam);
            if (HIWORD(hit) == 0)
                activate(LOWORD(hit));
            return true;
        }
        if (message == WM_KEYDOWN && wparam == VK_RETURN) {
            const int row = static_cast<int>(SendMessageW(handle(), LB_GETCURSEL, 0, 0));
            if (row >= 0)
                activate(row);
            result = 0;
            return true;
        }
        // Asks dialog-style key handling to leave all keys to the list, so that Return arrives as
        // the WM_KEYDOWN handled above instead of pressing a default button.
        if (message == WM_GETDLGCODE) {
            result = call_native(message, wparam, lparam) | DLGC_WANTALLKEYS;
            return true;
        }
        return false;
    }

    void draw(const DRAWITEMSTRUCT& item) override {
        // Windows sends an item of -1 to draw the focus of an empty list. The second test keeps
        // the index within lines() should the native list hold more rows.
        if (item.itemID == static_cast<UINT>(-1) || item.itemID >= m_folders.lines().size())
            return;
        const ui::FolderLine& line = m_folders.lines()[item.itemID];
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        const bool focused = GetFocus() == handle();
        const bool enabled = IsWindowEnabled(handle()) != 0;
        // A selected line keeps a grey bar while the focus is elsewhere; the text colour below
        // follows the same cases, with grey text for a disabled list before all others.
        FillRect(item.hDC, &item.rcItem,
                 GetSysColorBrush(selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW));
        const int dpi = window().dpi();
        const int icon = icon_size();
        // A line with indent 2 at 144 dpi starts (2 + 12 * 2) * 144 / 96 = 39 pixels in.
        const int left = item.rcItem.left + MulDiv(2 + indent_pixels * line.indent, dpi, 96);
        const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - icon) / 2;
        HICON picture = window().toolkit().resources().folder_icon(
            line.look == ui::FolderLook::Open ? FolderIcon::Open : FolderIcon::Closed, icon);
        if (picture)
            DrawIconEx(item.hDC, left, top, picture, icon, icon, 0, nullptr, DI_NORMAL);
        // The text leaves room for the icon even when there was none to draw, so captions of equal
        // depth stay in line.
        RECT text = item.rcItem;
        text.left = left + icon + MulDiv(4, dpi, 96);
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, GetSysColor(!enabled              ? COLOR_GRAYTEXT
                                           : selected && focused ? COLOR_HIGHLIGHTTEXT
                                                                 : COLOR_WINDOWTEXT));
        const std::wstring caption = to_wide(line.text);
        DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // Comes last, on a freshly filled line: DrawFocusRect inverts pixels, so drawing it twice
        // over the same ones would remove it.
        if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT))
            DrawFocusRect(item.hDC, &item.rcItem);
    }

private:
    static constexpr int indent_pixels = 12; // at 96 dpi

    int icon_size() const { return ScreenDpi::system().metric(SM_CXSMICON, window().dpi()); }

    int line_height() const {
        HDC dc = GetDC(handle());
        HGDIOBJ old = SelectObject(dc, window().toolkit().resources().font(m_folders.font(), window().dpi()));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(handle(), dc);
        // The taller of text and icon decides: at 96 dpi a text of 15 and an icon of 16 pixels
        // give a line of 18.
        return std::max(static_cast<int>(metrics.tmHeight), icon_size()) + MulDiv(2, window().dpi(), 96);
    }

    void activate(int row) {
        window().deliver([this, row] { m_folders.activate(row); });
    }

    void show_lines() {
        // Painting is held off while the list is refilled, to avoid flicker. It must be turned on
        // again at the end, and the list invalidated, for the new lines to appear.
        SendMessageW(handle(), WM_SETREDRAW, FALSE, 0);
        SendMessageW(handle(), LB_RESETCONTENT, 0, 0);
        std::vector<std::wstring> texts;
        int widest_line = 0;
        HFONT font = window().toolkit().resources().font(m_folders.font(), window().dpi());
        for (const ui::FolderLine& line : m_folders.lines()) {
            texts.push_back(to_wide(line.text));
            SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts.back().c_str()));
            // Adds up the same offsets as draw, plus 2 at the right, so a change there belongs
            // here too. At 96 dpi, indent 1, a 16-pixel icon and a 60-pixel text give 20 + 16 + 60
            // = 96.
            const int width = MulDiv(2 + indent_pixels * line.indent + 4 + 2, window().dpi(), 96) +
                              icon_size() + widest(handle(), font, {texts.back()});
            widest_line = std::max(widest_line, width);
        }
        SendMessageW(handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest_line), 0);
        show_highlight();
        SendMessageW(handle(), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(handle(), nullptr, TRUE);
    }

    void show_highlight() {
        SendMessageW(handle(), LB_SETCURSEL, static_cast<WPARAM>(m_folders.list_index()), 0);
    }

    ui::FolderList& m_folders;
};

} // namespace

// The cast is unchecked: the control must really be of the type the maker is for. The view keeps a
// reference, so the control must outlive it. Both hold for the two makers below as well.
std::unique_ptr<ControlView> make_list_box_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<ListBoxView>(window, static_cast<ui::ListBox&>(control));
}

std::unique_ptr<ControlView> make_drive_list_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<DriveListView>(window, static_cast<ui::DriveList&>(control));
}

std::unique_ptr<ControlView> make_folder_list_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<FolderListView>(window, static_cast<ui::FolderList&>(control));
}

} // namespace platform::win32
