#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/vault/dictionary_file_opener.h"
#include "app/windows/main_procedure.h"
#include "data/pictures/system_formats.h"
#include "platform/code_page.h"
#include "platform/profile_strings.h"
#include "platform/window_dragging.h"
#include "tests/app/windows/table_windows_fixture.h"

namespace vaultara::app {

// The whole program, run through its main procedure on a backend of the
// test's choice, in a scratch folder that is the current folder and holds
// its settings; records may be prepared beforehand through the fixture's
// global objects, and the password file is read afterwards from outside.
template <class Backend>
class ProgramTestOn : public TableWindowsTestOn<Backend> {
 protected:
  using Base = TableWindowsTestOn<Backend>;

  void SetUp() override {
    Base::SetUp();
    // The runtime's start: the system's short date is "MM/dd/yy".
    data::ResetSystemFormats();
    settings_ = this->PathOf("config/vaultara/vaultara.ini");
    old_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(this->folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_folder_);
    Base::TearDown();
    // A file the session made leaves the program in UTF-8.
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
  }

  // Runs the program's main procedure as the process does, its first login
  // offering initial_file (the most recent file when empty), and returns
  // its exit code. The global objects the fixture started for preparing
  // records are shut down first, as before a new run.
  int RunProgram(const std::string& initial_file = {}) {
    this->g_.GlobalShutdown();
    DictionaryFileOpener opener(this->g_.dictionary, this->g_.typ, platform::RealPlatform(),
                                platform::Argon2Parameters{1, 8, 1});
    MainWindowContext context{this->g_,       opener,    platform::RealPlatform(),
                              this->desktop_, settings_, initial_file,
                              icon_file_};
    return MainProcedure(this->engine_, context, platform::SystemWindowDragging(),
                         this->PathOf("AFWError.Log"));
  }

  // One field of every stored record of table, in the order of its primary
  // key.
  std::vector<std::string> StoredColumn(const std::string& table, const std::string& field) {
    std::vector<std::string> values;
    for (const std::string& record : this->Dump(table))
      values.push_back(this->Stored(record, field));
    return values;
  }
  std::string Setting(const std::string& section, const std::string& key) const {
    return platform::GetProfileString(platform::RealPlatform(), settings_, section, key, "(none)");
  }

  std::string settings_;
  std::string icon_file_;  // the picture the about box shows; none when empty
  std::filesystem::path old_folder_;
};

}  // namespace vaultara::app
