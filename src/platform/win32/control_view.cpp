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

} // namespace

ControlView::ControlView(FormWindow& window, ui::Control& control, const wchar_t* window_class, DWORD style,
                         DWORD ex_style)
    : m_window(window), m_control(control),
      // Clipped by the controls above it: a frame, which lies under the controls in it, never
      // paints over them.
      m_handle(CreateWindowExW(ex_style, window_class, L"", style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                               window.handle(), control_id(control), GetModuleHandleW(nullptr), nullptr)) {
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
        window().refresh_pointer();
        break;
    case ui::Property::Focus:
        // A window that is not shown yet takes its focus when it shows (FormWindow::show).
        if (IsWindowVisible(window().handle()) && GetFocus() != m_handle)
            SetFocus(m_handle);
        break;
    case ui::Property::TabStop: {
        // Tab itself is the form's (FormWindow::translate_keys); the style says the same.
        const auto style = GetWindowLongPtrW(m_handle, GWL_STYLE);
        const bool stop = m_control.can_take_focus() && m_control.tab_stop() == ui::TabStop::Yes;
        SetWindowLongPtrW(m_handle, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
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

void ControlView::apply_enabled_and_visible() {
    bool enabled = true;
    bool visible = true;
    for (const ui::Control* control = &m_control; control; control = control->container()) {
        enabled = enabled && control->enabled();
        visible = visible && control->visible();
    }
    EnableWindow(m_handle, enabled);
    ShowWindow(m_handle, visible ? SW_SHOWNA : SW_HIDE);
}

void ControlView::apply_place() {
    const RECT place = window().client_place(m_control);
    SetWindowPos(m_handle, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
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
