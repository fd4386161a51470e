#pragma once

#include "toolkit_driver.h"

#include <windows.h>

// What the Win32 toolkit's own tests reach beyond the suite's driver: the program's windows by
// name, and places and sizes in pixels (toolkit_driver.h).
namespace win32_tests {

using toolkit_tests::course_editor;
using toolkit_tests::folder_dialog;
using toolkit_tests::personnel_dialog;
using toolkit_tests::Pixels;
using toolkit_tests::ProgramWindow;
using toolkit_tests::version_window;

} // namespace win32_tests
