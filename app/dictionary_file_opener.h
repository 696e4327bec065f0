#pragma once

#include <string>

#include "app/data_dictionary.h"
#include "app/password_file_opener.h"
#include "framework/data/file_manager.h"

namespace vaultara::app {

// The login's opener over the program's data dictionary and the file manager
// of its categories table: names go to the dictionary's globals, the open is
// the manager's quiet open (which creates what is missing, as the table is
// declared with CREATE) followed by its close.
class DictionaryFileOpener : public PasswordFileOpener {
 public:
  DictionaryFileOpener(DataDictionary& dictionary, framework::FileManager& types)
      : dictionary_(dictionary), types_(types) {}

  void NameTables(const std::string& file_name) override;
  OpenOutcome Open(const std::string& password) override;
  void Opened(const std::string& file_name) override;

 private:
  DataDictionary& dictionary_;
  framework::FileManager& types_;
};

}  // namespace vaultara::app
