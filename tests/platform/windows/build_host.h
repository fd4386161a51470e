#pragma once

#include "platform/windows/windows_host.h"

namespace host_tests {

// The host the host suite runs over in the Windows build (see platform/host_suite_test.cpp): the
// real system's, whose drives a test adds through Wine's mount manager (and cannot add on
// Windows itself, where the suite is skipped).
using BuildHost = platform::windows::WindowsHost;

} // namespace host_tests
