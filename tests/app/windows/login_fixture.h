#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/dictionary_file_opener.h"
#include "app/windows/login_window.h"
#include "data/error_state.h"
#include "platform/profile_strings.h"
#include "store/driver/zephyron_driver.h"
#include "tests/framework/data/password_file.h"
#include "tests/platform/scratch_folder.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The login over the program's own tables in a scratch folder, with its
// recent files kept in a settings file there, on whichever backend a test
// gives it.
class LoginSetup {
 public:
  LoginSetup(ui::Backend& backend, const std::string& folder)
      : engine_(backend), settings(folder + "/config/vaultara.ini") {
    reporter_.Initialise(folder + "/AFWError.Log");
    reporter_.SetWindowEngine(&engine_);
    file = std::make_unique<framework::PasswordFile>(driver_, reporter_, "", "");
    opener = std::make_unique<DictionaryFileOpener>(file->dictionary, file->typ);
    data::ClearErrors();
  }
  ~LoginSetup() {
    opener.reset();
    file.reset();
    reporter_.Kill();
    data::ClearErrors();
  }

  bool Run() { return Login(engine_, reporter_, *opener, platform::RealPlatform(), settings); }

  std::string Recent(int position) const {
    return platform::GetProfileString(platform::RealPlatform(), settings, "MRU",
                                      "File" + std::to_string(position), "");
  }
  void SetRecent(int position, const std::string& file_name) const {
    platform::WriteProfileString(platform::RealPlatform(), settings, "MRU",
                                 "File" + std::to_string(position), file_name);
  }
  // Whether the categories table of the file opens with that password.
  bool Opens(const std::string& file_name, const std::string& password) {
    file->dictionary.SetPasswordFile(file_name);
    file->dictionary.SetMasterPassword(password);
    file->typ.Create = false;
    const bool opened = file->typ.OpenQuietly() == framework::LevelBenign;
    if (opened) file->typ.Close();
    file->typ.Create = true;
    data::ClearErrors();
    return opened;
  }
  std::string Global(const std::array<char, 255>& text) const {
    std::string s(text.begin(), text.end());
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

 private:
  store::ZephyronDriver driver_{platform::RealPlatform()};
  ui::WindowEngine engine_;
  framework::ErrorReporter reporter_;

 public:
  std::string settings;
  std::unique_ptr<framework::PasswordFile> file;
  std::unique_ptr<DictionaryFileOpener> opener;
};

}  // namespace vaultara::app
