#include "platform/win32/form_window.h"

#include "platform/win32/accessible.h"
#include "platform/win32/control_view.h"
#include "platform/win32/dpi.h"
#include "platform/win32/look.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/resources.h"
#include "platform/win32/win32_toolkit.h"

#include <algorithm>

namespace platform::win32 {

namespace {

constexpr wchar_t window_class[] = L"RACEFEED.Form";

DWORD window_style(ui::TitleButtons buttons) {
    // A fixed single border: no sizing frame, whatever the title buttons.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    switch (buttons) {
    case ui::TitleButtons::None:
        return style;
    case ui::TitleButtons::MinimiseOnly:
        return style | WS_SYSMENU | WS_MINIMIZEBOX;
    case ui::TitleButtons::All:
        return style | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
    return style;
}

void register_window_class(WNDPROC procedure) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, window_class, &existing))
        return;
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = procedure;
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window.lpszClassName = window_class;
    RegisterClassExW(&window);
}

} // namespace

FormWindow::FormWindow(Win32Toolkit& toolkit, ui::Form& form, HWND owner)
    : m_toolkit(toolkit), m_form(&form) {
    register_window_class(procedure);
    // Made with its menu bar, where it goes and as large as it will be at the system's DPI: each
    // change to a window already made is a round of messages that every start would pay.
    if (!form.menus().empty())
        m_menus = std::make_unique<MenuBar>(*this);
    const int system_dpi = ScreenDpi::system().system_dpi();
    const SIZE frame = expected_frame_pixels(form, system_dpi);
    CreateWindowExW(0, window_class, to_wide(form.caption()).c_str(), window_style(form.design().buttons),
                    to_pixels(form.left(), system_dpi), to_pixels(form.top(), system_dpi),
                    to_pixels(form.design().client.width, system_dpi) + frame.cx,
                    to_pixels(form.design().client.height, system_dpi) + frame.cy, owner,
                    m_menus ? m_menus->handle() : nullptr, GetModuleHandleW(nullptr), this);
    m_dpi = ScreenDpi::system().window_dpi(m_handle);
    make_views();
    apply_icon();
    fit_window(nullptr);
    follow_enabled();
    // The focus is marked from the start, not only once the keyboard has been used.
    SendMessageW(m_handle, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

FormWindow::~FormWindow() {
    detach();
    enable_disabled();
    // The window and its controls go first, while the views their procedures look at exist.
    DestroyWindow(m_handle);
}

FormWindow* FormWindow::from_handle(HWND handle) {
    wchar_t name[32] = {};
    if (!handle || !GetClassNameW(handle, name, 32) || std::wstring_view(name) != window_class)
        return nullptr;
    return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
}

void FormWindow::detach() {
    m_form = nullptr;
}

void FormWindow::deliver(const std::function<void()>& action) {
    if (m_form)
        m_toolkit.deliver(action);
}

void FormWindow::make_views() {
    // Frames lie under the controls in them, the outermost lowest. A child window is made below
    // those made before it: the other controls first, in the form's order, then the frames in
    // the opposite order, so that none has to be moved.
    const auto& controls = m_form->controls();
    auto make = [this](ui::Control* control) {
        auto view = make_view(*this, *control);
        m_views_by_handle[view->handle()] = view.get();
        m_views.emplace(control, std::move(view));
    };
    for (ui::Control* control : controls)
        if (control->kind() != ui::ControlKind::Frame)
            make(control);
    for (auto control = controls.rbegin(); control != controls.rend(); ++control)
        if ((*control)->kind() == ui::ControlKind::Frame)
            make(*control);
    for (ui::Control* control : m_form->controls())
        m_views.at(control)->update_all();
}

ControlView* FormWindow::view(const ui::Control& control) const {
    auto found = m_views.find(&control);
    return found == m_views.end() ? nullptr : found->second.get();
}

ControlView* FormWindow::view_of(HWND handle) const {
    auto found = m_views_by_handle.find(handle);
    return found == m_views_by_handle.end() ? nullptr : found->second;
}

ui::Control* FormWindow::control_of(HWND handle) const {
    const ControlView* shown = m_form ? view_of(handle) : nullptr;
    return shown ? &shown->control() : nullptr;
}

HWND FormWindow::control_handle(const ui::Control& control) const {
    const ControlView* shown = view(control);
    return shown ? shown->handle() : nullptr;
}

RECT FormWindow::client_place(const ui::Control& control) const {
    // Each level is rounded to pixels on its own, so that a control keeps its place in its
    // frame exactly.
    RECT place = to_pixels(control.place(), m_dpi);
    for (const ui::Control* frame = control.container(); frame; frame = frame->container()) {
        const RECT outer = to_pixels(frame->place(), m_dpi);
        OffsetRect(&place, outer.left, outer.top);
    }
    return place;
}

COLORREF FormWindow::background_colour() const {
    if (m_form && m_form->design().back_colour)
        return to_colorref(*m_form->design().back_colour);
    return GetSysColor(COLOR_BTNFACE);
}

HBRUSH FormWindow::background_brush() const {
    if (m_form && m_form->design().back_colour)
        return m_toolkit.resources().brush(background_colour());
    return GetSysColorBrush(COLOR_BTNFACE);
}

SIZE FormWindow::frame_pixels() const {
    RECT outer{};
    RECT client{};
    GetWindowRect(m_handle, &outer);
    GetClientRect(m_handle, &client);
    return {(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
}

SIZE FormWindow::expected_frame_pixels(const ui::Form& form, int dpi) {
    const RECT outer = ScreenDpi::system().window_rect({0, 0, 0, 0}, window_style(form.design().buttons),
                                                       !form.menus().empty(), 0, dpi);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void FormWindow::fit_window(const RECT* suggested) {
    const ui::Size& client = m_form->design().client;
    const int width = to_pixels(client.width, m_dpi);
    const int height = to_pixels(client.height, m_dpi);
    const RECT outer = ScreenDpi::system().window_rect(
        {0, 0, width, height}, static_cast<DWORD>(GetWindowLongPtrW(m_handle, GWL_STYLE)), m_menus != nullptr,
        static_cast<DWORD>(GetWindowLongPtrW(m_handle, GWL_EXSTYLE)), m_dpi);
    RECT now{};
    GetWindowRect(m_handle, &now);
    const POINT origin = suggested ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
    if (origin.x != now.left || origin.y != now.top || now.right - now.left != outer.right - outer.left ||
        now.bottom - now.top != outer.bottom - outer.top)
        SetWindowPos(m_handle, nullptr, origin.x, origin.y, outer.right - outer.left,
                     outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar too long for one line takes two: the client area keeps its size all the same.
    RECT got{};
    GetClientRect(m_handle, &got);
    if (got.right != width || got.bottom != height)
        SetWindowPos(m_handle, nullptr, 0, 0, outer.right - outer.left + width - got.right,
                     outer.bottom - outer.top + height - got.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void FormWindow::apply_dpi(int dpi, const RECT* suggested) {
    m_dpi = dpi;
    for (const auto& [control, view] : m_views)
        view->apply_dpi();
    apply_icon();
    fit_window(suggested);
    InvalidateRect(m_handle, nullptr, TRUE);
}

void FormWindow::apply_icon() {
    if (!m_form->design().shows_icon)
        return;
    Resources& resources = m_toolkit.resources();
    const ScreenDpi& screen = ScreenDpi::system();
    SendMessageW(m_handle, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(resources.program_icon(screen.metric(SM_CXSMICON, m_dpi))));
    SendMessageW(m_handle, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(resources.program_icon(screen.metric(SM_CXICON, m_dpi))));
}

void FormWindow::show() {
    ShowWindow(m_handle, SW_SHOW);
    SetForegroundWindow(m_handle);
    SetActiveWindow(m_handle);
    follow_focus();
    UpdateWindow(m_handle);
}

void FormWindow::control_changed(ui::Control& control, ui::Property property) {
    if (!m_form)
        return;
    if (control.kind() == ui::ControlKind::Frame &&
        (property == ui::Property::Enabled || property == ui::Property::Visible ||
         property == ui::Property::Place)) {
        // What a frame holds follows it.
        for (const auto& [inside, view] : m_views)
            view->update(property);
        return;
    }
    if (ControlView* shown = view(control))
        shown->update(property);
}

void FormWindow::menu_changed(ui::MenuItem& item, ui::Property property) {
    if (m_form && m_menus)
        m_menus->update(item, property);
}

void FormWindow::follow_caption() {
    SetWindowTextW(m_handle, to_wide(m_form->caption()).c_str());
}

void FormWindow::follow_place() {
    const int system_dpi = ScreenDpi::system().system_dpi();
    SetWindowPos(m_handle, nullptr, to_pixels(m_form->left(), system_dpi),
                 to_pixels(m_form->top(), system_dpi), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::follow_enabled() {
    EnableWindow(m_handle, m_form->enabled());
}

void FormWindow::follow_focus() {
    if (!m_form)
        return;
    // The form's own rule picks the first focus, and a new one when the focused control can no
    // longer take it.
    deliver([this] { m_form->focus_first(); });
    const ui::Control* target = m_form ? m_form->focused() : nullptr;
    const ControlView* shown = target ? view(*target) : nullptr;
    if (shown && GetFocus() != shown->handle())
        SetFocus(shown->handle());
}

bool FormWindow::translate_keys(MSG& message) {
    if (!m_form || message.message != WM_KEYDOWN)
        return false;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // An open drop-down list or menu has the mouse captured and its own use for the keys.
    const bool captured = GetCapture() != nullptr;
    switch (message.wParam) {
    case VK_TAB:
        if (control || alt)
            break;
        deliver([this, shift] {
            m_form->press_tab(shift ? ui::TabDirection::Backward : ui::TabDirection::Forward);
        });
        select_focused_text();
        return true;
    case VK_ESCAPE:
        // Before the control sees it: a text box's key filter never gets an Esc that the form
        // has a use for.
        if (control || alt || shift || captured || !m_form->cancel_button())
            break;
        deliver([this] { m_form->press_escape(); });
        return true;
    case VK_RETURN:
        if (control || alt || shift || captured || !m_form->focused() ||
            m_form->focused()->kind() != ui::ControlKind::Button)
            break;
        deliver([this] { m_form->press_return(); });
        return true;
    default:
        break;
    }
    return m_menus && m_menus->accelerators() &&
           TranslateAcceleratorW(m_handle, m_menus->accelerators(), &message) != 0;
}

void FormWindow::select_focused_text() {
    // A text box reached by Tab has its whole text selected, ready to be typed over.
    const ui::Control* focused = m_form ? m_form->focused() : nullptr;
    if (focused && focused->kind() == ui::ControlKind::TextBox) {
        HWND handle = control_handle(*focused);
        if (GetFocus() == handle)
            SendMessageW(handle, EM_SETSEL, 0, -1);
    }
}

void FormWindow::follow_pointer() {
    POINT at{};
    GetCursorPos(&at);
    HWND under = WindowFromPoint(at);
    if (under && GetAncestor(under, GA_ROOT) == m_handle)
        SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

bool FormWindow::set_cursor(HWND over) {
    if (!m_form)
        return false;
    ui::MousePointer pointer = m_toolkit.screen_pointer();
    if (pointer == ui::MousePointer::Default) {
        if (const ControlView* shown = view_of(over))
            pointer = shown->control().pointer();
    }
    if (pointer == ui::MousePointer::Default)
        pointer = m_form->pointer();
    LPCWSTR name = cursor_name(pointer);
    if (!name)
        return false;
    SetCursor(LoadCursorW(nullptr, name));
    return true;
}

void FormWindow::end_menu_loop() const {
    // EndMenu alone ends only a menu whose popup shows: a handler run as a popup opens
    // (WM_INITMENUPOPUP) comes before that, and the loop would go on after it. The loop ends
    // on the first WM_CANCELMODE it meets.
    if (m_menu_loop)
        PostMessageW(m_handle, WM_CANCELMODE, 0, 0);
}

void FormWindow::disable_while_shown(HWND other) {
    if (other && IsWindowEnabled(other)) {
        EnableWindow(other, FALSE);
        m_disabled.push_back(other);
    }
}

void FormWindow::enable_disabled() {
    for (HWND other : m_disabled) {
        if (IsWindow(other))
            EnableWindow(other, TRUE);
    }
    m_disabled.clear();
}

LRESULT CALLBACK FormWindow::procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* made = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        made->m_handle = handle;
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
    }
    auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (!window)
        return DefWindowProcW(handle, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        return DefWindowProcW(handle, message, wparam, lparam);
    }
    return window->handle_message(message, wparam, lparam);
}

LRESULT FormWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    InUse in_use(*this);
    switch (message) {
    case WM_COMMAND:
        if (!m_form)
            return 0;
        if (lparam) {
            if (ControlView* from = view_of(reinterpret_cast<HWND>(lparam)))
                from->command(HIWORD(wparam));
            return 0;
        }
        if (m_menus && m_menus->command(LOWORD(wparam)))
            return 0;
        break;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        m_menu_loop = message == WM_ENTERMENULOOP;
        break;
    case WM_INITMENUPOPUP:
        if (m_form && m_menus && !HIWORD(lparam))
            m_menus->popup_opening(reinterpret_cast<HMENU>(wparam));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        if (m_form) {
            if (ControlView* from = view_of(reinterpret_cast<HWND>(lparam))) {
                if (HBRUSH brush = from->colours(reinterpret_cast<HDC>(wparam), message))
                    return reinterpret_cast<LRESULT>(brush);
            }
        }
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        if (ControlView* from = m_form ? view_of(item->hwndItem) : nullptr) {
            from->draw(*item);
            return TRUE;
        }
        break;
    }
    case WM_MEASUREITEM:
        // Sent while an owner-drawn list is made, before its view knows its font; the view
        // sets its line height itself.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight = static_cast<UINT>(MulDiv(18, m_dpi, 96));
        return TRUE;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(m_handle, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, background_brush());
        return 1;
    }
    case WM_CLOSE:
        // A form closes only by its own close(); the close box asks the form, which decides.
        if (ui::Form* form = m_form)
            deliver([form] { form->click_close_box(); });
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT && set_cursor(reinterpret_cast<HWND>(wparam)))
            return TRUE;
        break;
    case WM_SETFOCUS:
        follow_focus();
        return 0;
    case WM_DPICHANGED:
        if (m_form)
            apply_dpi(LOWORD(wparam), reinterpret_cast<const RECT*>(lparam));
        return 0;
    case WM_GETOBJECT: {
        LRESULT result = 0;
        if (answer_get_object(m_handle, wparam, lparam, result))
            return result;
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(m_handle, message, wparam, lparam);
}

} // namespace platform::win32
