#include "app/dictionary_file_opener.h"

#include "app/abandoned_placeholders.h"
#include "data/error_state.h"
#include "data/error_texts.h"
#include "framework/data/message_levels.h"
#include "store/diagnostics/protected_store.h"

namespace vaultara::app {

void DictionaryFileOpener::NameTables(const std::string& file_name) {
  file_name_ = file_name;
  dictionary_.SetTableNames(file_name);
}

OpenOutcome DictionaryFileOpener::Open(const std::string& password) {
  dictionary_.SetMasterPassword(password);
  if (!file_name_.empty() && !platform_.Exists(file_name_)) {
    std::string problem;
    if (!store::CreateProtectedStore(platform_, file_name_, password, &problem, protection_)) {
      return OpenOutcome::kFailed;
    }
  }
  if (types_.OpenQuietly() == framework::LevelBenign) {
    types_.Close();
    RemoveAbandonedPlaceholders(dictionary_, platform_, file_name_);
    return OpenOutcome::kOpened;
  }
  // Enciphered with another password, the file reads as no store file at all.
  return data::ErrorCode() == data::err::kInvalidDataFile ? OpenOutcome::kInvalidPassword
                                                          : OpenOutcome::kFailed;
}

void DictionaryFileOpener::Opened(const std::string& file_name) {
  dictionary_.SetPasswordFile(file_name);
}

}  // namespace vaultara::app
