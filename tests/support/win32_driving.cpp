#include "support/win32_driving.h"

#include "platform/win32/look.h"

#include <wincodec.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>
#include <vector>

namespace test_support::win32 {

namespace {

// The actions waiting, by their timers. A timer's number may come again once it is killed, so
// each action also has a serial number of its own, which tells it from a later one.
struct Pending {
    unsigned long long serial;
    std::function<void()> action;
    std::function<bool()> ready; // none: at once
};

std::map<UINT_PTR, Pending>& pending() {
    static std::map<UINT_PTR, Pending> actions;
    return actions;
}

void CALLBACK run_pending(HWND, UINT, UINT_PTR timer, DWORD) {
    auto found = pending().find(timer);
    if (found != pending().end() && found->second.ready && !found->second.ready())
        return;
    KillTimer(nullptr, timer);
    if (found == pending().end())
        return;
    std::function<void()> action = std::move(found->second.action);
    pending().erase(found);
    action();
}

void CALLBACK wake(HWND, UINT, UINT_PTR, DWORD) {}

template <class T> struct Released {
    T* pointer = nullptr;
    ~Released() {
        if (pointer)
            pointer->Release();
    }
    T** out() { return &pointer; }
    T* operator->() const { return pointer; }
};

} // namespace

Scheduled::~Scheduled() {
    auto found = pending().find(m_timer);
    if (m_serial == 0 || found == pending().end() || found->second.serial != m_serial)
        return;
    KillTimer(nullptr, m_timer);
    pending().erase(found);
}

namespace {

Scheduled schedule(int milliseconds, std::function<void()> action, std::function<bool()> ready) {
    static unsigned long long last_serial = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), run_pending);
    pending()[timer] = {++last_serial, std::move(action), std::move(ready)};
    return {timer, last_serial};
}

} // namespace

Scheduled after(int milliseconds, std::function<void()> action) {
    return schedule(milliseconds, std::move(action), {});
}

Scheduled once(std::function<bool()> ready, std::function<void()> action) {
    return schedule(10, std::move(action), std::move(ready));
}

Scheduled every_turn(std::function<void()> action) {
    // Never ready: the action runs as the readiness is asked each turn.
    return schedule(10, {}, [action = std::move(action)] {
        action();
        return false;
    });
}

bool wait_until(platform::win32::Win32Toolkit& toolkit, const std::function<bool()>& ready,
                int milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    // A timer keeps the loop turning while nothing else happens.
    const UINT_PTR ticker = SetTimer(nullptr, 0, 10, wake);
    toolkit.serve_until([&] { return ready() || GetTickCount64() >= deadline; });
    KillTimer(nullptr, ticker);
    return ready();
}

platform::win32::FormWindow* shown_window(std::string_view form_name) {
    struct Search {
        std::string_view name;
        platform::win32::FormWindow* found = nullptr;
    } search{form_name};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND handle, LPARAM data) CALLBACK -> BOOL {
            auto* looking = reinterpret_cast<Search*>(data);
            auto* window = platform::win32::FormWindow::from_handle(handle);
            if (window && window->form() && window->form()->name() == looking->name &&
                IsWindowVisible(handle)) {
                looking->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND control(platform::win32::FormWindow& window, std::string_view control_name) {
    const platform::ui::Control* found = window.form() ? window.form()->find_control(control_name) : nullptr;
    return found ? window.control_handle(*found) : nullptr;
}

void click(HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
}

void click_at(HWND window, POINT at, Clicks clicks) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(window, WM_LBUTTONUP, 0, where);
    if (clicks == Clicks::Double) {
        SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        SendMessageW(window, WM_LBUTTONUP, 0, where);
    }
}

void type(HWND control, std::string_view text) {
    for (wchar_t character : platform::win32::to_wide(text))
        SendMessageW(control, WM_CHAR, character, 1);
}

void press(platform::win32::Win32Toolkit& toolkit, UINT virtual_key, Modifiers modifiers) {
    BYTE before[256] = {};
    GetKeyboardState(before);
    BYTE held[256];
    std::copy(std::begin(before), std::end(before), std::begin(held));
    const UINT modifier = modifiers == Modifiers::Shift     ? VK_SHIFT
                          : modifiers == Modifiers::Control ? VK_CONTROL
                                                            : 0;
    if (modifier)
        held[modifier] = held[modifier == VK_SHIFT ? VK_LSHIFT : VK_LCONTROL] = 0x80;
    SetKeyboardState(held);
    const auto scan = static_cast<LPARAM>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC)) << 16;
    HWND target = GetFocus();
    PostMessageW(target, WM_KEYDOWN, virtual_key, scan | 1);
    PostMessageW(target, WM_KEYUP, virtual_key, scan | 1 | (LPARAM{3} << 30));
    // A timer's turn comes once the queue holds nothing else: the key has been served by then.
    bool served = false;
    const Scheduled serve = after(0, [&] { served = true; });
    wait_until(toolkit, [&] { return served; });
    SetKeyboardState(before);
}

void set_clipboard(std::wstring_view text) {
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* bytes = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), bytes);
    bytes[text.size()] = L'\0';
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

namespace {

void send_input(std::initializer_list<INPUT> inputs) {
    std::vector<INPUT> queued(inputs);
    SendInput(static_cast<UINT>(queued.size()), queued.data(), sizeof(INPUT));
}

INPUT mouse_input(DWORD flags, LONG x = 0, LONG y = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    return input;
}

INPUT key_input(UINT virtual_key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtual_key);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    return input;
}

} // namespace

void user_click(POINT at) {
    // Absolute places run from 0 to 65535 across the screen.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const auto x = static_cast<LONG>((at.x * 65535 + width / 2) / (width - 1));
    const auto y = static_cast<LONG>((at.y * 65535 + height / 2) / (height - 1));
    send_input({mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y), mouse_input(MOUSEEVENTF_LEFTDOWN),
                mouse_input(MOUSEEVENTF_LEFTUP)});
}

void user_key(UINT virtual_key) {
    send_input({key_input(virtual_key, 0), key_input(virtual_key, KEYEVENTF_KEYUP)});
}

POINT menu_bar_item_centre(HWND window, int position) {
    RECT item{};
    GetMenuItemRect(window, GetMenu(window), static_cast<UINT>(position), &item);
    return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

HWND shown_menu() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

HWND message_box(std::wstring_view title) {
    struct Search {
        std::wstring title;
        HWND found = nullptr;
    } search{std::wstring(title)};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND handle, LPARAM data) CALLBACK -> BOOL {
            auto* looking = reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            GetClassNameW(handle, name, 16);
            if (std::wstring_view(name) == L"#32770" && IsWindowVisible(handle) &&
                platform::win32::to_wide(window_text(handle)) == looking->title) {
                looking->found = handle;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string message_box_text(HWND box) {
    // The message box's text is its static control 0xFFFF.
    return window_text(GetDlgItem(box, 0xFFFF));
}

std::string window_text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::win32::to_utf8(text);
}

namespace {

// The screen's pixels under `place`, into `picture` (a bitmap of its size); its bits.
std::vector<unsigned char> capture(const RECT& place, HBITMAP picture) {
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<unsigned char> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    GetDIBits(memory, picture, 0, static_cast<UINT>(height), bits.data(), &format, DIB_RGB_COLORS);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bits;
}

} // namespace

ScreenPicture settled_picture(platform::win32::Win32Toolkit& toolkit, HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    // From the screen, as the window shows there: every control paints itself, which asking
    // the window to print itself does not promise.
    RECT outer{};
    GetWindowRect(window, &outer);
    ScreenPicture picture{outer.right - outer.left, outer.bottom - outer.top, {}};
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, picture.width, picture.height);
    ReleaseDC(nullptr, screen);
    std::vector<unsigned char> last;
    bool settled = false;
    for (int tries = 0; tries < 30 && !settled; ++tries) {
        wait_until(
            toolkit, [] { return false; }, 200);
        picture.bits = capture(outer, bitmap);
        settled = picture.bits == last;
        last = picture.bits;
    }
    DeleteObject(bitmap);
    if (!settled)
        picture.bits.clear();
    return picture;
}

bool save_png(platform::win32::Win32Toolkit& toolkit, HWND window, const std::filesystem::path& file) {
    const ScreenPicture taken = settled_picture(toolkit, window);
    const bool printed = !taken.bits.empty();

    bool saved = false;
    if (printed && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        {
            Released<IWICImagingFactory> factory;
            Released<IWICBitmap> bitmap;
            Released<IWICStream> stream;
            Released<IWICBitmapEncoder> encoder;
            Released<IWICBitmapFrameEncode> frame;
            saved = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_PPV_ARGS(factory.out()))) &&
                    SUCCEEDED(factory->CreateBitmapFromMemory(
                        static_cast<UINT>(taken.width), static_cast<UINT>(taken.height),
                        GUID_WICPixelFormat32bppBGR, static_cast<UINT>(taken.width) * 4,
                        static_cast<UINT>(taken.bits.size()), const_cast<BYTE*>(taken.bits.data()),
                        bitmap.out())) &&
                    SUCCEEDED(factory->CreateStream(stream.out())) &&
                    SUCCEEDED(stream->InitializeFromFilename(file.wstring().c_str(), GENERIC_WRITE)) &&
                    SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) &&
                    SUCCEEDED(encoder->Initialize(stream.pointer, WICBitmapEncoderNoCache)) &&
                    SUCCEEDED(encoder->CreateNewFrame(frame.out(), nullptr)) &&
                    SUCCEEDED(frame->Initialize(nullptr)) &&
                    SUCCEEDED(frame->WriteSource(bitmap.pointer, nullptr)) && SUCCEEDED(frame->Commit()) &&
                    SUCCEEDED(encoder->Commit());
        }
        CoUninitialize();
    }
    return saved;
}

} // namespace test_support::win32
