#include "platform/win32/control_view.h"

#include "platform/ui/form.h"
#include "platform/win32/accessible.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/win32/resources.h"
#include "platform/win32/win32_toolkit.h"

#include <commctrl.h>

#include <algorithm>

namespace platform::win32 {

namespace {

// Control identifiers from 100 up, in the form's order: clear of IDOK and IDCANCEL.
HMENU control_id(const ui::Control& control) {
    const auto& controls = control.form().controls();
    const auto position = std::find(controls.begin(), controls.end(), &control) - controls.begin();
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + position));
}

// Enabled and shown exactly when the control and every frame around it are.
struct Showing {
    bool enabled = true;
    bool visible = true;
};

Showing showing(const ui::Control& control) {
    Showing state;
    for (const ui::Control* inside = &control; inside; inside = inside->container()) {
        state.enabled = state.enabled && inside->enabled();
        state.visible = state.visible && inside->visible();
    }
    return state;
}

// Tab itself is the form's (FormWindow::translate_keys); the style says the same.
bool is_tab_stop(const ui::Control& control) {
    return control.can_take_focus() && control.tab_stop() == ui::TabStop::Yes;
}

// The window of a control, made where it lies and as enabled, shown and reached by Tab as it is:
// each change after the window is made is a round of messages, which a window of many controls
// pays at every start.
HWND make_control_window(FormWindow& window, const ui::Control& control, const wchar_t* window_class,
                         DWORD style, DWORD ex_style, const std::wstring& text) {
    const Showing state = showing(control);
    style |= (state.enabled ? 0 : WS_DISABLED) | (state.visible ? WS_VISIBLE : 0) |
             (is_tab_stop(control) ? WS_TABSTOP : 0);
    const RECT place = window.client_place(control);
    // Clipped by the controls above it: a frame, which lies under the controls in it, never
    // paints over them.
    return CreateWindowExW(ex_style, window_class, text.c_str(), style | WS_CHILD | WS_CLIPSIBLINGS,
                           place.left, place.top, place.right - place.left, place.bottom - place.top,
                           window.handle(), control_id(control), GetModuleHandleW(nullptr), nullptr);
}

} // namespace

ControlView::ControlView(FormWindow& window, ui::Control& control, const wchar_t* window_class, DWORD style,
                         DWORD ex_style, const std::wstring& text)
    : m_window(window), m_control(control), m_text(text),
      m_handle(make_control_window(window, control, window_class, style, ex_style, text)) {
    SetWindowSubclass(m_handle, subclass_procedure, 1, reinterpret_cast<DWORD_PTR>(this));
}

void ControlView::update_all() {
    apply_dpi();
    // The place before the visibility, and every property before the control shows.
    for (auto property :
         {ui::Property::Caption, ui::Property::Text, ui::Property::Value, ui::Property::Items,
          ui::Property::ListIndex, ui::Property::Drive, ui::Property::Path, ui::Property::TabStop})
        update(property);
    apply_enabled_and_visible();
}

void ControlView::apply_dpi() {
    SendMessageW(
        m_handle, WM_SETFONT,
        reinterpret_cast<WPARAM>(window().toolkit().resources().font(m_control.font(), window().dpi())),
        FALSE);
    apply_place();
}

void ControlView::update(ui::Property property) {
    switch (property) {
    case ui::Property::Enabled:
    case ui::Property::Visible:
        apply_enabled_and_visible();
        break;
    case ui::Property::Place:
        apply_place();
        break;
    case ui::Property::Pointer:
        window().follow_pointer();
        break;
    case ui::Property::Focus:
        // A window that is not shown yet takes its focus when it shows (FormWindow::show).
        if (IsWindowVisible(window().handle()) && GetFocus() != m_handle)
            SetFocus(m_handle);
        break;
    case ui::Property::TabStop: {
        const auto style = GetWindowLongPtrW(m_handle, GWL_STYLE);
        const auto wanted = is_tab_stop(m_control) ? style | WS_TABSTOP : style & ~WS_TABSTOP;
        if (wanted != style)
            SetWindowLongPtrW(m_handle, GWL_STYLE, wanted);
        break;
    }
    case ui::Property::AccessibleName:
        // The system announces a changed caption itself; a name the form sets is announced here.
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_handle, OBJID_CLIENT, CHILDID_SELF);
        break;
    default:
        break;
    }
}

// Only what differs is changed: the window is made as the control is.
void ControlView::apply_enabled_and_visible() {
    const Showing state = showing(m_control);
    if ((IsWindowEnabled(m_handle) != FALSE) != state.enabled)
        EnableWindow(m_handle, state.enabled);
    const bool shown = (GetWindowLongPtrW(m_handle, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != state.visible)
        ShowWindow(m_handle, state.visible ? SW_SHOWNA : SW_HIDE);
}

void ControlView::apply_place() {
    const RECT place = window().client_place(m_control);
    place_at(place.left, place.top, place.right - place.left, place.bottom - place.top);
}

void ControlView::place_at(int left, int top, int width, int height) {
    RECT now{};
    GetWindowRect(m_handle, &now);
    MapWindowPoints(nullptr, window().handle(), reinterpret_cast<POINT*>(&now), 2);
    if (now.left == left && now.top == top && now.right - now.left == width && now.bottom - now.top == height)
        return;
    SetWindowPos(m_handle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH ControlView::colours(HDC dc, UINT message) {
    const auto fore = m_control.fore_colour();
    const auto back = m_control.back_colour();
    if (fore && IsWindowEnabled(m_handle))
        SetTextColor(dc, to_colorref(*fore));
    if (back) {
        SetBkColor(dc, to_colorref(*back));
        return window().toolkit().resources().brush(to_colorref(*back));
    }
    // Text boxes and lists keep the system's window colour; everything else stands on the
    // form's background.
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ||
        m_control.kind() == ui::ControlKind::TextBox)
        return nullptr;
    SetBkColor(dc, window().background_colour());
    return window().background_brush();
}

void ControlView::show_text(const std::wstring& text) {
    if (text == m_text)
        return;
    SetWindowTextW(m_handle, text.c_str());
    m_text = text;
}

LRESULT ControlView::call_native(UINT message, WPARAM wparam, LPARAM lparam) {
    return DefSubclassProc(m_handle, message, wparam, lparam);
}

LRESULT CALLBACK ControlView::subclass_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam,
                                                 UINT_PTR, DWORD_PTR data) {
    auto* view = reinterpret_cast<ControlView*>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(handle, subclass_procedure, 1);
        return DefSubclassProc(handle, message, wparam, lparam);
    }
    FormWindow::InUse in_use(view->m_window);
    // A detached window's controls only wait to be destroyed with it; their controls may be gone.
    if (!view->m_window.form())
        return DefSubclassProc(handle, message, wparam, lparam);
    LRESULT result = 0;
    if (message == WM_GETOBJECT && answer_get_object(handle, wparam, lparam, result))
        return result;
    if (view->intercept(message, wparam, lparam, result))
        return result;
    if (message == WM_SETFOCUS) {
        // The focus arrived by the mouse, Tab or the program: the form hears of it after the
        // control has taken it, as GotFocus follows the focus.
        result = DefSubclassProc(handle, message, wparam, lparam);
        ui::Control& control = view->m_control;
        view->m_window.deliver([&control] { control.form().focus_arrived(control); });
        return result;
    }
    return DefSubclassProc(handle, message, wparam, lparam);
}

} // namespace platform::win32
