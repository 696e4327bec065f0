#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/vault/dictionary_file_opener.h"
#include "app/windows/login_window.h"
#include "data/errors/error_state.h"
#include "framework/window/window_prompter.h"
#include "platform/code_page.h"
#include "platform/profile_strings.h"
#include "store/diagnostics/file_info.h"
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
    reporter_.SetPrompter(&prompter_);
    file = std::make_unique<framework::PasswordFile>(driver_, reporter_, "", "");
    opener = std::make_unique<DictionaryFileOpener>(
        file->dictionary, file->typ, platform::RealPlatform(), platform::Argon2Parameters{1, 8, 1});
    data::ClearErrors();
  }
  ~LoginSetup() {
    opener.reset();
    file.reset();
    reporter_.Kill();
    data::ClearErrors();
    // A file made through the login leaves the program in UTF-8; the next
    // test starts in the program's text of older files, as tests do.
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
  }

  bool Run(const std::string& initial_file = {}) {
    return Login(engine_, reporter_, *opener, platform::RealPlatform(), settings, initial_file);
  }

  std::string Recent(int position) const {
    return platform::GetProfileString(platform::RealPlatform(), settings, "MRU",
                                      "File" + std::to_string(position), "");
  }
  void SetRecent(int position, const std::string& file_name) const {
    platform::WriteProfileString(platform::RealPlatform(), settings, "MRU",
                                 "File" + std::to_string(position), file_name);
  }
  // The tables the file holds, looked at from outside the program, or
  // "unreadable" when the password does not open it.
  std::string StoredTables(const std::string& file_name, const std::string& password) {
    store::InspectedFile inspected;
    if (!store::OpenForInspection(platform::RealPlatform(), file_name, password, &inspected).ok())
      return "unreadable";
    std::vector<store::StoredTable> tables;
    if (!store::ListTables(*inspected, &tables).ok()) return "unreadable";
    std::string names;
    for (const store::StoredTable& table : tables) names += (names.empty() ? "" : " ") + table.name;
    return names;
  }
  std::string Global(const std::array<char, 255>& text) const {
    std::string s(text.begin(), text.end());
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

 private:
  store::ZephyronDriver driver_{platform::RealPlatform()};
  ui::WindowEngine engine_;
  framework::WindowPrompter prompter_{engine_};
  framework::ErrorReporter reporter_;

 public:
  std::string settings;
  std::unique_ptr<framework::PasswordFile> file;
  std::unique_ptr<DictionaryFileOpener> opener;
};

}  // namespace vaultara::app
