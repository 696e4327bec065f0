#include "app/windows/update_form.h"

#include "data/record_declaration.h"
#include "framework/window/request_codes.h"

namespace vaultara::app {

std::string ActionMessage(uint8_t request) {
  switch (request) {
    case framework::RequestView:
      return "View Record";
    case framework::RequestInsert:
      return "Record will be Added";
    case framework::RequestChange:
      return "Record will be Changed";
    default:
      return "";
  }
}

void SetViewActions(framework::ProcedureWindow& form) {
  form.InsertAction = 1;
  form.DeleteAction = 1;
  form.ChangeAction = 0;
  form.CancelAction = 0;
  form.OkControl = 0;
}

std::vector<char> NewHistory(const DictionaryTable& table) {
  std::vector<char> history(table.record.size());
  data::ClearRecord(table.declaration, history.data(), 0);
  return history;
}

}  // namespace vaultara::app
