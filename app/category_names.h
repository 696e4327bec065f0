#pragma once

#include <cstdint>
#include <string_view>

#include "app/data_dictionary.h"
#include "framework/data/file_manager.h"

namespace vaultara::app {

// The id of the category (of the program's kind) named name (UTF-8),
// letter case folded for every letter the file's characters have a case for
// ("CAFÉ" names "Café"); 0 for none. Reads through the alias TYPA, whose
// manager it readies, so that the categories' own buffer and position stay
// as they are. except_id is passed over.
int32_t FindCategoryNamed(DictionaryTable& typa, framework::FileManager& typa_manager,
                          std::string_view name, int32_t except_id = 0);

// The categories' file manager: a category's name is given once only. The
// name key refuses a second name that differs from the first in A to Z
// only; this refuses one that differs in the case of other letters, before
// anything is written, with the same message.
class CategoryFileManager : public framework::FileManager {
 public:
  CategoryFileManager(DictionaryTable& typ, DictionaryTable& typa,
                      framework::FileManager& typa_manager)
      : typ_(typ), typa_(typa), typa_manager_(typa_manager) {}
  int32_t CheckWholeRecord(int32_t* failed_field) override;

 private:
  DictionaryTable& typ_;
  DictionaryTable& typa_;
  framework::FileManager& typa_manager_;
};

}  // namespace vaultara::app
