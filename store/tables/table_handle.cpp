/*
 * Manages one program file's view of a table kept inside a shared store file: making the handle,
 * creating, opening, closing, removing and emptying the table, and reading and writing its
 * counters. A handle builds the program's declaration from the control block once. Open reads the
 * stored declaration, either adopts it or requires it to match, and then lays out the record and
 * memo buffers. A table's entries are found through its table-name entry, which holds its
 * identifier; deleting the table deletes keys from its prefix up to the next identifier's. Store
 * errors pass through ErrorOf, which remembers faults so that Close gives back a faulted
 * operation's locks without committing.
 */
#include "store/tables/table_handle.h"

#include <algorithm>
#include <cstring>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "platform/code_page.h"
#include "platform/system_error.h"
#include "store/locks/commit_policy.h"
#include "store/pages/entry_cursor.h"
#include "store/pages/error_code_of.h"
#include "store/pages/store_file.h"
#include "store/tables/collation_block.h"
#include "store/tables/declaration_stream.h"
#include "store/tables/table_operation.h"

namespace vaultara::store {

namespace {

namespace err = data::err;

// Reads the four bytes issued by the store file as a big-endian identifier.
Identifier FromBytes(const std::array<uint8_t, 4>& bytes) { return LoadBigU32(bytes.data()); }

}  // namespace

// ---- Making a handle ----------------------------------------------------

int32_t TableHandle::Make(data::FileControlBlock& file, platform::Platform& platform,
                          const TableServices& services, std::unique_ptr<TableHandle>* handle) {
  // Only the record length is checked here. Other limits are kept in beyond_limits and refused
  // later, by Create or by Matches at open.
  if (file.record_length > limits::kMaxRecordLength) return err::kInvalidRecordDeclaration;
  handle->reset(new TableHandle(file, platform, services));
  return err::kNone;
}

TableHandle::TableHandle(data::FileControlBlock& file, platform::Platform& platform,
                         const TableServices& services)
    : fcb_(file), platform_(platform), services_(services) {
  // Missing services fall back to process-wide defaults, so a handle always has files, keys and
  // locks to call.
  if (services_.files == nullptr) services_.files = &ProcessFiles();
  if (services_.keys == nullptr) services_.keys = &NoKeys();
  if (services_.locks == nullptr) services_.locks = &StoreRecordLocks();
  oem_ = file.HasAttribute(data::attribute::kOem);
  TakeNames();
  // The declaration in use starts as the program's own, so buffers exist before any open.
  program_ = TableDeclaration::FromControlBlock(file);
  declaration_ = program_;
  PrepareBuffers();
}

TableHandle::~TableHandle() { Close(); }

// Names given through the setters take precedence; the others are read from the control block with
// trailing blanks trimmed.
void TableHandle::TakeNames() {
  if (!name_set_) name_ = std::string(data::TrimRight(fcb_.name.Read()));
  if (!owner_set_) {
    std::string owner = fcb_.owner.Read();
    // The owner is trimmed in place and then moved into owner_.
    owner.resize(data::TrimRight(owner).size());
    owner_.Assign(std::move(owner));
  }
  if (!options_set_) options_ = std::string(data::TrimRight(fcb_.options.Read()));
}
void TableHandle::set_name(std::string name) {
  name_ = std::move(name);
  name_set_ = true;
}
void TableHandle::set_owner(std::string owner) {
  owner_.Assign(std::move(owner));
  owner_set_ = true;
}
void TableHandle::set_options(std::string options) {
  options_ = std::move(options);
  options_set_ = true;
}

// While the table is open, the shown name carries the path of the file actually acquired rather
// than the name as given.
std::string TableHandle::DisplayName() const {
  if (!open_) return name_;
  TableName shown = table_name_;
  shown.path = file_->path;
  return shown.DisplayName();
}

// Uses the locale stored with the table when open found one, else the program's current tables.
const data::CharacterTables& TableHandle::character_tables() const {
  return stored_tables_ ? *stored_tables_ : data::CurrentCharacterTables();
}

// Replaces the table's collation block with one holding the current locale and the handle's OEM
// and UTF-8 settings, then uses that locale. Deleting before inserting leaves a single block for
// the table.
int32_t TableHandle::RenewCollation() {
  CollationBlock block;
  block.oem = oem_;
  block.locale = data::SaveLocale();
  block.utf8 = utf8_;
  STORE_TRY(file().Delete(CollationBlockKey(table_)));
  STORE_TRY(file().Insert(StoreEntry(CollationBlockKey(table_), block.Encode())));
  stored_tables_ = data::LoadLocale(*block.locale);
  return err::kNone;
}

void TableHandle::PrepareBuffers() {
  const uint32_t length = declaration_.record_length;
  // The control block's record is used directly when it is long enough for the declaration in use.
  // Otherwise a zero-filled private buffer is used, so a stored declaration longer than the
  // program's record still has room.
  if (fcb_.record != nullptr && fcb_.record_length >= length) {
    record_ = fcb_.record;
    own_record_.clear();
  } else {
    own_record_.assign(length, '\0');
    record_ = own_record_.data();
  }
  // Memo buffers come from the control block only when both the program and the declaration in use
  // have memos; for a dynamic program every memo uses its own buffer.
  const bool program_memos = !declaration_.memos.empty() && !program_.memos.empty();
  memos_.clear();
  memos_.resize(declaration_.memos.size());
  for (size_t i = 0; i < memos_.size(); ++i) {
    MemoState& m = memos_[i];
    m.declared = declaration_.memos[i];
    m.buffer = program_memos && i < fcb_.memos.size() ? &fcb_.memos[i]->buffer : &m.own;
    if (!m.declared.blob()) {
      uint32_t size = m.declared.size;
      if (program_memos && i < fcb_.memos.size()) size = fcb_.memos[i]->size;
      // Text memos are blank-filled to their size, taken from the control block when its buffer is
      // used; blob buffers are left untouched.
      m.buffer->assign(size, ' ');
    }
  }
}

// ---- Errors and commits ------------------------------------------------

int32_t TableHandle::ErrorOf(const Status& status) {
  // The fault number is kept until Close, which then releases the file without committing.
  if (status.kind() == Status::Kind::kFault) fault_status_ = status.number();
  const int32_t error = ErrorCodeOf(status);
  // What the system said goes with the error, so that a message can say
  // the disk is full rather than that something failed.
  if (error == err::kFileSystemError && status.kind() == Status::Kind::kSystemError) {
    data::PostFileError(std::to_string(status.number()),
                        platform::SystemErrorText(status.number()));
  }
  return error;
}

// Without a file there is nothing to commit. Changed records are released even when finishing the
// operation failed.
int32_t TableHandle::Commit() {
  if (file_ == nullptr) return err::kNone;
  const int32_t error = ErrorOf(FinishOperation(file()));
  ReleaseChangedRecords();
  return error;
}

// ---- Files --------------------------------------------------------------

int32_t TableHandle::AcquireFile(const TableName& name, platform::OpenMode mode,
                                 platform::Disposition disposition, RegisteredFile** file) {
  if (name.path.empty()) return err::kInvalidFilename;
  return ErrorOf(files().Acquire(name.path, mode, disposition, owner_.view(), file));
}

// file_ is cleared before the release, so the handle never holds a pointer to a released file.
void TableHandle::CloseFile() {
  if (file_ == nullptr) return;
  RegisteredFile* file = file_;
  file_ = nullptr;
  files().Release(file);
}

int32_t TableHandle::DeleteTableEntries(StoreFile& file, Identifier table) {
  // From the last entry below the next table number backwards, while the
  // entries still carry this table's number.
  const std::string prefix = TablePrefix(table);
  const std::string end = TablePrefix(table + 1);
  for (;;) {
    std::optional<StoreEntry> entry;
    STORE_TRY(file.Predecessor(end, &entry));
    // Each round finds the greatest key below the next table's prefix. It stops when there is none
    // or when that key belongs to another table, which happens once this table's last entry is
    // gone.
    if (!entry || !entry->key().starts_with(prefix)) return err::kNone;
    STORE_TRY(file.Delete(entry->key()));
  }
}

// The stream must fit in the fixed number of declaration blocks. Then one zeroed counter is
// written for the data and one for each key, keyed by the key's position.
int32_t TableHandle::WriteFreshDeclaration(StoreFile& file, Identifier table) {
  const std::string stream = DeclarationWriter::Write(declaration_);
  if (stream.size() > entry_kind::kMaxDeclarationBlocks * entry_kind::kDeclarationBlockSize) {
    return err::kInvalidRecordDeclaration;
  }
  STORE_TRY(WriteDeclarationBlocks(file, table, stream));
  STORE_TRY(
      file.Insert(StoreEntry(CounterKey(table, entry_kind::kDataCounter), Counter{}.Encode())));
  for (size_t k = 0; k < declaration_.keys.size(); ++k) {
    STORE_TRY(
        file.Insert(StoreEntry(CounterKey(table, static_cast<uint8_t>(k)), Counter{}.Encode())));
  }
  return err::kNone;
}

// ---- Create, open, close -------------------------------------------------

int32_t TableHandle::Create() {
  // Creating needs the create attribute and a program declaration within limits; an open table is
  // closed first.
  if (!fcb_.HasAttribute(data::attribute::kCreate)) return err::kNoCreateAttribute;
  if (open_) Close();
  if (program_.beyond_limits) return err::kInvalidRecordDeclaration;
  const TableName name = TableName::Split(name_, platform_);
  RegisteredFile* registered = nullptr;
  int32_t error = AcquireFile(name, {platform::Access::kReadWrite, platform::Share::kDenyNone},
                              platform::Disposition::kOpenOrCreate, &registered);
  if (error != err::kNone) return error;
  StoreFile& file = *registered->file;
  declaration_ = program_;
  // Runs in one write: any existing table of the same name loses all its entries and its name
  // entry, a new identifier is issued, and the name, declaration, counters and collation block are
  // written and committed.
  auto body = [&]() -> int32_t {
    STORE_TRY(file.BeginWrite());
    std::optional<StoreEntry> old;
    STORE_TRY(file.Find(TableNameKey(name.table), &old));
    // An old name entry shorter than four bytes holds no readable identifier, so only the name
    // entry itself is deleted.
    if (old && old->data().size() >= 4) {
      const int32_t e = DeleteTableEntries(file, ReadBigEndian(old->data()));
      if (e != err::kNone) return e;
    }
    if (old) STORE_TRY(file.Delete(old->key()));
    std::array<uint8_t, 4> number{};
    STORE_TRY(file.IssueIdentifier(&number));
    const Identifier table = FromBytes(number);
    STORE_TRY(file.Insert(StoreEntry(TableNameKey(name.table), BigEndian(table))));
    const int32_t e = WriteFreshDeclaration(file, table);
    if (e != err::kNone) return e;
    CollationBlock block;
    block.oem = oem_;
    // UTF-8 comes from an explicit setting, otherwise from the program's text encoding.
    block.utf8 =
        utf8_set_ ? utf8_ : platform::ProgramTextEncoding() == platform::TextEncoding::kUtf8;
    STORE_TRY(file.Insert(StoreEntry(CollationBlockKey(table), block.Encode())));
    STORE_TRY(file.Commit());
    return err::kNone;
  };
  error = body();
  // A failure discards the whole write, leaving any old table in place. The operation is ended and
  // the file released in every case.
  if (error != err::kNone) file.Discard();
  file.EndOperation();
  files().Release(registered);
  return error;
}

int32_t TableHandle::Open(uint32_t access_mode) { return OpenTable(access_mode, true); }

// With check_declaration false the stored declaration is adopted without matching, which lets
// Remove open any table.
int32_t TableHandle::OpenTable(uint32_t access_mode, bool check_declaration) {
  if (open_) return err::kFileAlreadyOpen;
  // Write-only access is refused.
  if ((access_mode & platform::access_mode::kAccessBits) == platform::access_mode::kWrite) {
    return err::kAccessDenied;
  }
  table_name_ = TableName::Split(name_, platform_);
  int32_t error = AcquireFile(table_name_, platform::OpenMode::FromAccessMode(access_mode),
                              platform::Disposition::kOpenExisting, &file_);
  if (error != err::kNone) return error;
  OperationEnd end(file_);
  auto body = [&]() -> int32_t {
    std::optional<StoreEntry> entry;
    STORE_TRY(file().Find(TableNameKey(table_name_.table), &entry));
    if (!entry || entry->data().size() < 4) return err::kFileNotFound;
    table_ = ReadBigEndian(entry->data());
    std::string stream;
    STORE_TRY(ReadDeclarationBlocks(file(), table_, &stream));
    std::string problem;
    const TableDeclaration stored = DeclarationReader::Read(stream, &problem);
    // A stored declaration that describes impossible records is refused,
    // whatever wrote it: keys and records would be made from bytes beyond
    // the record.
    if (!problem.empty()) return err::kInvalidRecordDeclaration;
    // A dynamic program, or an open without checking, takes the stored declaration. Otherwise the
    // stored declaration must Match and the program's declaration is used.
    if (program_.dynamic() || !check_declaration) {
      declaration_ = stored;
    } else if (!Matches(stored, program_)) {
      return err::kInvalidRecordDeclaration;
    } else {
      declaration_ = program_;
    }
    std::optional<StoreEntry> collation;
    STORE_TRY(file().Find(CollationBlockKey(table_), &collation));
    // Collation state is reset first, so a table without a block is read with the current tables
    // and utf8_ false.
    stored_tables_.reset();
    utf8_ = false;
    if (collation) {
      const CollationBlock block = CollationBlock::Decode(collation->data());
      // Text in an encoding this program does not know is not to be read.
      if (!block.known) return err::kInvalidDataFile;
      // A block without a locale leaves oem_ as the handle already had it.
      if (block.locale) {
        oem_ = block.oem;
        utf8_ = block.utf8;
        stored_tables_ = data::LoadLocale(*block.locale);
      }
    }
    return err::kNone;
  };
  error = body();
  // On failure the file is released and the declaration goes back to the program's, leaving the
  // handle as it was before the open.
  if (error != err::kNone) {
    CloseFile();
    declaration_ = program_;
    return error;
  }
  // Buffers are rebuilt for the adopted declaration before the table counts as open.
  PrepareBuffers();
  open_ = true;
  current_ = 0;
  held_ = watched_ = memos_not_loaded_ = false;
  keys().Opened(*this);
  return err::kNone;
}

// The key service is told first, then records and changes are released, then the file is handed
// back. A faulted handle gives back its locks without committing and reports no error.
int32_t TableHandle::Close() {
  if (!open_) return err::kNone;
  keys().Closing(*this);
  Release();
  ReleaseChangedRecords();
  RegisteredFile* file = file_;
  file_ = nullptr;
  open_ = false;
  current_ = 0;
  watched_ = false;
  // An owner taken from the control block is taken again at the next open:
  // a password is not kept for a table that is closed.
  if (!owner_set_) owner_.Clear();
  if (fault_status_ != 0) {
    // Nothing of a faulted operation is committed; its locks are given back.
    files().ReleaseAfterFault(file, table_);
    clear_fault();
    return err::kNone;
  }
  return ErrorOf(files().Release(file));
}

// ---- Remove and empty ---------------------------------------------------

int32_t TableHandle::Remove() {
  // Opens without checking the declaration, so a table can be removed whatever the program
  // declares.
  if (open_) Close();
  int32_t error = OpenTable(platform::access_mode::kReadWriteDenyNone, false);
  if (error != err::kNone) return error;
  bool last = false;
  {
    OperationEnd end(file_);
    auto body = [&]() -> int32_t {
      STORE_TRY(file().BeginWrite());
      STORE_TRY(file().Delete(TableNameKey(table_name_.table)));
      STORE_TRY(file().Delete(CollationBlockKey(table_)));
      EntryCursor names(file());
      STORE_TRY(names.Seek(std::string(1, static_cast<char>(entry_kind::kTableName))));
      // The seek lands on the first table-name entry still present; if none is left after this
      // table's name was deleted, this was the file's last table.
      last = !names.valid() ||
             EntryKey::Decode(names.entry().key()).kind != EntryKey::Kind::kTableName;
      const int32_t e = DeleteTableEntries(file(), table_);
      if (e != err::kNone) return e;
      STORE_TRY(file().Commit());
      return err::kNone;
    };
    error = body();
    if (error != err::kNone) file().Discard();
  }
  // The path and use count are read before CloseFile clears file_.
  const std::string path = file_->path;
  const bool only_user = file_->uses == 1;
  keys().Closing(*this);
  open_ = false;
  CloseFile();
  declaration_ = program_;
  // The file itself is deleted only when the removal succeeded, no table names remain and this
  // handle was the file's only user.
  if (error != err::kNone || !last || !only_user) return error;
  const platform::SysError deleted = platform_.Delete(path);
  return deleted == platform::syserr::kOk ? err::kNone : ErrorOf(Status::SystemError(deleted));
}

int32_t TableHandle::Empty() {
  if (!open_) return err::kFileNotOpen;
  OperationEnd end(file_);
  STORE_TRY(file().BeginWrite());
  // The collation block stays: the keys built from now on must keep the
  // order the table was created with.
  std::optional<StoreEntry> collation;
  STORE_TRY(file().Find(CollationBlockKey(table_), &collation));
  // All of the table's entries are removed, then a fresh declaration and zeroed counters are
  // written under the same identifier and the saved collation block is put back.
  int32_t error = DeleteTableEntries(file(), table_);
  if (error == err::kNone) error = WriteFreshDeclaration(file(), table_);
  if (error == err::kNone && collation) error = ErrorOf(file().Insert(*collation));
  Release();
  current_ = 0;
  return error;
}

// ---- Counters --------------------------------------------------------------

int32_t TableHandle::ReadCounter(uint8_t which, Counter* counter) {
  if (!open_) return err::kFileNotOpen;
  std::optional<StoreEntry> entry;
  // A missing counter entry reads as a default Counter rather than as an error.
  STORE_TRY(file().Find(CounterKey(table_, which), &entry));
  *counter = entry ? Counter::Decode(entry->data()) : Counter{};
  return err::kNone;
}

int32_t TableHandle::WriteCounter(uint8_t which, const Counter& counter) {
  if (!open_) return err::kFileNotOpen;
  const std::string key = CounterKey(table_, which);
  // The counter is replaced by deleting its entry and inserting the new encoding inside a write.
  STORE_TRY(file().BeginWrite());
  STORE_TRY(file().Delete(key));
  STORE_TRY(file().Insert(StoreEntry(key, counter.Encode())));
  return err::kNone;
}

int32_t TableHandle::Records(uint32_t* count) {
  if (!open_) return err::kFileNotOpen;
  OperationEnd end(file_);
  Counter counter;
  // count is set even when reading failed; it then holds the default counter's count.
  const int32_t error = ReadCounter(entry_kind::kDataCounter, &counter);
  *count = counter.count;
  return error;
}

}  // namespace vaultara::store
