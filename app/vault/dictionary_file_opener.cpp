#include "app/vault/dictionary_file_opener.h"

#include "app/abandoned_placeholders.h"
#include "app/field_rules.h"
#include "app/vault/file_protection.h"
#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "framework/data/message_levels.h"
#include "platform/code_page.h"
#include "platform/protected_file.h"
#include "platform/secret.h"
#include "store/diagnostics/protected_store.h"
#include "store/diagnostics/store_file_check.h"

namespace vaultara::app {

void DictionaryFileOpener::NameTables(const std::string& file_name) {
  file_name_ = file_name;
  dictionary_.SetTableNames(file_name);
}

namespace {

// The master password as a file's owner, by the rule every program keeps
// (StorableMasterPassword), whichever text the program works in now; a
// password no file can keep is taken as typed, and opens none.
platform::SecretString OwnerBytes(const std::string& password) {
  platform::SecretString owner(password);
  if (platform::ProgramTextEncoding() == platform::TextEncoding::kUtf8) {
    std::string problem;
    std::optional<std::string> bytes = StorableMasterPassword(password, &problem);
    if (bytes) owner.Assign(std::move(*bytes));  // wipes the copy
  }
  return owner;
}

}  // namespace

void DictionaryFileOpener::FollowText(bool utf8) {
  const platform::TextEncoding wanted =
      utf8 ? platform::TextEncoding::kUtf8 : platform::TextEncoding::kWindows1252;
  if (platform::ProgramTextEncoding() == wanted) return;
  // The file's name goes over into the file's text with the program.
  const std::string outside = platform::Utf8FromProgramText(file_name_);
  platform::SetProgramTextEncoding(wanted);
  NameTables(platform::ProgramTextFromUtf8(outside).value_or(file_name_));
}

void DictionaryFileOpener::Prepare(const std::string& password) {
  made_.clear();
  problem_.clear();
  if (file_name_.empty() || platform_.IsDirectory(file_name_)) return;
  const platform::SecretString owner = OwnerBytes(password);
  if (platform_.Exists(file_name_)) {
    // The keys derived are kept for the opens that follow.
    store::UnlockProtectedFile(platform_, file_name_, owner.view());
  } else if (store::CreateProtectedStore(platform_, file_name_, owner.view(), &problem_,
                                         protection_)) {
    made_ = file_name_;
  }
}

OpenOutcome DictionaryFileOpener::Open(const std::string& password) {
  return OpenFile(password, true);
}

OpenOutcome DictionaryFileOpener::Reopen(const std::string& password) {
  return OpenFile(password, false);
}

OpenOutcome DictionaryFileOpener::OpenFile(const std::string& given, bool remove_placeholders) {
  const platform::SecretString owner = OwnerBytes(given);
  const std::string_view password = owner.view();
  dictionary_.SetMasterPassword(password);
  legacy_ = false;
  old_protection_ = false;
  bool made = !made_.empty() && made_ == file_name_;
  made_.clear();
  if (made) FollowText(true);  // a new file keeps UTF-8
  if (!file_name_.empty() && !platform_.Exists(file_name_)) {
    if (!store::CreateProtectedStore(platform_, file_name_, password, &problem_, protection_)) {
      return OpenOutcome::kFailed;
    }
    made = true;
    FollowText(true);  // a new file keeps UTF-8
  } else if (!made && !file_name_.empty() && !platform_.IsDirectory(file_name_)) {
    problem_.clear();
    const store::StoreFileCheck check = store::CheckStoreFile(platform_, file_name_, password);
    switch (check.verdict) {
      case store::StoreFileCheck::Verdict::kOpens:
        legacy_ = check.legacy();
        old_protection_ = check.old_protection();
        utf8_ = check.utf8;
        FollowText(check.utf8);
        break;
      case store::StoreFileCheck::Verdict::kChanged:
        problem_ = check.message;
        return OpenOutcome::kChanged;
      case store::StoreFileCheck::Verdict::kWrongPassword:
      case store::StoreFileCheck::Verdict::kWrongPasswordOrNotStore:
        return OpenOutcome::kInvalidPassword;
      case store::StoreFileCheck::Verdict::kUnreadable:
        problem_ = check.message;
        return OpenOutcome::kUnreadable;
      case store::StoreFileCheck::Verdict::kEmpty:
      case store::StoreFileCheck::Verdict::kDamaged:
        problem_ = check.message;
        return OpenOutcome::kNotPasswordFile;
    }
  }
  const uint64_t refusals = platform::ChangedFileCount();
  if (types_.OpenQuietly() == framework::LevelBenign) {
    types_.Close();
    if (remove_placeholders) RemoveAbandonedPlaceholders(dictionary_, platform_, file_name_);
    return OpenOutcome::kOpened;
  }
  // A file made here that did not get its tables is no password file: it
  // would be refused as cut short from now on.
  if (made) platform_.Delete(file_name_);
  // A unit that failed its check as the tables opened: the file was proven
  // to open with this password, so it was changed outside the program.
  if (const std::optional<std::string> changed = platform::ChangedFileSince(refusals)) {
    problem_ = platform::kChangedFileText;
    return OpenOutcome::kChanged;
  }
  // Enciphered with another password, the file reads as no store file at all.
  return data::ErrorCode() == data::err::kInvalidDataFile ? OpenOutcome::kInvalidPassword
                                                          : OpenOutcome::kFailed;
}

bool DictionaryFileOpener::Protect(std::string* problem) {
  ProtectionRequest request;
  request.parameters = protection_;
  request.utf8 = utf8_;
  const ProtectionOutcome outcome =
      ProtectPasswordFile(platform_, file_name_, dictionary_.MasterPassword(), request);
  if (!outcome.problem.empty()) {
    *problem = outcome.problem;
    return false;
  }
  legacy_ = old_protection_ = false;
  // The program follows the file into UTF-8 once the login is done with it
  // (Opened): not while this runs aside the window.
  converted_ = outcome.text_converted;
  *problem = outcome.conversion_problem;
  return true;
}

void DictionaryFileOpener::Opened(const std::string& file_name) {
  std::string name = file_name;
  if (converted_) {
    converted_ = false;
    const std::string outside = platform::Utf8FromProgramText(file_name);
    FollowText(true);
    name = platform::ProgramTextFromUtf8(outside).value_or(file_name);
  }
  dictionary_.SetPasswordFile(name);
}

}  // namespace vaultara::app
