/*
 * Prepares, opens and protects the password file for the login, through the data dictionary and
 * the categories' file manager. NameTables writes the file name into the dictionary's table names.
 * Prepare unlocks an existing file or creates a new protected store and remembers the file it
 * made. OpenFile sets the master password, creates or checks the store file as needed, and proves
 * the open by opening and closing the categories table. Open also removes abandoned placeholders;
 * Reopen does not. Protect rewrites the file's protection, and Opened records the final name as
 * the password file.
 */
#include "app/dictionary_file_opener.h"

#include "app/abandoned_placeholders.h"
#include "data/error_state.h"
#include "data/error_texts.h"
#include "framework/data/message_levels.h"
#include "store/diagnostics/protected_store.h"
#include "store/diagnostics/store_file_check.h"

namespace vaultara::app {

void DictionaryFileOpener::NameTables(const std::string& file_name) {
  file_name_ = file_name;
  dictionary_.SetTableNames(file_name);
}

void DictionaryFileOpener::Prepare(const std::string& password) {
  // Each Prepare starts without a remembered creation or problem.
  made_.clear();
  problem_.clear();
  // An empty name or a directory is left to the open, which reports it.
  if (file_name_.empty() || platform_.IsDirectory(file_name_)) return;
  if (platform_.Exists(file_name_)) {
    // The keys derived are kept for the opens that follow.
    store::UnlockProtectedFile(platform_, file_name_, password);
  } else if (store::CreateProtectedStore(platform_, file_name_, password, &problem_, protection_)) {
    made_ = file_name_;
  }
}

OpenOutcome DictionaryFileOpener::Open(const std::string& password) {
  return OpenFile(password, true);
}

OpenOutcome DictionaryFileOpener::Reopen(const std::string& password) {
  return OpenFile(password, false);
}

OpenOutcome DictionaryFileOpener::OpenFile(const std::string& password, bool remove_placeholders) {
  dictionary_.SetMasterPassword(password);
  // Reset on each open, so they describe only the file being opened now.
  legacy_ = false;
  old_protection_ = false;
  // True only when Prepare created this very file name; made_ is cleared so that a later open does
  // not take the file as newly made.
  bool made = !made_.empty() && made_ == file_name_;
  made_.clear();
  if (!file_name_.empty() && !platform_.Exists(file_name_)) {
    // A missing file is created now; on failure the problem is in problem_ and the result is
    // kFailed.
    if (!store::CreateProtectedStore(platform_, file_name_, password, &problem_, protection_)) {
      return OpenOutcome::kFailed;
    }
    made = true;
  } else if (!made && !file_name_.empty() && !platform_.IsDirectory(file_name_)) {
    problem_.clear();
    const store::StoreFileCheck check = store::CheckStoreFile(platform_, file_name_, password);
    // Only kOpens goes on to open the tables; each other verdict maps to an outcome, with the
    // check's message kept in problem_ where there is one.
    switch (check.verdict) {
      case store::StoreFileCheck::Verdict::kOpens:
        legacy_ = check.legacy();
        old_protection_ = check.old_protection();
        break;
      case store::StoreFileCheck::Verdict::kChanged:
        problem_ = check.message;
        return OpenOutcome::kChanged;
      case store::StoreFileCheck::Verdict::kWrongPassword:
      case store::StoreFileCheck::Verdict::kWrongPasswordOrNotStore:
        return OpenOutcome::kInvalidPassword;
      case store::StoreFileCheck::Verdict::kUnreadable:
        return OpenOutcome::kFailed;
      case store::StoreFileCheck::Verdict::kEmpty:
      case store::StoreFileCheck::Verdict::kDamaged:
        problem_ = check.message;
        return OpenOutcome::kNotPasswordFile;
    }
  }
  // The quiet open of the categories table, followed at once by its close, is the proof that
  // password and file fit.
  if (types_.OpenQuietly() == framework::LevelBenign) {
    types_.Close();
    // The number of removed records is not used.
    if (remove_placeholders) RemoveAbandonedPlaceholders(dictionary_, platform_, file_name_);
    return OpenOutcome::kOpened;
  }
  // A file made here that did not get its tables is no password file: it
  // would be refused as cut short from now on.
  if (made) platform_.Delete(file_name_);
  // Enciphered with another password, the file reads as no store file at all.
  return data::ErrorCode() == data::err::kInvalidDataFile ? OpenOutcome::kInvalidPassword
                                                          : OpenOutcome::kFailed;
}

bool DictionaryFileOpener::Protect(std::string* problem) {
  store::ProtectOptions options;
  options.parameters = protection_;
  // Uses the master password as set by the last open, and this opener's protection parameters.
  const bool done = store::ProtectStoreFile(platform_, file_name_, dictionary_.MasterPassword(),
                                            options, problem);
  // On success the file carries the current protection, so neither flag applies any more.
  if (done) legacy_ = old_protection_ = false;
  return done;
}

void DictionaryFileOpener::Opened(const std::string& file_name) {
  // Sets the password file name as well as the table names.
  dictionary_.SetPasswordFile(file_name);
}

}  // namespace vaultara::app
