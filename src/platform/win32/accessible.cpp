#include "platform/win32/accessible.h"

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/windows_common/system_library.h"

#include <objbase.h>
#include <oleacc.h>

#include <atomic>
#include <optional>
#include <string>

namespace platform::win32 {

namespace {

using windows_common::system_function;

// COM and the accessible objects are loaded the first time a screen reader asks, from the
// system folder, so that a start without one does not wait for them.
BSTR allocate_string(const std::wstring& text) {
    static const auto allocate =
        system_function<decltype(SysAllocStringLen)>(L"oleaut32.dll", "SysAllocStringLen");
    return allocate ? allocate(text.data(), static_cast<UINT>(text.size())) : nullptr;
}

// What the program says about one of its windows now.
struct Said {
    std::string name;
    std::optional<long> role;
    long added_state = 0;
};

long control_role(ui::ControlKind kind) {
    switch (kind) {
    case ui::ControlKind::Button:
        return ROLE_SYSTEM_PUSHBUTTON;
    case ui::ControlKind::CheckBox:
        return ROLE_SYSTEM_CHECKBUTTON;
    case ui::ControlKind::TextBox:
        return ROLE_SYSTEM_TEXT;
    case ui::ControlKind::Label:
        return ROLE_SYSTEM_STATICTEXT;
    case ui::ControlKind::Frame:
        return ROLE_SYSTEM_GROUPING;
    case ui::ControlKind::ListBox:
    case ui::ControlKind::FolderList:
        return ROLE_SYSTEM_LIST;
    case ui::ControlKind::DriveList:
        return ROLE_SYSTEM_COMBOBOX;
    case ui::ControlKind::Image:
        return ROLE_SYSTEM_GRAPHIC;
    }
    return ROLE_SYSTEM_CLIENT;
}

// nullopt once the window has no form or control behind it (a closed form's window waiting to be
// destroyed): the system's object then answers alone.
std::optional<Said> said_about(HWND handle) {
    const FormWindow* parent = FormWindow::from_handle(GetParent(handle));
    if (const ui::Control* control = parent ? parent->control_of(handle) : nullptr) {
        Said said{control->accessible_name(), control_role(control->kind())};
        if (control->kind() == ui::ControlKind::CheckBox &&
            SendMessageW(handle, BM_GETCHECK, 0, 0) == BST_CHECKED)
            said.added_state = STATE_SYSTEM_CHECKED;
        return said;
    }
    const FormWindow* window = FormWindow::from_handle(handle);
    if (!window || !window->form())
        return std::nullopt;
    // The main window keeps the system's role for a window's client area.
    const ui::Form& form = *window->form();
    return Said{form.caption(), form.role() == ui::WindowRole::Dialog
                                    ? std::optional<long>(ROLE_SYSTEM_DIALOG)
                                    : std::nullopt};
}

bool is_self(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The system's accessible object of a window (state, place, children, actions, a text box's
// value), but for the window itself the program's name, its kind's role and a ticked box's check,
// asked at each call so that a changed caption reads as it is now. Under Wine the system's object
// has no role for most classes; on Windows the roles are the ones it gives the same classes.
// (COM interfaces have no virtual destructor: the object goes through its own Release.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class AccessibleWindow final : public IAccessible, public IOleWindow {
public:
    AccessibleWindow(HWND handle, IAccessible* system) : m_handle(handle), m_system(system) {}
    AccessibleWindow(const AccessibleWindow&) = delete;
    AccessibleWindow& operator=(const AccessibleWindow&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object)
            return E_POINTER;
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible))
            *object = static_cast<IAccessible*>(this);
        else if (id == __uuidof(IOleWindow))
            *object = static_cast<IOleWindow*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return m_system->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return m_system->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return m_system->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument_error) override {
        // Through the interface's type information onto this object, so that a call by name
        // gets this object's answers; the system's object under Wine has none to give.
        ITypeInfo* info = nullptr;
        if (FAILED(m_system->GetTypeInfo(0, locale, &info)) || !info)
            return m_system->Invoke(member, id, locale, flags, parameters, result, exception, argument_error);
        const HRESULT done = info->Invoke(static_cast<IAccessible*>(this), member, flags, parameters, result,
                                          exception, argument_error);
        info->Release();
        return done;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const std::optional<Said> said = is_self(child) ? said_about(m_handle) : std::nullopt;
        if (!said)
            return m_system->get_accName(child, name);
        if (!name)
            return E_POINTER;
        *name = nullptr;
        if (said->name.empty())
            return S_FALSE;
        *name = allocate_string(to_wide(said->name));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        const std::optional<Said> said = is_self(child) ? said_about(m_handle) : std::nullopt;
        if (!said || !said->role)
            return m_system->get_accRole(child, role);
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = *said->role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT got = m_system->get_accState(child, state);
        const std::optional<Said> said = is_self(child) ? said_about(m_handle) : std::nullopt;
        if (SUCCEEDED(got) && said && state && state->vt == VT_I4)
            state->lVal |= said->added_state;
        return got;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return m_system->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return m_system->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_system->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return m_system->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return m_system->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_system->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return m_system->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_system->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return m_system->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_system->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_system->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long how, VARIANT child) override {
        return m_system->accSelect(how, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return m_system->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return m_system->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return m_system->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_system->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_system->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_system->put_accValue(child, value);
    }

    // The window itself, not its parent, which the system would find by walking up.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* handle) override {
        if (!handle)
            return E_POINTER;
        *handle = m_handle;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    ~AccessibleWindow() { m_system->Release(); }

    HWND m_handle;
    IAccessible* m_system;
    std::atomic<ULONG> m_references{1};
};
#pragma GCC diagnostic pop

} // namespace

namespace {

// The thread joins a single-threaded apartment, as a window's thread does, the first time a
// screen reader asks: the objects go to it through COM, and their calls come back on this
// thread. It stays joined until it ends. Joined at the start, every start would load COM.
void join_apartment() {
    static const auto initialize = system_function<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    thread_local const bool joined =
        initialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    (void)joined;
}

} // namespace

bool answer_get_object(HWND handle, WPARAM flags, LPARAM object_id, LRESULT& result) {
    // The id is a DWORD; on 64-bit Windows the lParam may carry it sign-extended or not.
    if (static_cast<DWORD>(object_id) != static_cast<DWORD>(OBJID_CLIENT) || !said_about(handle))
        return false;
    static const auto create_object =
        system_function<decltype(CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject");
    static const auto reference_to =
        system_function<decltype(LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
    if (!create_object || !reference_to)
        return false;
    join_apartment();
    IAccessible* system = nullptr;
    if (FAILED(
            create_object(handle, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&system))) ||
        !system)
        return false;
    auto* accessible = new AccessibleWindow(handle, system);
    // The result holds references of its own; ours goes.
    const LRESULT reference =
        reference_to(__uuidof(IAccessible), flags, static_cast<IAccessible*>(accessible));
    accessible->Release();
    // Without a reference (COM not ready on this thread) the system's own object is better than none.
    if (reference < 0)
        return false;
    result = reference;
    return true;
}

} // namespace platform::win32
