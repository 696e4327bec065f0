// vaultara: the password manager on the desktop (vaultara --help).

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QIcon>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/vault/dictionary_file_opener.h"
#include "app/global_objects.h"
#include "app/manual.h"
#include "app/windows/main_procedure.h"
#include "framework/data/error_reporter.h"
#include "platform/code_page.h"
#include "platform/desktop_launcher.h"
#include "platform/process_hardening.h"
#include "platform/window_dragging.h"
#include "store/driver/zephyron_driver.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/session_watch.h"
#include "ui/window_engine.h"

namespace {

using namespace vaultara;

constexpr int kMisuse = 2;

// The program's icon as a picture file: beside the program in the build
// tree, else where `cmake --install` puts it; empty when neither is there.
std::string ProgramIcon() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return {};
  for (const fs::path& icon :
       {folder / "vaultara.png",
        folder.parent_path() / "share/icons/hicolor/256x256/apps/vaultara.png"}) {
    if (fs::is_regular_file(icon, error)) return icon.string();
  }
  return {};
}

// The whole run on the desktop, from the runtime's start to the global
// shut-down; initial_file is offered by the first login.
int RunProgram(const std::string& initial_file) {
  platform::Platform& platform = platform::RealPlatform();
  // The desktop finds the program's entry, and with it its icon, by this
  // name; the windows show the icon themselves too.
  QGuiApplication::setDesktopFileName("vaultara");
  const std::string icon = ProgramIcon();
  if (!icon.empty()) QApplication::setWindowIcon(QIcon(QString::fromStdString(icon)));
  app::StartRuntime(platform);
  ui::qt::QtBackend backend;
  // Help shows the manual's page of the window it is asked in.
  backend.set_help_pages([manual = app::ManualFolder()](const std::string& title) {
    return app::ManualPageIn(manual, title);
  });
  // The desktop session's lock and the machine's sleep lock the program.
  backend.WatchSession(std::make_unique<ui::qt::SessionWatch>());
  ui::WindowEngine engine(backend);
  store::ZephyronDriver driver(platform);
  framework::ErrorReporter errors(platform);
  app::GlobalObjects globals(driver, errors, platform);
  app::DictionaryFileOpener opener(globals.dictionary, globals.typ, platform);
  app::MainWindowContext context{globals,
                                 opener,
                                 platform,
                                 platform::RealDesktopLauncher(),
                                 app::RecentFiles::DefaultSettingsFile(),
                                 initial_file,
                                 platform::ProgramTextFromUtf8(icon).value_or("")};
  return app::MainProcedure(engine, context, platform::SystemWindowDragging());
}

// The command line, then the run; returns the exit code.
int Main(int argc, char** argv) {
  CLI::App cli{
      "Vaultara Password Manager: passwords, with the accounts, categories and vendors "
      "they belong to, in one encrypted password file.\nFor the terminal, see "
      "vaultara-cli --help.",
      "vaultara"};
  std::string file;
  cli.add_option("FILE", file, "the password file the login offers first (.vapwd)");
  cli.set_version_flag("--version", "vaultara " VAULTARA_VERSION);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "vaultara: " << e.what() << "\nRun \"vaultara --help\" for the options.\n";
    return kMisuse;
  }

  // The program works in UTF-8, the text of new files, until it opens an
  // older file of Windows-1252.
  platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
  std::string initial_file;
  if (!file.empty()) {
    // The login keeps full paths, in the program's own character set.
    const std::optional<std::string> inside =
        platform::ProgramTextFromUtf8(std::filesystem::absolute(file).lexically_normal().string());
    if (!inside) {
      std::cerr << "vaultara: " << file << ": a password file's name cannot hold this name's "
                << "characters\n";
      return kMisuse;
    }
    initial_file = *inside;
  }

  return ui::qt::RunOnDesktop(
      argc, argv, [&] { return RunProgram(initial_file); },
      "; vaultara-cli works on password files from a terminal");
}

}  // namespace

int main(int argc, char** argv) {
  vaultara::platform::HardenProcess();
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "vaultara: " << e.what() << "\n";
    return 1;
  }
}
