#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/protection_envelope.h"
#include "store/locks/file_locks.h"
#include "store/pages/error_code_of.h"
#include "store/pages/status.h"
#include "store/pages/store_file.h"
#include "store/pages/store_header.h"
#include "store/tables/entry_kinds.h"
#include "store/tables/table_declaration.h"

namespace vaultara::store {

// Looking into a store file from outside the statements, as a tool does:
// which tables it holds, their stored declarations, its header and regions.
// Nothing here writes to the file. Every look is a read operation that holds
// a reader slot of the file, as the statements' reads do, so a commit of
// another process is seen either whole or not at all.

// A store file opened for inspection, with the locks it reads under.
class InspectedFile {
 public:
  InspectedFile() = default;
  StoreFile& operator*() const { return *file_; }
  StoreFile* operator->() const { return file_.get(); }
  explicit operator bool() const { return file_ != nullptr; }

 private:
  friend Status OpenForInspection(platform::Platform&, const std::string&, std::string_view,
                                  InspectedFile*);
  std::unique_ptr<FileLocks> locks_;
  std::unique_ptr<StoreFile> file_;  // destroyed before its locks
};

// Opens the store file at path for reading only, sharing it with every other
// opener (deny none). An empty password: the file is not enciphered. A wrong
// password gives Status::NotStoreFile(), as a file that is no store file does.
Status OpenForInspection(platform::Platform& platform, const std::string& path,
                         std::string_view password, InspectedFile* file);

// The change counter in the header of the store file at path, which every
// commit of any process advances: a program that shows the file's records
// reads it now and then to learn that another process changed them. Read
// with the owner password (a protected file's keys must have been derived
// in this process, as opening it does); nullopt when it cannot be read.
// Cheap: one header read, no locks, so it may catch a commit half written
// and tell a change that is not one yet, never the other way round for
// long.
std::optional<uint32_t> ReadChangeCounter(platform::Platform& platform, const std::string& path,
                                          std::string_view password);

// Whether the file at path begins with a protection envelope; *envelope
// receives it and *problem what is wrong with it (both optional).
bool IsProtected(platform::Platform& platform, const std::string& path,
                 platform::ProtectionEnvelope* envelope = nullptr,
                 platform::ProtectionResult* problem = nullptr);

// Whether the file at path is not readable without a password: a protected
// file, or one at least a header long whose plain bytes lack the signature.
// False for a missing or empty file.
bool LooksEnciphered(platform::Platform& platform, const std::string& path);

// One table of a file: its name (upper case, as stored) and number.
struct StoredTable {
  std::string name;
  Identifier number = 0;
};

// The tables of the file, in name order.
Status ListTables(StoreFile& file, std::vector<StoredTable>* tables);

// The stored declaration of the table with that name (upper case); *found
// says whether the file holds such a table, *problem what makes its
// declaration unusable (DeclarationReader::Read), empty when nothing does.
Status ReadStoredDeclaration(StoreFile& file, std::string_view table, TableDeclaration* declaration,
                             bool* found, std::string* problem);

// The facts `info` reports about a store file.
struct FileInfo {
  struct Region {
    int size_class = 0;
    uint32_t start = 0;  // in 256-byte units
    uint32_t end = 0;
    uint32_t pages = 0;
  };
  struct Table {
    StoredTable table;
    uint32_t records = 0;  // the data counter
  };
  uint64_t file_size = 0;  // on disk, a protected file's envelope included
  bool enciphered = false;
  std::optional<platform::ProtectionEnvelope> protection;  // of a protected file
  StoreHeader header;                                      // as it stands at offset 0
  std::vector<Region> regions;                             // the non-empty ones, in class order
  uint32_t end_of_page_area = 0;
  std::vector<Table> tables;
};

// Reads the header at offset 0 (with the password's cipher), the regions
// and the tables of the file at path.
Status ReadFileInfo(platform::Platform& platform, const std::string& path,
                    std::string_view password, FileInfo* info);

// The report of info, one fact a line ("name: value"), regions and tables
// indented below their headings.
std::string FormatFileInfo(const FileInfo& info);

}  // namespace vaultara::store
