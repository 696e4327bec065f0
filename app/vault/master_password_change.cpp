#include "app/vault/master_password_change.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

#include "app/data_dictionary.h"
#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/statements.h"
#include "data/files/transaction_statements.h"
#include "data/text/text_variable.h"
#include "platform/code_page.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/integrity_check.h"
#include "store/diagnostics/protected_store.h"
#include "store/driver/zephyron_driver.h"

namespace vaultara::app {

namespace {

// Read-only, others may read but not write while the file is copied.
constexpr uint32_t kReadDenyWrite = 0x20;
constexpr uint32_t kReadWriteDenyAll = 0x12;

std::string StatementFailure(const std::string& what) {
  return what + ": " + data::ErrorDescription();
}

// The three stored tables of a dictionary, in the order they are copied.
std::vector<app::DictionaryTable*> StoredTables(app::DataDictionary& d) {
  return {&d.typ, &d.ven, &d.pro};
}

// What a table's records are called in a message.
std::string RecordKind(const app::DictionaryTable& table) {
  return table.prefix == "PRO" ? "entry" : table.prefix == "VEN" ? "vendor" : "category";
}

// How a message names a table: "the entries", "the vendors", "the categories".
std::string TableWords(const app::DictionaryTable& table) {
  return table.prefix == "PRO"   ? "the entries"
         : table.prefix == "VEN" ? "the vendors"
                                 : "the categories";
}

// How a message names a field ("PRO:USERID": "user id").
std::string FieldWord(std::string_view name) {
  std::string word(name.substr(name.find(':') + 1));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == "userid" ? "user id" : word;
}

// text (Windows-1252, padded with blanks to its room) in UTF-8, padded again
// to the same room; false when it does not fit there.
bool InUtf8(std::span<char> text) {
  std::string_view held(text.data(), text.size());
  const std::string utf8 = platform::Utf8FromWindows1252(data::TrimRight(held));
  if (utf8.size() > text.size()) return false;
  std::fill(std::copy(utf8.begin(), utf8.end(), text.begin()), text.end(), ' ');
  return true;
}

// Turns the text of the record and memos in to (just copied from a
// Windows-1252 table) into UTF-8; else says which text no longer fits.
std::string RecordInUtf8(app::DictionaryTable& to) {
  const std::string name =
      platform::Utf8FromWindows1252(data::TrimRight(to.GetText(to.prefix + ":NAME")));
  const std::string record = RecordKind(to) + " \"" + name + "\"";
  for (const data::FieldDescriptor& field : to.declaration.fields) {
    if (field.type != data::FieldType::kString) continue;
    if (!InUtf8(std::span<char>(to.record.data() + field.offset, field.size))) {
      return record + ": its " + FieldWord(field.Name()) + " would not fit its " +
             std::to_string(field.size) + " bytes in UTF-8; shorten it and try again";
    }
  }
  for (const auto& memo : to.file.memos) {
    if (!InUtf8(std::span<char>(memo->buffer.data(), memo->buffer.size()))) {
      return record + ": its notes would not fit their " + std::to_string(memo->buffer.size()) +
             " bytes in UTF-8; shorten them and try again";
    }
  }
  return {};
}

// Copies every record and memo of from into to (open), turning their text
// into UTF-8 when to_utf8 is set.
std::string CopyRecords(app::DictionaryTable& from, app::DictionaryTable& to, bool to_utf8,
                        int32_t* count) {
  *count = 0;
  if (data::SetFile(from.file) != 0) return StatementFailure("reading " + TableWords(from));
  while (data::Next(from.file) == 0) {
    std::copy(from.record.begin(), from.record.end(), to.record.begin());
    for (size_t m = 0; m < from.file.memos.size(); ++m) {
      to.file.memos[m]->buffer = from.file.memos[m]->buffer;
    }
    if (to_utf8) {
      if (std::string failure = RecordInUtf8(to); !failure.empty()) return failure;
    }
    if (data::Add(to.file) != 0)
      return StatementFailure("writing " + TableWords(to) + " of the new file");
    ++*count;
  }
  if (data::ErrorCode() != 33) return StatementFailure("reading " + TableWords(from));
  return {};
}

// Opens every table the old file holds, keeping writers out until the
// tables are closed: from the first record copied until the new file has
// taken the old one's place, no one may change what is being copied, nor
// write to the old file once it has been copied (such a change would be
// lost with it). *counts gets -1 for a table the file does not hold yet.
std::string OpenOldTables(app::DataDictionary& old_file, std::vector<int32_t>* counts) {
  const std::vector<app::DictionaryTable*> from = StoredTables(old_file);
  counts->assign(from.size(), -1);
  for (size_t i = 0; i < from.size(); ++i) {
    if (data::Open(from[i]->file, kReadDenyWrite) == 0) {
      (*counts)[i] = 0;
    } else if (data::ErrorCode() == data::err::kAccessDenied ||
               data::ErrorCode() == data::err::kSharingViolation) {
      // The file was read a moment ago: what refuses it now is another
      // program that has it open for writing.
      return "another program has the file open; close it and try again";
    } else if (data::ErrorCode() != data::err::kFileNotFound) {
      return StatementFailure("opening " + TableWords(*from[i]));
    }
  }
  return {};
}

void CloseOldTables(app::DataDictionary& old_file, const std::vector<int32_t>& counts) {
  const std::vector<app::DictionaryTable*> from = StoredTables(old_file);
  for (size_t i = 0; i < from.size() && i < counts.size(); ++i) {
    if (counts[i] >= 0) data::Close(from[i]->file);
  }
}

// Copies every table the old file holds (open, see OpenOldTables) into new
// tables of the new file, as one transaction: the new file is written once,
// and flushed once, however many records there are. A table the old file
// does not hold yet is left out of the new one too.
std::string CopyTables(app::DataDictionary& old_file, app::DataDictionary& new_file, bool to_utf8,
                       std::vector<int32_t>* counts) {
  const std::vector<app::DictionaryTable*> from = StoredTables(old_file);
  const std::vector<app::DictionaryTable*> to = StoredTables(new_file);
  std::vector<data::FileControlBlock*> opened;
  std::string failure;
  bool converting = false;
  for (size_t i = 0; i < from.size() && failure.empty(); ++i) {
    if ((*counts)[i] < 0) continue;
    // The new table keeps the old one's text, or UTF-8 when asked.
    const bool utf8 = !data::GetProperty(from[i]->file, store::kTextUtf8Property).empty();
    converting = converting || (to_utf8 && !utf8);
    data::SetProperty(to[i]->file, store::kTextUtf8Property, utf8 || to_utf8 ? "1" : "");
    if (data::Create(to[i]->file) != 0) {
      failure = StatementFailure("creating " + TableWords(*to[i]) + " of the new file");
    } else if (data::Open(to[i]->file, kReadWriteDenyAll) != 0) {
      failure = StatementFailure("opening " + TableWords(*to[i]) + " of the new file");
    } else {
      opened.push_back(&to[i]->file);
    }
  }
  if (failure.empty() && data::Logout(1, opened) != 0) {
    failure = StatementFailure("starting the copy");
  }
  if (failure.empty()) {
    for (size_t i = 0; i < from.size() && failure.empty(); ++i) {
      if ((*counts)[i] >= 0) failure = CopyRecords(*from[i], *to[i], converting, &(*counts)[i]);
    }
    if (failure.empty() && data::Commit() != 0) failure = StatementFailure("storing the copy");
    if (!failure.empty()) data::Rollback();
  }
  for (data::FileControlBlock* file : opened) data::Close(*file);
  return failure;
}

// The new file opens with the new password, holds as many records as the
// old in each table, and checks clean.
std::string Verify(platform::Platform& platform, app::DataDictionary& new_file,
                   const std::string& path, std::string_view password,
                   const std::vector<int32_t>& counts) {
  const std::vector<app::DictionaryTable*> tables = StoredTables(new_file);
  for (size_t i = 0; i < tables.size(); ++i) {
    if (counts[i] < 0) continue;
    if (data::Open(tables[i]->file, kReadDenyWrite) != 0) {
      return StatementFailure(TableWords(*tables[i]) + " of the new file do not open");
    }
    const int32_t records = data::RecordsFile(tables[i]->file);
    data::Close(tables[i]->file);
    if (records != counts[i]) return TableWords(*tables[i]) + " of the new file lost records";
  }
  store::InspectedFile inspected;
  store::Status status = store::OpenForInspection(platform, path, password, &inspected);
  std::vector<std::string> problems;
  if (status.ok()) status = store::CheckIntegrity(*inspected, &problems);
  if (!status.ok()) return "the new file cannot be checked";
  if (!problems.empty()) return "the new file does not check clean: " + problems.front();
  return {};
}

}  // namespace

std::string ChangeMasterPassword(platform::Platform& platform, const std::string& path,
                                 std::string_view old_password, std::string_view new_password,
                                 std::optional<platform::Argon2Parameters> protection,
                                 bool to_utf8) {
  const std::string new_path = path + ".passwd-new";
  if (platform.Exists(new_path) && platform.Delete(new_path) != platform::syserr::kOk) {
    return "cannot replace the unfinished " + new_path;
  }
  // The new file is a protected one, whatever the old one was.
  std::string failure;
  if (!store::CreateProtectedStore(platform, new_path, new_password, &failure, protection)) {
    return failure;
  }
  std::vector<int32_t> counts;
  {
    store::ZephyronDriver driver(platform);
    app::DataDictionary old_file(driver);
    app::DataDictionary new_file(driver);
    old_file.SetMasterPassword(old_password);
    old_file.SetPasswordFile(path);
    new_file.SetMasterPassword(new_password);
    new_file.SetPasswordFile(new_path);
    failure = OpenOldTables(old_file, &counts);
    if (failure.empty()) failure = CopyTables(old_file, new_file, to_utf8, &counts);
    if (failure.empty()) failure = Verify(platform, new_file, new_path, new_password, counts);
    if (failure.empty()) {
      platform.Checkpoint("passwd: before rename");
      if (platform.Replace(new_path, path) != platform::syserr::kOk) {
        failure = "cannot put the new file in the old one's place";
      }
      platform.Checkpoint("passwd: after rename");
    }
    CloseOldTables(old_file, counts);
    old_file.DestroyStates();
    new_file.DestroyStates();
  }
  if (!failure.empty() && platform.Exists(new_path)) platform.Delete(new_path);
  return failure;
}

}  // namespace vaultara::app
