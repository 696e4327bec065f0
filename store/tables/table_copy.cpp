// Copying and renaming a table: the whole physical file when no name
// addresses a table inside a file, else table by table with every record
// renumbered into the target file.
#include "data/errors/error_texts.h"
#include "platform/protected_file.h"
#include "store/pages/entry_cursor.h"
#include "store/pages/store_file.h"
#include "store/tables/table_handle.h"
#include "store/tables/table_operation.h"

namespace vaultara::store {

namespace {

namespace err = data::err;

// Returns the big-endian bytes of an identifier, the form that RaiseIdentifier takes.
std::array<uint8_t, 4> ToBytes(Identifier n) {
  std::array<uint8_t, 4> bytes{};
  StoreBigU32(bytes.data(), n);
  return bytes;
}

// Shifts the big-endian record number at offset at by base and tracks the largest result: a stored
// 7 with base 1000 becomes 1007.
void AddToNumber(std::string& bytes, size_t at, Identifier base, Identifier* highest) {
  const Identifier number = ReadBigEndian(bytes, at) + base;
  StoreBigU32(reinterpret_cast<uint8_t*>(bytes.data() + at), number);
  if (number > *highest) *highest = number;
}

// Returns the name after the last '/', '\\' or ':', so "dir/t.dat" gives "t.dat"; a path without
// any of them is returned whole.
std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  // A dot at the start of the name does not begin an extension: ".cfg" gives empty, and "t.dat"
  // gives ".dat".
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

}  // namespace

int32_t TableHandle::Copy(const std::string& target) { return CopyTable(target, false); }
int32_t TableHandle::Rename(const std::string& target) { return CopyTable(target, true); }

int32_t TableHandle::CopyPhysicalFile(const std::string& target, bool rename, bool* done) {
  *done = false;
  const std::string source = TableName::Split(name_, platform_).path;
  std::string to = target;
  if (to.empty()) return err::kInvalidFilename;
  const char last = to.back();
  // A directory, or a target ending in a separator, receives the source's file name, so "out/"
  // becomes "out/t.dat".
  if (platform_.IsDirectory(to) || last == ':' || last == '/' || last == '\\') {
    if (last != '/' && last != '\\' && last != ':') to += '/';
    to += FileNameOf(source);
  } else if (!HasExtension(to)) {
    // A target without an extension takes the source's extension.
    to += ExtensionOf(source);
  }
  if (open_) {
    // Commits pending changes, so that the file copied or renamed on disk holds them.
    const int32_t error = Commit();
    if (error != err::kNone) return error;
  }
  const platform::SysError error =
      rename ? platform_.Rename(source, to) : platform_.Copy(source, to, false);
  *done = error == platform::syserr::kOk;
  // After a rename the file is no longer under its old name, so the handle closes.
  if (*done && rename) Close();
  return err::kNone;
}

int32_t TableHandle::CopyTable(const std::string& target, bool rename) {
  // The whole physical file is copied only when neither name addresses a table inside a file.
  if (!HasTableSeparator(target) && !HasTableSeparator(name_)) {
    bool done = false;
    const int32_t error = CopyPhysicalFile(target, rename, &done);
    if (error != err::kNone || done) return error;
  }
  CopyTarget copy;
  int32_t error = PrepareCopy(target, rename, &copy);
  if (error != err::kNone) return error;
  error = CopyInto(copy, rename);
  // FinishCopy runs on success and failure alike, to discard on error, end both operations,
  // release the target and close.
  FinishCopy(copy, rename, error);
  return error;
}

int32_t TableHandle::PrepareCopy(const std::string& target, bool rename, CopyTarget* copy) {
  copy->to = TableName::Split(target, platform_);
  if (copy->to.path.empty()) return err::kInvalidFilename;
  // Records whether this copy opened the table, so that FinishCopy closes only what it opened.
  copy->opened_here = !open_;
  if (copy->opened_here) {
    // A copy into the source's own file writes through the source's opening
    // (one physical file is opened once per process), so it needs write
    // access too.
    const bool into_own_file = TableName::Split(name_, platform_).path == copy->to.path;
    const int32_t error = Open(rename || into_own_file ? platform::access_mode::kReadWriteDenyNone
                                                       : platform::access_mode::kReadDenyNone);
    if (error != err::kNone) return error;
  }
  // A table copied out of a protected file into a new file stays protected:
  // the new file gets an envelope of its own (its own salt, the source's
  // derivation cost) before the store makes it.
  std::string_view owner = owner_.view();
  while (!owner.empty() && owner.back() == ' ') owner.remove_suffix(1);
  // An owner made only of spaces counts as none. A target file that already exists gets no new
  // envelope.
  if (const platform::ProtectionEnvelope* envelope = file().protection();
      envelope != nullptr && !owner.empty() && !platform_.Exists(copy->to.path)) {
    const platform::SysError made =
        platform::CreateProtectedFile(platform_, copy->to.path, owner, envelope->argon2);
    if (made != platform::syserr::kOk) {
      if (copy->opened_here) Close();
      return ErrorOf(Status::SystemError(made));
    }
  }
  const int32_t error =
      AcquireFile(copy->to, {platform::Access::kReadWrite, platform::Share::kDenyNone},
                  platform::Disposition::kOpenOrCreate, &copy->file);
  // The destination is opened for writing with no sharing restriction and created when absent; on
  // failure, a table opened here is closed again.
  if (error != err::kNone && copy->opened_here) Close();
  return error;
}

int32_t TableHandle::CopyInto(const CopyTarget& copy, bool rename) {
  StoreFile& source = file();
  StoreFile& destination = *copy.file->file;
  const bool same_file = copy.file == file_;
  std::optional<StoreEntry> existing;
  STORE_TRY(destination.Find(TableNameKey(copy.to.table), &existing));
  // The same file and the same table name mean the target is the source table itself.
  if (existing && same_file && copy.to.table == table_name_.table) {
    // A table copied onto itself is left as it is.
    return rename ? err::kAccessDenied : err::kNone;
  }
  // Renaming onto an existing name is refused, while copying replaces the existing table.
  if (existing && rename) return err::kAccessDenied;
  STORE_TRY(destination.BeginWrite());
  if (existing) {
    // The old table's entries are deleted only when its name entry holds at least 4 bytes for a
    // table number.
    if (existing->data().size() >= 4) {
      const int32_t e = DeleteTableEntries(destination, ReadBigEndian(existing->data()));
      if (e != err::kNone) return e;
    }
    STORE_TRY(destination.Delete(existing->key()));
  }
  if (rename) {
    STORE_TRY(source.BeginWrite());
    STORE_TRY(source.Delete(TableNameKey(table_name_.table)));
  }
  // Renaming within one file only moves the name entry to the new name, still pointing at the same
  // table number; no record is copied.
  if (rename && same_file) {
    STORE_TRY(source.Insert(StoreEntry(TableNameKey(copy.to.table), BigEndian(table_))));
    STORE_TRY(source.Commit());
    return err::kNone;
  }

  // The copy gets a new table number, and its records new numbers above
  // base, so that they collide with nothing in the destination.
  std::array<uint8_t, 4> number{};
  STORE_TRY(destination.IssueIdentifier(&number));
  const Identifier new_table = LoadBigU32(number.data());
  STORE_TRY(destination.IssueIdentifier(&number));
  const Identifier base = LoadBigU32(number.data());
  Identifier highest = base;
  const int32_t error = CopyEntries(destination, new_table, base, rename, &highest);
  if (error != err::kNone) return error;
  // Raising the file's identifier to the highest copied number keeps numbers issued later above
  // the copied records.
  STORE_TRY(destination.RaiseIdentifier(ToBytes(highest)));
  // The name entry is inserted last, after every copied entry.
  STORE_TRY(destination.Insert(StoreEntry(TableNameKey(copy.to.table), BigEndian(new_table))));
  STORE_TRY(destination.Commit());
  if (rename) STORE_TRY(source.Commit());
  return err::kNone;
}

int32_t TableHandle::CopyEntries(StoreFile& destination, Identifier new_table, Identifier base,
                                 bool rename, Identifier* highest) {
  StoreFile& source = file();
  const std::string prefix = TablePrefix(table_);
  const std::string new_prefix = TablePrefix(new_table);
  EntryCursor cursor(source);
  STORE_TRY(cursor.Seek(prefix));
  // Walks, in key order, every entry whose key begins with the source table's prefix.
  for (; cursor.valid() && cursor.entry().key().substr(0, prefix.size()) == prefix;) {
    const StoreEntry entry = cursor.entry();
    std::string key(entry.key());
    std::string data(entry.data());
    key.replace(0, prefix.size(), new_prefix);
    if (EntryKey::Decode(key).kind == EntryKey::Kind::kCounter) {
      Counter counter = Counter::Decode(data);
      // A zero mark stays zero; any other mark is shifted by base, as the record numbers are.
      if (counter.out_of_date_from != 0) {
        counter.out_of_date_from += base;
        *highest = std::max(*highest, counter.out_of_date_from);
        data = counter.Encode();
      }
    } else {
      // RecordNumberPlace says whether the record number sits in the key or in the data, and at
      // what offset; an entry with it in neither place is copied with only its prefix changed.
      const RecordNumberPlace place =
          RecordNumberPlace::Of(key, data, KeyAllowsDuplicates(entry.key()));
      if (place.in == RecordNumberPlace::In::kKey) AddToNumber(key, place.offset, base, highest);
      if (place.in == RecordNumberPlace::In::kData) AddToNumber(data, place.offset, base, highest);
    }
    STORE_TRY(destination.Insert(StoreEntry(key, data)));
    // A rename deletes each source entry once its copy is inserted, in the same pending write as
    // the deletion of the name entry.
    if (rename) STORE_TRY(source.Delete(entry.key()));
    STORE_TRY(cursor.Next());
  }
  return err::kNone;
}

void TableHandle::FinishCopy(const CopyTarget& copy, bool rename, int32_t error) {
  StoreFile& source = file();
  StoreFile& destination = *copy.file->file;
  if (error != err::kNone) {
    destination.Discard();
    // When both are one file, discarding the destination already covers the source.
    if (copy.file != file_) source.Discard();
  }
  destination.EndOperation();
  source.EndOperation();
  files().Release(copy.file);
  // Closes a table that was opened for the copy, and also the source after a successful rename,
  // since its table no longer exists under the old name.
  if (copy.opened_here || (rename && error == err::kNone)) Close();
}

}  // namespace vaultara::store
