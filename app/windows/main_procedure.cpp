#include "app/windows/main_procedure.h"

#include <cfenv>
#include <clocale>

#include "app/entry_dates.h"
#include "data/pictures/system_formats.h"
#include "data/text/environment_file.h"
#include "framework/data/program_halt.h"
#include "framework/window/window_prompter.h"
#include "platform/protection_keys.h"

namespace vaultara::app {

void StartRuntime(platform::Platform& platform) {
  std::fesetenv(FE_DFL_ENV);
  // The desktop toolkit sets the C library's locale to the user's; the
  // program's texts, numbers and dates follow its own tables and formats,
  // so the library's stays "C", as everywhere else the program runs.
  std::setlocale(LC_ALL, "C");
  data::LoadProgramEnvironment(platform);
  data::ProfileInternationalSettings international(platform);
  LoadProgramDateFormats(international);
}

int MainProcedure(ui::WindowEngine& engine, MainWindowContext& context,
                  platform::WindowDragging& dragging, const std::string& log_path) {
  GlobalObjects& globals = context.globals;
  framework::WindowPrompter prompter(engine);
  globals.errors.SetPrompter(&prompter);
  globals.GlobalStartup(log_path);

  const bool dragging_switched = dragging.FullWindows();
  if (dragging_switched) dragging.SetFullWindows(false);

  int exit_code = 0;
  try {
    RunMainWindow(engine, context);
  } catch (const framework::ProgramHalt& halt) {
    // The fatal message has been shown; what remains is the ordinary end.
    exit_code = halt.exit_code();
  }
  // The keys of the files this run opened are not kept beyond it.
  platform::ForgetProtectionKeys();

  globals.settings.ShutdownHook();
  if (dragging_switched) dragging.SetFullWindows(true);
  globals.GlobalShutdown();
  globals.errors.SetPrompter(nullptr);
  return exit_code;
}

}  // namespace vaultara::app
