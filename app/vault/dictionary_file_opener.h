#pragma once

#include <optional>
#include <string>

#include "app/data_dictionary.h"
#include "app/password_file_opener.h"
#include "framework/data/file_manager.h"
#include "platform/key_derivation.h"
#include "platform/platform.h"

namespace vaultara::app {

// The login's opener over the program's data dictionary and the file manager
// of its categories table: names go to the dictionary's globals, the open is
// the manager's quiet open (which creates what is missing, as the table is
// declared with CREATE) followed by its close. An existing file is looked at
// first, so that one that is empty or cut short is refused rather than filled
// with new tables, and a damaged one is told apart from a wrong password. A file opened removes the
// blank placeholders that programs ended with an insert form open left
// behind (RemoveAbandonedPlaceholders).
class DictionaryFileOpener : public PasswordFileOpener {
 public:
  // A password file that does not exist yet is created protected: its key
  // derived from the password with the given parameters (measured on this
  // machine when absent) before the tables are made in it.
  DictionaryFileOpener(DataDictionary& dictionary, framework::FileManager& types,
                       platform::Platform& platform,
                       std::optional<platform::Argon2Parameters> protection = std::nullopt)
      : dictionary_(dictionary), types_(types), platform_(platform), protection_(protection) {}

  void NameTables(const std::string& file_name) override;
  void Prepare(const std::string& password) override;
  OpenOutcome Open(const std::string& password) override;
  OpenOutcome Reopen(const std::string& password) override;
  void Opened(const std::string& file_name) override;
  std::string Problem() const override { return problem_; }
  bool Legacy() const override { return legacy_; }
  bool OldProtection() const override { return old_protection_; }
  bool Protect(std::string* problem) override;

 private:
  OpenOutcome OpenFile(const std::string& password, bool remove_placeholders);
  // Makes the program work in the text of the file to open (UTF-8, else
  // Windows-1252), the file's name with it.
  void FollowText(bool utf8);

  DataDictionary& dictionary_;
  framework::FileManager& types_;
  platform::Platform& platform_;
  std::optional<platform::Argon2Parameters> protection_;
  std::string file_name_;
  std::string problem_;
  bool legacy_ = false;
  bool old_protection_ = false;
  bool utf8_ = true;  // the file keeps its text in UTF-8
  // Protect rewrote the file's text in UTF-8; the program follows at Opened.
  bool converted_ = false;
  // The new file Prepare made: its envelope alone, which Open fills with
  // the tables (an existing file like it is refused as cut short).
  std::string made_;
};

}  // namespace vaultara::app
