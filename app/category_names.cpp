/*
 * Refuses a category name that another category of the program's kind already has, folding letter
 * case beyond A to Z. FindCategoryNamed reads through the TYPA alias on its name key, starting at
 * the kind and the AsciiBeginning of the name, and stops once a name no longer begins alike.
 * CategoryFileManager::CheckWholeRecord runs the base checks first. It searches only for names
 * that are not wholly their AsciiBeginning.
 */
#include "app/category_names.h"

#include <string>

#include "app/field_rules.h"
#include "data/errors/error_state.h"
#include "data/files/statements.h"
#include "framework/data/message_levels.h"
#include "platform/code_page.h"

namespace vaultara::app {

int32_t FindCategoryNamed(DictionaryTable& typa, framework::FileManager& typa_manager,
                          std::string_view name, int32_t except_id) {
  // If TYPA's manager cannot be readied, the result is 0, the same as no match.
  if (typa_manager.Use() != framework::LevelBenign) return 0;
  const std::string beginning = AsciiBeginning(name);
  typa.ClearBuffer();
  typa.SetLong("TYPA:TYPETYPE", kCategoryKind);
  typa.SetText("TYPA:NAME", beginning);
  data::KeyControlBlock& key = typa.Key("TYPA:K_NAME");
  int32_t found = 0;
  // K_NAME's components are TYPETYPE then NAME, so the key values set above position the read at
  // this kind's first name that could match.
  if (data::SetKeyKey(key, key) == 0) {
    // Stops at the end of the file or at the first record of another kind.
    while (data::Next(typa.file) == 0 && typa.GetLong("TYPA:TYPETYPE") == kCategoryKind) {
      const std::string other = platform::Utf8FromProgramText(typa.GetText("TYPA:NAME"));
      // In key order, the first name that fails BeginsAlike ends the search; no later name can
      // match.
      if (!BeginsAlike(other, beginning)) break;
      const int32_t id = typa.GetLong("TYPA:SYSID");
      // except_id lets a category that is being saved pass over its own record.
      if (id != except_id && SameIgnoringCase(other, name)) {
        found = id;
        break;
      }
    }
  }
  data::ClearErrors();
  return found;
}

int32_t CategoryFileManager::CheckWholeRecord(int32_t* failed_field) {
  if (const int32_t level = FileManager::CheckWholeRecord(failed_field);
      level != framework::LevelBenign) {
    return level;
  }
  const std::string name = platform::Utf8FromProgramText(typ_.GetText("TYP:NAME"));
  // Names in ASCII are the name key's to refuse.
  if (AsciiBeginning(name) == name || typ_.GetLong("TYP:TYPETYPE") != kCategoryKind) {
    return framework::LevelBenign;
  }
  if (FindCategoryNamed(typa_, typa_manager_, name, typ_.GetLong("TYP:SYSID")) == 0) {
    return framework::LevelBenign;
  }
  SetLastError(13);
  // Raised with the name key's description, "By Name", so the refusal looks like the key's own.
  RaiseErrorWithMessage(13, "By Name");
  return framework::LevelNotify;
}

}  // namespace vaultara::app
