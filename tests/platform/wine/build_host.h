#pragma once

#include "platform/wine/wine_host.h"

namespace host_tests {

// The host the host suite runs over in the Linux build (see platform/host_suite_test.cpp): a
// Wine prefix's, whose drives are links in its dosdevices.
using BuildHost = platform::wine::WineHost;

} // namespace host_tests
