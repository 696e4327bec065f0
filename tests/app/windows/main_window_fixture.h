#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/vault/dictionary_file_opener.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "store/locks/lock_map.h"
#include "store/locks/lock_wait.h"
#include "tests/app/windows/new_file_steps.h"
#include "tests/app/windows/table_windows_fixture.h"

namespace vaultara::app {

// The main window over the program's global objects and a real password
// file in a scratch folder, with its login's recent files in a settings file
// there and the addresses it hands on noted by a recording desktop.
template <class Backend>
class MainWindowTestOn : public TableWindowsTestOn<Backend> {
 protected:
  using Base = TableWindowsTestOn<Backend>;

  void SetUp() override {
    Base::SetUp();
    settings_ = this->PathOf("config/vaultara.ini");
  }

  // Runs the main window, its first login offering file (the fixture's
  // password file when empty).
  uint8_t Run(const std::string& file = {}) {
    DictionaryFileOpener opener(this->g_.dictionary, this->g_.typ, platform::RealPlatform(),
                                platform::Argon2Parameters{1, 8, 1});
    MainWindowContext context{this->g_,       opener,    *platform_,
                              this->desktop_, settings_, file.empty() ? this->path_ : file};
    context.idle_clock = idle_clock_;
    framework::Global().request = framework::RequestNone;
    RunMainWindow(this->engine_, context);
    return framework::Global().response;
  }

  // The login's steps: the password typed where the window starts, and OK.
  void LogIn(const std::string& password = Base::kPassword) {
    this->backend_.Type(password).Click(LoginWindow::kOk);
    ConfirmIfNew(this->backend_, password);
  }

  // Whether another program could commit to the password file now: no
  // reader of it holds its lock (probed without waiting).
  platform::SysError ProbeCommit() const {
    std::unique_ptr<platform::File> raw;
    const platform::SysError error =
        platform::RealPlatform().Open(this->path_, platform::open_mode::kReadDenyNone,
                                      platform::Disposition::kOpenExisting, &raw);
    if (error != platform::syserr::kOk) return error;
    return store::TakeLock(*raw, store::lock_map::AllReaderSlots(), true, store::LockWait::kNoWait);
  }

  std::string settings_;
  // What the window asks of the system (the file opened goes through the real one).
  platform::Platform* platform_ = &platform::RealPlatform();
  IdleClock* idle_clock_ = nullptr;  // null: the system's
};

}  // namespace vaultara::app
