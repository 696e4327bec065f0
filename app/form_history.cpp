/*
 * Start gives a history the table's blank record only once. Forget wipes both buffers before
 * emptying them, so the next Start rebuilds it.
 */
#include "app/form_history.h"

#include "data/values/record_declaration.h"
#include "platform/secret.h"

namespace vaultara::app {

void FormHistory::Start(const DictionaryTable& table) {
  if (!record.empty()) return;
  record.assign(table.record.size(), 0);
  data::ClearRecord(table.declaration, record.data(), 0);
}

void FormHistory::Forget() {
  platform::WipeMemory(record.data(), record.size());
  platform::WipeMemory(notes.data(), notes.size());
  record.clear();
  notes.clear();
}

}  // namespace vaultara::app
