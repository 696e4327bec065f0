/*
 * Looks into a store file without changing it: opening it for inspection, reading its raw header
 * (deciphered when a password is given), telling whether it is protected or enciphered, listing
 * its tables, reading a table's stored declaration, and gathering and formatting the info report.
 * ReadFileInfo ties these together: it opens the file under read locks, validates it, reads the
 * header, checks cipher and protection, derives the regions, then lists the tables and loads each
 * one's record counter. Every store access is closed with EndOperation, also when it fails.
 */
#include "store/diagnostics/file_info.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "data/errors/error_texts.h"
#include "platform/protected_file.h"
#include "store/pages/byte_order.h"
#include "store/pages/cipher.h"
#include "store/pages/ciphered_file.h"
#include "store/tables/declaration_stream.h"
#include "store/tables/key_entry.h"

namespace vaultara::store {

namespace {

// Every open here reads while denying nothing to others, so inspecting a file does not keep other
// users from writing it.
constexpr platform::OpenMode kReadOnly = platform::open_mode::kReadDenyNone;

// Reads the plain or deciphered header bytes at offset 0; false when the file
// is shorter than a header or cannot be read.
bool ReadHeaderBytes(platform::Platform& platform, const std::string& path,
                     std::string_view password, uint8_t* bytes, uint64_t* size) {
  std::unique_ptr<platform::File> os_file;
  if (platform.Open(path, kReadOnly, platform::Disposition::kOpenExisting, &os_file) !=
      platform::syserr::kOk) {
    return false;
  }
  if (size != nullptr && os_file->Size(size) != platform::syserr::kOk) return false;
  while (!password.empty() && password.back() == ' ') password.remove_suffix(1);
  if (!platform::OpenProtection(password, &os_file).ok()) return false;
  std::optional<CipherKey> key;
  // An empty password means no cipher key: the header bytes are read as they lie.
  if (!password.empty()) key.emplace(CipherKey::FromPassword(password));
  CipheredFile file(std::move(os_file), std::move(key));
  size_t got = 0;
  // A short read, as from a file smaller than a header, counts as failure.
  return file.Read(0, bytes, format::kHeaderSize, &got) == platform::syserr::kOk &&
         got == format::kHeaderSize;
}

}  // namespace

Status OpenForInspection(platform::Platform& platform, const std::string& path,
                         std::string_view password, InspectedFile* file) {
  *file = InspectedFile();
  // The locks are made before the open and kept only on success, so they live exactly as long as
  // the opened file.
  auto locks = std::make_unique<FileLocks>(platform, kReadOnly.share);
  std::unique_ptr<StoreFile> opened;
  Status status = StoreFile::Open(platform, path, kReadOnly, platform::Disposition::kOpenExisting,
                                  password, &opened, *locks);
  if (!status.ok()) return status;
  file->locks_ = std::move(locks);
  file->file_ = std::move(opened);
  return Status::Ok();
}

std::optional<uint32_t> ReadChangeCounter(platform::Platform& platform, const std::string& path,
                                          std::string_view password) {
  uint8_t bytes[format::kHeaderSize];
  if (!ReadHeaderBytes(platform, path, password, bytes, nullptr)) return std::nullopt;
  const StoreHeader header = StoreHeader::Decode(bytes);
  // A header without the signature, as from a wrong password or a file of another kind, gives
  // nullopt.
  if (!header.HasSignature()) return std::nullopt;
  return header.change_counter;
}

bool IsProtected(platform::Platform& platform, const std::string& path,
                 platform::ProtectionEnvelope* envelope, platform::ProtectionResult* problem) {
  std::unique_ptr<platform::File> os_file;
  if (platform.Open(path, kReadOnly, platform::Disposition::kOpenExisting, &os_file) !=
      platform::syserr::kOk) {
    return false;
  }
  platform::ProtectionResult result;
  const bool found = platform::ReadProtectionEnvelope(*os_file, envelope, &result);
  // The problem is passed back even when no envelope was found, so a caller can tell a damaged
  // envelope from none.
  if (problem != nullptr) *problem = result;
  return found;
}

bool LooksEnciphered(platform::Platform& platform, const std::string& path) {
  if (IsProtected(platform, path)) return true;
  uint8_t bytes[format::kHeaderSize];
  // An unreadable or short file is not counted as enciphered; a readable header without the
  // signature is.
  if (!ReadHeaderBytes(platform, path, {}, bytes, nullptr)) return false;
  return !StoreHeader::Decode(bytes).HasSignature();
}

Status ListTables(StoreFile& file, std::vector<StoredTable>* tables) {
  tables->clear();
  // The walk starts just before the first table name entry and follows successors in key order,
  // stopping at the first entry of another kind.
  const std::string first = TableNameKey({});
  std::optional<StoreEntry> entry;
  Status status = file.Successor(first, &entry);
  while (status.ok() && entry &&
         EntryKey::Decode(entry->key()).kind == EntryKey::Kind::kTableName) {
    StoredTable table;
    // The table name is the entry key after its first byte.
    table.name = std::string(entry->key().substr(1));
    // The table number is read only when the data holds at least 4 bytes; otherwise it keeps its
    // default.
    if (entry->data().size() >= 4) table.number = ReadBigEndian(entry->data());
    tables->push_back(std::move(table));
    // The key is copied because Successor overwrites entry.
    const std::string key(entry->key());
    status = file.Successor(key, &entry);
  }
  file.EndOperation();
  return status;
}

Status ReadStoredDeclaration(StoreFile& file, std::string_view table, TableDeclaration* declaration,
                             bool* found, std::string* problem) {
  *found = false;
  problem->clear();
  std::optional<StoreEntry> entry;
  // A missing table leaves status ok with *found false; found is set only once the declaration
  // blocks have been read.
  Status status = file.Find(TableNameKey(table), &entry);
  if (status.ok() && entry && entry->data().size() >= 4) {
    std::string stream;
    status = ReadDeclarationBlocks(file, ReadBigEndian(entry->data()), &stream);
    if (status.ok()) {
      *declaration = DeclarationReader::Read(stream, problem);
      *found = true;
    }
  }
  file.EndOperation();
  return status;
}

Status ReadFileInfo(platform::Platform& platform, const std::string& path,
                    std::string_view password, FileInfo* info) {
  *info = FileInfo();
  InspectedFile file;
  Status status = OpenForInspection(platform, path, password, &file);
  if (!status.ok()) return status;
  // The header is read under the file's reader slot, so that no commit is
  // halfway through it.
  status = file->Validate();
  uint8_t bytes[format::kHeaderSize];
  if (!status.ok()) {
    file->EndOperation();
    return status;
  }
  // A header that cannot be read is taken as that of a new file, and file_size stays at whatever
  // was read, 0 when the open itself failed.
  if (!ReadHeaderBytes(platform, path, password, bytes, &info->file_size)) {
    // A file of length 0 is a new empty store: it has no header yet.
    info->header = StoreHeader::NewFile();
  } else {
    info->header = StoreHeader::Decode(bytes);
  }
  info->enciphered = LooksEnciphered(platform, path);
  platform::ProtectionEnvelope envelope;
  if (IsProtected(platform, path, &envelope)) info->protection = envelope;
  file->EndOperation();
  for (int c = format::kMinClass; c <= format::kMaxClass; ++c) {
    const uint32_t start = info->header.region_start[c];
    const uint32_t end = info->header.region_end[c];
    // Only classes with units are listed: start 8 and end 8 make no region.
    if (end > start) {
      info->regions.push_back(FileInfo::Region{c, start, end, info->header.PagesIn(c)});
    }
  }
  info->end_of_page_area = info->header.EndOfPageArea();
  std::vector<StoredTable> tables;
  status = ListTables(*file, &tables);
  for (StoredTable& table : tables) {
    // The first failing counter load ends the loop, and its status is what the function returns.
    if (!status.ok()) break;
    Counter counter;
    status = LoadCounter(*file, table.number, entry_kind::kDataCounter, &counter);
    file->EndOperation();
    info->tables.push_back(FileInfo::Table{std::move(table), counter.count});
  }
  return status;
}

std::string FormatFileInfo(const FileInfo& info) {
  const StoreHeader& h = info.header;
  std::ostringstream out;
  out << "file size: " << info.file_size << "\n";
  out << "enciphered: " << (info.enciphered ? "yes" : "no") << "\n";
  if (info.protection) {
    const platform::Argon2Parameters& a = info.protection->argon2;
    out << "protection: protected file (version " << info.protection->version << ")\n";
    // The memory is shown in whole MiB by integer division, e.g. 65536 KiB shows as 64 MiB.
    out << "key derivation: Argon2id, " << a.memory_kib / 1024 << " MiB, " << a.iterations
        << (a.iterations == 1 ? " pass, " : " passes, ") << a.lanes
        << (a.lanes == 1 ? " lane" : " lanes") << "\n";
    out << "data cipher: " << platform::ProtectionEnvelope::kCipherName << ", "
        << platform::ProtectionEnvelope::kDataUnit << "-byte units\n";
  } else {
    out << "protection: none (legacy file: the store's own cipher only)\n";
  }
  out << "signature: " << std::string(h.signature.begin(), h.signature.end()) << "\n";
  out << "last identifier: " << LoadBigU32(h.identifier.data()) << "\n";
  out << "change counter: " << h.change_counter << "\n";
  out << "root page: " << h.root_page << "\n";
  out << "end of page area: " << info.end_of_page_area << "\n";
  if (h.JournalPending()) {
    out << "journal: pending, bytes " << h.journal_start << " to " << h.journal_end << "\n";
  } else {
    out << "journal: none pending (start = end = " << h.journal_start << ")\n";
  }
  out << "regions: " << info.regions.size() << "\n";
  for (const FileInfo::Region& r : info.regions) {
    // A class's page size is its class number times the unit size.
    out << "  class " << r.size_class << " (" << r.size_class * format::kUnitSize
        << " bytes): units " << r.start << " to " << r.end << ", " << r.pages
        << (r.pages == 1 ? " page" : " pages") << "\n";
  }
  out << "tables: " << info.tables.size() << "\n";
  for (const FileInfo::Table& t : info.tables) {
    out << "  " << t.table.name << ": table number " << t.table.number << ", " << t.records
        << (t.records == 1 ? " record" : " records") << "\n";
  }
  return out.str();
}

}  // namespace vaultara::store
