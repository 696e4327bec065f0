/*
 * Sweeps blank placeholder records out of the entries, categories and vendors tables. It runs only
 * when an exclusive open shows that no other program has the password file open. Each table is
 * opened read-write and scanned once for records that equal a cleared record except for their
 * SYSID and whose memos are blank. Each such record is fetched again by primary key and deleted,
 * and the table is closed and the error state cleared before the next table. The per-table delete
 * counts are summed.
 */
#include "app/abandoned_placeholders.h"

#include <algorithm>
#include <vector>

#include "data/errors/error_state.h"
#include "data/files/statements.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace vaultara::app {

namespace {

// True when every memo buffer holds only spaces and NULs; also true for a table with no memos,
// such as TYP.
bool BlankMemos(const data::FileControlBlock& file) {
  for (const auto& memo : file.memos) {
    if (std::any_of(memo->buffer.begin(), memo->buffer.end(),
                    [](char c) { return c != ' ' && c != '\0'; })) {
      return false;
    }
  }
  return true;
}

// The numbers of table's records that hold nothing but their number.
std::vector<int32_t> BlankRecords(DictionaryTable& table) {
  const std::string number = table.prefix + ":SYSID";
  std::vector<char> blank(table.record.size());
  std::vector<int32_t> found;
  // If the table cannot be positioned at its start, no ids are returned and nothing is deleted.
  if (data::SetFile(table.file) != 0) return found;
  while (data::Next(table.file) == 0) {
    // The blank image is cleared again for each record, because the previous record's number was
    // copied into it.
    data::ClearRecord(table.declaration, blank.data(), 0);
    const int32_t id = table.GetLong(number);
    const data::FieldDescriptor& field = table.Field(number);
    // Copies the 4 bytes of this record's SYSID into the blank image, so the whole-buffer
    // comparison that follows ignores the number alone.
    std::copy_n(table.record.data() + field.offset, sizeof id, blank.data() + field.offset);
    if (blank == table.record && BlankMemos(table.file)) found.push_back(id);
  }
  return found;
}

int RemoveFrom(DictionaryTable& table) {
  // A table this process cannot open read-write yields 0 and is left untouched.
  if (data::Open(table.file, platform::access_mode::kReadWriteDenyNone) != 0) return 0;
  int removed = 0;
  const std::string number = table.prefix + ":SYSID";
  // All ids are gathered in one full pass before anything is deleted, so no delete happens during
  // the sequential scan.
  for (const int32_t id : BlankRecords(table)) {
    table.ClearBuffer();
    table.SetLong(number, id);
    // Locates the record through the table's primary key by its program label; a record that can
    // no longer be found is skipped.
    if (data::GetFileKey(table.file, table.Key(table.prefix + ":K__")) != 0) continue;
    if (data::Delete(table.file) == 0) ++removed;
  }
  data::Close(table.file);
  // Clears errors left by the sweep (end of file, failed fetches) so that they do not remain as
  // the error state.
  data::ClearErrors();
  return removed;
}

// Whether any other program has the file open: this one may not keep all
// others out of it for a moment.
bool OpenElsewhere(platform::Platform& platform, const std::string& path) {
  // Any failure of the exclusive open counts as "open elsewhere", including a missing file; the
  // handle, if one is opened, is released when alone goes out of scope.
  std::unique_ptr<platform::File> alone;
  return platform.Open(path, platform::open_mode::kReadWriteDenyAll,
                       platform::Disposition::kOpenExisting, &alone) != platform::syserr::kOk;
}

}  // namespace

int RemoveAbandonedPlaceholders(DataDictionary& dictionary, platform::Platform& platform,
                                const std::string& path) {
  if (OpenElsewhere(platform, path)) return 0;
  int removed = 0;
  // Only the three store tables are swept; the aliases TYPA and VENA name the same store tables,
  // and DUM is never opened.
  for (DictionaryTable* table : {&dictionary.pro, &dictionary.typ, &dictionary.ven}) {
    removed += RemoveFrom(*table);
  }
  return removed;
}

}  // namespace vaultara::app
