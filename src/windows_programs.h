#pragma once

#include "platform/ui/toolkit.h"
#include "program/program.h"

#include <functional>
#include <memory>
#include <ostream>

// What both Windows programs, racefeed.exe and its console companion racefeed.com, do alike from
// their start to their exit status: the libraries Windows loads for them taken from its system
// folder only, before anything loads one; the command line read from the wide one Windows handed
// them (GetCommandLineW); the real system as the host; the commands' output and messages on the
// standard streams, and output that could not be written told. What differs is handed in: the
// window, and for the window program the toolkit whose message box tells what a command has to
// say when it was started with nowhere to print.
namespace windows_programs {

// The window command over `host`, telling on `errors` what it cannot do; its exit status.
using Window = std::function<int(const program::HostMaker& host, std::ostream& errors)>;
// A toolkit for message boxes only; none for a program that is never without a console.
using MessageBoxes = std::function<std::unique_ptr<platform::ui::Toolkit>()>;

// The program's whole run; its exit status.
int run(const Window& window, const MessageBoxes& message_boxes = {});

} // namespace windows_programs
