#include "platform/win32/control_view.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"

#include <commctrl.h>

namespace platform::win32 {

namespace {

DWORD text_box_style(const ui::TextBox& box) {
    DWORD style = (box.alignment() == ui::Alignment::Centre ? ES_CENTER : ES_LEFT);
    style |= box.lines() == ui::TextLines::Multi ? ES_MULTILINE : ES_AUTOHSCROLL;
    if (box.editing() == ui::Editing::ReadOnly)
        style |= ES_READONLY;
    return style;
}

std::wstring window_text(HWND handle) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring clipboard_text(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = locked;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A text box. Typed characters pass the form's key filter first; what it leaves is typed
// natively, so the caret and the selection behave as usual. Text that arrives any other way
// (a paste, Shift+Insert, the context menu, an input method, a drop) is taken only whole and
// only when the control accepts the result; anything else is undone.
class TextBoxView : public ControlView {
public:
    TextBoxView(FormWindow& window, ui::TextBox& box)
        : ControlView(window, box, WC_EDITW, text_box_style(box), WS_EX_CLIENTEDGE), m_box(box) {
        // The box's own limit counts code page 932 bytes; the native one would cut a paste short.
        SendMessageW(handle(), EM_SETLIMITTEXT, 0, 0);
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Text)
            show_text();
        ControlView::update(property);
    }

    void command(WORD code) override {
        if (code != EN_CHANGE || m_updating)
            return;
        const std::string text = to_utf8(window_text(handle()));
        if (m_box.accepts(text)) {
            window().deliver([this, text] { m_box.user_changed_text(text); });
        } else {
            show_text();
            const auto end = static_cast<WPARAM>(GetWindowTextLengthW(handle()));
            SendMessageW(handle(), EM_SETSEL, end, static_cast<LPARAM>(end));
        }
    }

    bool intercept(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        if (m_box.editing() == ui::Editing::ReadOnly)
            return keep_in_sight(message, wparam, lparam, result);
        if (message == WM_CHAR)
            return typed(static_cast<wchar_t>(wparam), result);
        if (message == WM_PASTE && !fits(clipboard_text(handle()))) {
            result = 0;
            return true;
        }
        return false;
    }

private:
    // A read-only heading of several lines stays in sight: keys, the wheel or a drag would
    // otherwise scroll its text away.
    bool keep_in_sight(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
        if (m_box.lines() != ui::TextLines::Multi)
            return false;
        if (message == WM_VSCROLL || message == WM_MOUSEWHEEL) {
            result = 0;
            return true;
        }
        if (message != WM_KEYDOWN && message != WM_CHAR && message != WM_MOUSEMOVE &&
            message != WM_LBUTTONDOWN)
            return false;
        result = call_native(message, wparam, lparam);
        if (const auto first = SendMessageW(handle(), EM_GETFIRSTVISIBLELINE, 0, 0); first > 0)
            SendMessageW(handle(), EM_LINESCROLL, 0, -first);
        return true;
    }

    // The key filter sees every character code a key types (8 backspace, 13 Enter, 27 Esc,
    // 1-26 Ctrl+letter); Ctrl+Backspace's 127 is editing, not typing.
    bool typed(wchar_t code, LRESULT& result) {
        result = 0;
        if (code == 127 || code == 0)
            return false;
        int left = 0;
        window().deliver([&] { left = m_box.filter_key(code); });
        if (!window().form() || left == 0)
            return true;
        if (left == code && code < 32) {
            // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z edit natively (a paste through WM_PASTE); Enter,
            // Esc and Tab type nothing in a box of one line, where the native box would beep.
            return code == 9 || code == 10 || code == 13 || code == 27;
        }
        if (left == 8) {
            call_native(WM_CHAR, 8, 1);
        } else if (left >= 32 && left != 127) {
            if (fits(std::wstring(1, static_cast<wchar_t>(left))))
                call_native(WM_CHAR, static_cast<WPARAM>(left), 1);
        }
        return true;
    }

    // Whether `inserted` in place of the selection leaves a text the control accepts.
    bool fits(const std::wstring& inserted) const {
        std::wstring text = window_text(handle());
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
        end = std::min<DWORD>(std::max(start, end), static_cast<DWORD>(text.size()));
        text.replace(start, end - start, inserted);
        return m_box.accepts(to_utf8(text));
    }

    void show_text() {
        const std::wstring text =
            m_box.lines() == ui::TextLines::Multi ? to_display_text(m_box.text()) : to_wide(m_box.text());
        if (window_text(handle()) == text)
            return;
        m_updating = true;
        SetWindowTextW(handle(), text.c_str());
        m_updating = false;
    }

    ui::TextBox& m_box;
    bool m_updating = false;
};

} // namespace

std::unique_ptr<ControlView> make_text_box_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<TextBoxView>(window, static_cast<ui::TextBox&>(control));
}

} // namespace platform::win32
