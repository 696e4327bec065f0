#pragma once

#include <string>

#include "app/windows/main_window.h"
#include "platform/platform.h"
#include "platform/window_dragging.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// What the process does before the main procedure: the floating-point
// environment back to its defaults, the C library's locale "C", the
// environment file beside the program
// read when there is one, and the system's date and time formats installed
// for the pictures compiled afterwards.
void StartRuntime(platform::Platform& platform);

// The program's main procedure, the only one the process entry calls. In
// this order: the global start-up (error reporter, with its boxes on
// engine, the per-table objects, the settings manager), full-window
// dragging switched off for the run when the desktop has it on, the main
// window (which returns at once when no password file was opened), the
// settings manager's ShutdownHook, full-window dragging switched back on
// when it was switched off, and the global shut-down (which writes the
// settings manager's catalogue back).
//
// A fatal message ends the main window and, with it, the run; the steps
// after the main window still run. Returns the process's exit code: 0 when
// the user closed the main window or no file was opened, the halt's code
// after a fatal message. log_path is the error log's ("" for the standard
// place).
int MainProcedure(ui::WindowEngine& engine, MainWindowContext& context,
                  platform::WindowDragging& dragging, const std::string& log_path = {});

}  // namespace vaultara::app
