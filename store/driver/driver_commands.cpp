// Driver commands (SEND) and properties.
#include <algorithm>
#include <cstring>

#include "data/errors/error_texts.h"
#include "data/files/open_file_registry.h"
#include "data/files/state_bits.h"
#include "data/text/character_tables.h"
#include "store/driver/zephyron_driver.h"
#include "store/locks/multi_file_transaction.h"
#include "store/tables/table_name.h"

namespace vaultara::store {

namespace {

namespace err = data::err;
namespace bit = data::state;

// Commands and assignment words are compared in upper case, so the words passed to AfterAssignment
// must be upper case already.
std::string Upper(std::string_view text) { return data::ToUpper(text); }

// The text after `word=` when text starts with it (case ignored).
std::optional<std::string> AfterAssignment(const std::string& text, std::string_view word) {
  // The prefix is matched on the upper-cased text, but the value comes from the original text,
  // with its case kept. For example "fullbuild=on" gives "on", while "FULLBUILD" (no '=') and
  // "FULLBUILDX=1" both give nullopt.
  const std::string upper = Upper(text);
  if (upper.size() <= word.size() || upper.compare(0, word.size(), word) != 0 ||
      upper[word.size()] != '=') {
    return std::nullopt;
  }
  return text.substr(word.size() + 1);
}

// Flags are answered as "1" or empty; SetProperty reads an empty value back as off.
std::string Truth(bool on) { return on ? "1" : ""; }

// Leading spaces are skipped, one sign is taken, and digits are read up to the first non-digit,
// with the magnitude capped at INT32_MAX. For example "  -42abc" gives -42, "99999999999" gives
// 2147483647, and a blank or "abc" gives 0.
int32_t Number(const std::string& text) {
  int64_t n = 0;
  bool negative = false;
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = std::min<int64_t>(n * 10 + (text[i] - '0'), INT32_MAX);
  }
  return static_cast<int32_t>(negative ? -n : n);
}

}  // namespace

// ---- SEND -------------------------------------------------------------------

int32_t ZephyronDriver::TableNames(ZephyronState& state, std::vector<std::string>* names) {
  // When the table is not open, its store file is acquired by the path in the table's name,
  // read-only and denying no one, and released at the end.
  TableHandle& table = *state.table;
  names->clear();
  RegisteredFile* registered = table.is_open() ? table.registered_file() : nullptr;
  const bool borrowed = registered == nullptr;
  if (borrowed) {
    const TableName name = TableName::Split(table.name(), platform_);
    // A table name with no path cannot be looked up.
    if (name.path.empty()) return err::kInvalidFilename;
    const Status status =
        files_->Acquire(name.path, {platform::Access::kRead, platform::Share::kDenyNone},
                        platform::Disposition::kOpenExisting, table.owner(), &registered);
    if (!status.ok()) return table.ErrorOf(status);
  }
  StoreFile& file = *registered->file;
  // Table-name entries are keyed by their kind byte followed by the name. The walk starts from the
  // bare kind byte and follows Successor in key order until the first entry of another kind, an
  // empty key, the end, or an error.
  std::string at(1, static_cast<char>(entry_kind::kTableName));
  Status status = Status::Ok();
  for (;;) {
    std::optional<StoreEntry> entry;
    status = file.Successor(at, &entry);
    if (!status.ok() || !entry || entry->key().empty() ||
        static_cast<uint8_t>(entry->key()[0]) != entry_kind::kTableName) {
      break;
    }
    at = std::string(entry->key());
    // The kind byte is stripped, so only the table's name is kept.
    names->push_back(at.substr(1));
  }
  // The operation is ended whether or not the walk failed; the walk's status becomes the returned
  // error code.
  file.EndOperation();
  if (borrowed) files_->Release(registered);
  return table.ErrorOf(status);
}

void ZephyronDriver::Send(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  // Commands are tried in order and the first match wins. Text that matches none leaves the call's
  // result and error untouched.
  const std::string text(data::TrimRight(call.text(0)));
  const std::string upper = Upper(text);
  // REGISTER must match exactly, case included, after trailing blanks are dropped.
  if (text == "REGISTER") {
    call.result = kRegistrationReference;
    call.text_result = std::to_string(kRegistrationReference);
    // A table that is not open is marked to be freed once this operation ends.
    if (!table.is_open()) state.free_after_operation = true;
    return;
  }
  // "TCF" is searched for anywhere, case included, so any text containing it is handled here. Only
  // an '=' directly after it sets the control file; the answer is always the control file
  // currently set.
  if (const size_t tcf = text.find("TCF"); tcf != std::string::npos) {
    if (tcf + 3 < text.size() && text[tcf + 3] == '=') {
      ProcessTransaction().SetControlFile(text.substr(tcf + 4));
    }
    call.text_result = ProcessTransaction().control_file();
    return;
  }
  if (upper == "FULLBUILD" || AfterAssignment(text, "FULLBUILD")) {
    if (auto value = AfterAssignment(text, "FULLBUILD")) {
      // Any value other than ON (case ignored) turns full build off.
      table.set_full_build(Upper(*value) == "ON");
    }
    call.text_result = table.full_build() ? "ON" : "OFF";
    return;
  }
  if (upper == "FLAGS" || AfterAssignment(text, "FLAGS")) {
    // On a closed table, FLAGS gives no answer and no error.
    if (!table.is_open()) return;
    // A write is begun even for a query, before the data counter is read.
    const Status begun = table.file().BeginWrite();
    if (!begun.ok()) {
      call.error = table.ErrorOf(begun);
      return;
    }
    Counter counter;
    call.error = table.ReadCounter(entry_kind::kDataCounter, &counter);
    if (call.error != err::kNone) return;
    if (auto value = AfterAssignment(text, "FLAGS")) {
      // The value is parsed by Number and stored; the answer below shows the counter as it now
      // stands.
      counter.out_of_date_from = static_cast<uint32_t>(Number(*value));
      call.error = table.WriteCounter(entry_kind::kDataCounter, counter);
    }
    call.text_result = std::to_string(counter.out_of_date_from);
    return;
  }
  if (const size_t q = text.find("PNMQ="); q != std::string::npos) {
    // The queue number follows "PNMQ="; an unknown queue number does nothing.
    auto it = queues_.find(Number(text.substr(q + 5)));
    if (it == queues_.end()) return;
    std::vector<std::string> names;
    call.error = TableNames(state, &names);
    data::RecordQueue& queue = *it->second;
    // With no layout or no fields, nothing is appended, but an error from TableNames is kept in
    // the call.
    if (call.error != err::kNone || queue.Layout() == nullptr || queue.Layout()->fields.empty()) {
      return;
    }
    const data::FieldDescriptor& field = queue.Layout()->fields[0];
    for (const std::string& name : names) {
      char* at = queue.Buffer() + field.offset;
      // Each name is blank-padded into the queue's first field and cut to its size. With a field
      // of size 8, "CUSTOMERS" becomes "CUSTOMER" and "ITEMS" becomes "ITEMS" followed by three
      // blanks.
      std::memset(at, ' ', field.size);
      std::memcpy(at, name.data(), std::min<size_t>(name.size(), field.size));
      queue.Append();
    }
    return;
  }
  if (const size_t p = text.find("PNM="); p != std::string::npos) {
    if (!table.is_open()) return;
    const std::string after = Upper(text.substr(p + 4));
    std::vector<std::string> names;
    call.error = TableNames(state, &names);
    for (const std::string& name : names) {
      // Names come in key order, so the first one greater than the given name (compared byte by
      // byte after upper-casing that name) is the next table. An empty name gives the first table;
      // when none is greater, the answer is left untouched.
      if (name > after) {
        call.text_result = name;
        break;
      }
    }
    return;
  }
}

// ---- Properties -------------------------------------------------------------

namespace property {
// kName and kKeyName share a number; they are told apart by which switch reads them, SetProperty
// and GetProperty for tables and GetKeyProperty for keys.
inline constexpr int32_t kFullBuild = 29232;
inline constexpr int32_t kLogout = 29441;
inline constexpr int32_t kWatched = 29444;
inline constexpr int32_t kHeld = 29445;
inline constexpr int32_t kProgress = 29446;  // set: progress events; get: Building
inline constexpr int32_t kDriver = 29453;
inline constexpr int32_t kKeys = 29455;
inline constexpr int32_t kFields = 29458;
inline constexpr int32_t kEncrypt = 29459;
inline constexpr int32_t kOptions = 29460;
inline constexpr int32_t kOwner = 29461;
inline constexpr int32_t kName = 29462;
inline constexpr int32_t kOem = 29464;
// Keys.
inline constexpr int32_t kKeyName = 29462;
inline constexpr int32_t kKeyLabel = 29463;
inline constexpr int32_t kComponents = 29466;
inline constexpr int32_t kDuplicates = 29467;
inline constexpr int32_t kOptional = 29468;
inline constexpr int32_t kNoCase = 29469;
inline constexpr int32_t kPrimary = 29470;
inline constexpr int32_t kComponentField = 29471;
inline constexpr int32_t kComponentAscending = 29472;
inline constexpr int32_t kKind = 31745;
}  // namespace property

void ZephyronDriver::SetProperty(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  const std::string value(data::TrimRight(call.text(0)));
  switch (call.property) {
    case property::kFullBuild:
      // Any non-blank value turns full build on, even "0". OEM and UTF-8 below need a nonzero
      // number instead.
      table.set_full_build(!value.empty());
      return;
    case property::kOem:
      table.set_oem(!value.empty() && Number(value) != 0);
      return;
    case property::kOptions:
      table.set_options(value);
      return;
    case kTextUtf8Property:
      table.set_utf8(!value.empty() && Number(value) != 0);
      return;
    case property::kOwner:
      table.set_owner(value);
      return;
    case property::kName:
      table.set_name(value);
      return;
    case property::kProgress: {
      const int32_t n = Number(value);
      if (n == 0) {
        state.bits &= ~bit::kBuildRequested;
        state.progress_setting = 0;
      } else {
        state.bits |= bit::kBuildRequested;
        // Any nonzero value requests progress for the next build; for example 250 becomes 100 and
        // -5 becomes 1.
        state.progress_setting = std::clamp(n, 1, 100);
      }
      return;
    }
    case property::kLogout:
      // A blank value reads as 0, so it marks the file as a logout candidate; only a negative
      // number unmarks it.
      data::OpenFiles().SetLogoutCandidate(*call.file, Number(value) >= 0);
      return;
    default:
      // ENCRYPT restricts tracing only, and there is no tracing; other
      // properties are accepted and ignored.
      return;
  }
}

void ZephyronDriver::GetProperty(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  const data::FileControlBlock& file = *call.file;
  std::string& answer = call.text_result;
  switch (call.property) {
    case property::kFullBuild:
      answer = Truth(table.full_build());
      return;
    case property::kDriver:
      answer = registration_.name;
      return;
    case property::kKeys:
      answer = std::to_string(file.keys.size());
      return;
    case property::kFields:
      // A file with no declaration reports 0 fields.
      answer = std::to_string(file.declaration ? file.declaration->fields.size() : 0);
      return;
    case property::kEncrypt:
      answer = Truth(file.HasAttribute(data::attribute::kEncrypt));
      return;
    case property::kOptions:
      answer = table.options();
      return;
    case property::kOwner:
      answer = table.owner();
      return;
    case property::kName:
      answer = table.name();
      return;
    case property::kOem:
      answer = Truth(table.oem());
      return;
    case kTextUtf8Property:
      answer = Truth(table.utf8());
      return;
    case property::kWatched:
      answer = Truth(state.bits & bit::kWatched);
      return;
    case property::kHeld:
      answer = Truth(state.bits & bit::kHeld);
      return;
    case property::kProgress:
      // This is true only while a build runs from BUILDevent.
      answer = Truth(state.bits & bit::kBuilding);
      return;
    // An unknown property leaves the answer untouched.
    default:
      return;
  }
}

void ZephyronDriver::GetKeyProperty(data::OperationCall& call, ZephyronState& state) {
  (void)state;
  const data::KeyControlBlock& key = *call.key;
  std::string& answer = call.text_result;
  const auto component = [&]() -> std::optional<int32_t> {
    // Components are numbered from 1 by call.number; a number outside the range leaves the answer
    // untouched.
    const int32_t i = call.number;
    if (i < 1 || static_cast<size_t>(i) > key.components.size()) return std::nullopt;
    return key.components[static_cast<size_t>(i - 1)];
  };
  switch (call.property) {
    case property::kKeyName:
      answer = key.external_name;
      return;
    case property::kKeyLabel:
      answer = key.label;
      return;
    case property::kComponents:
      answer = std::to_string(key.components.size());
      return;
    case property::kDuplicates:
      // A key counts as allowing duplicates when it is marked either kDup or kIndex.
      answer = Truth(key.flags & (data::key_flag::kDup | data::key_flag::kIndex));
      return;
    case property::kOptional:
      answer = Truth(key.flags & data::key_flag::kOpt);
      return;
    case property::kNoCase:
      answer = Truth(key.flags & data::key_flag::kNoCase);
      return;
    case property::kPrimary:
      answer = Truth(key.flags & data::key_flag::kPrimary);
      return;
    case property::kComponentField:
      // Each component holds a field number whose sign gives the direction. For example -3 answers
      // field "3" and ascending as empty, that is false.
      if (auto c = component()) answer = std::to_string(*c < 0 ? -*c : *c);
      return;
    case property::kComponentAscending:
      if (auto c = component()) answer = Truth(*c > 0);
      return;
    case property::kKind:
      answer = (key.flags & data::key_flag::kIndex) ? "INDEX" : "KEY";
      return;
    default:
      return;
  }
}

}  // namespace vaultara::store
