#pragma once

#include <windows.h>

namespace platform::win32 {

// Answers WM_GETOBJECT for a form's window or a control's window: for OBJID_CLIENT, the
// system's own accessible object of the window, with the name the program gives the control or
// form, the role of the control's kind (a dialog's window: a dialog), read at each call. false
// for any other object, which is left to the window's own procedure.
bool answer_get_object(HWND handle, WPARAM flags, LPARAM object_id, LRESULT& result);

} // namespace platform::win32
