#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/global_objects.h"
#include "framework/data/error_reporter.h"
#include "platform/file_system.h"
#include "platform/key_derivation.h"
#include "platform/platform.h"
#include "platform/secret.h"
#include "store/driver/zephyron_driver.h"

namespace vaultara::app {

// One password entry as the tool shows it: texts in UTF-8, the expiry date
// as a day number (0: none), its category and vendor by name (empty: none).
struct EntryRecord {
  int32_t id = 0;
  std::string name;
  std::string user;
  std::string password;
  int32_t expires = 0;
  std::string notes;
  std::string category;
  std::string vendor;
  int32_t category_id = 0;
  int32_t vendor_id = 0;
};

// What an add or an edit sets; what is left empty stays as it is (blank
// for a new entry). A category or vendor is named; an empty name clears it.
struct EntryChange {
  std::optional<std::string> name;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<int32_t> expires;
  std::optional<std::string> notes;
  std::optional<std::string> category;
  std::optional<std::string> vendor;
};

struct VendorRecord {
  int32_t id = 0;
  std::string name;
  std::string address;
  std::string phone;
  std::string fax;
  std::string email;
  std::string url;
  std::string notes;
};

struct VendorChange {
  std::optional<std::string> name;
  std::optional<std::string> address;
  std::optional<std::string> phone;
  std::optional<std::string> fax;
  std::optional<std::string> email;
  std::optional<std::string> url;
  std::optional<std::string> notes;
};

struct CategoryRecord {
  int32_t id = 0;
  std::string name;
};

// Which entries a listing returns.
struct EntryFilter {
  std::optional<int32_t> category_id;
  std::optional<int32_t> vendor_id;
  std::string name_contains;  // ignoring case; empty: every name
  std::string name_equals;    // ignoring case; empty: every name
  // Only the id, name and the category and vendor ids: no look-ups.
  bool names_only = false;
};

// One password file opened through the program's own table set-up: every
// change goes through the file managers and relation guards, so automatic
// numbering, the refusal of duplicate category names, the protection of
// categories and vendors in use and the detection of changes by other
// processes are those of the desktop program. Texts cross this class in
// UTF-8; a text that the file's character set cannot hold is refused.
//
// Failures throw VaultFailure: with an empty text when the framework has
// shown its message already, else with the text to show.
class PasswordFile {
 public:
  PasswordFile(platform::Platform& platform, framework::ErrorReporter& errors);
  ~PasswordFile();
  PasswordFile(const PasswordFile&) = delete;
  PasswordFile& operator=(const PasswordFile&) = delete;

  // Opens the password file at path (UTF-8) with the master password
  // (UTF-8): the entries with their categories and vendors. A missing file
  // is refused, never created, and so is an empty one (or one cut back to
  // its protection envelope): no store is ever built inside it. For writing, the blank placeholders
  // that programs ended with an insert form open left behind are removed first.
  void Open(const std::string& path, const platform::SecretString& password, bool writing = false);
  // Creates a new password file at path with its tables; refused when the
  // file exists. The file is a protected one, its key derived from the
  // password with the given parameters (measured on this machine when
  // absent). The file stays open.
  void Create(const std::string& path, const platform::SecretString& password,
              std::optional<platform::Argon2Parameters> protection = std::nullopt);
  void Close();
  // The file opened is kept only under the store's own cipher: quick to
  // guess against, until `protect` turns it into a protected file.
  bool legacy() const { return legacy_; }
  // The file system the file opened lies on.
  const platform::FileSystem& file_system() const { return file_system_; }
  // A legacy() file protected by the first version of the protection.
  bool old_protection() const { return old_protection_; }
  // The file open keeps its text in UTF-8 (else Windows-1252).
  bool utf8() const { return utf8_; }

  // Entries in name order, without their notes (Entry reads them).
  std::vector<EntryRecord> Entries(const EntryFilter& filter);
  // The entry with that id (VaultFailure when none).
  EntryRecord Entry(int32_t id);
  // Each change below is one transaction of its own (or part of the one
  // InTransaction runs): a program ended during it leaves all or nothing.
  int32_t AddEntry(const EntryChange& change);
  void EditEntry(int32_t id, const EntryChange& change);
  // Asks the framework's delete question first when ask is set.
  void RemoveEntry(int32_t id, bool ask);

  std::vector<CategoryRecord> Categories();
  // The category's id by name (case ignored); nullopt when none.
  std::optional<int32_t> FindCategory(const std::string& name);
  int32_t AddCategory(const std::string& name);
  void RenameCategory(const std::string& name, const std::string& new_name);
  void RemoveCategory(const std::string& name, bool ask);

  std::vector<VendorRecord> Vendors();
  // The ids of the vendors with that name (case ignored), in id order.
  std::vector<int32_t> FindVendors(const std::string& name);
  VendorRecord Vendor(int32_t id);
  int32_t AddVendor(const VendorChange& change);
  void EditVendor(int32_t id, const VendorChange& change);
  void RemoveVendor(int32_t id, bool ask);

  // The work as one transaction over the three tables: a failure (an
  // exception) rolls it all back, and so does the end when commit is not
  // set (a trial run). Inside it a category or vendor that an entry names
  // and the file lacks is created. The work must not use the guards' own
  // transactions (updates and deletes).
  void InTransaction(const std::function<void()>& work, bool commit = true);

  app::GlobalObjects& objects() { return objects_; }

  // Texts as the file keeps them, by field label ("" for the notes), made
  // before a record is touched so that a refusal leaves nothing behind.
  using StoredTexts = std::vector<std::pair<std::string, std::string>>;
  platform::Platform& platform() { return platform_; }

 private:
  // Opens the tables through the entries' guard.
  void OpenTables();
  void Load(app::DictionaryTable& table, int32_t id);
  // The entry in the buffer; its notes only when with_notes (a view's read
  // leaves the memo alone), the names of its category and vendor only when
  // with_links.
  void FillEntry(EntryRecord* record, bool with_notes, bool with_links = true);
  // Sets the texts, checked beforehand, by field label (an empty label for
  // the table's notes).
  void ApplyTexts(app::DictionaryTable& table, const StoredTexts& texts);
  // The id of the category or vendor named (made when missing inside
  // InTransaction); 0 for an empty name.
  int32_t CategoryIdFor(const std::string& name);
  int32_t VendorIdFor(const std::string& name);
  int32_t CategoryByName(const std::string& name);
  // Inserts the record primed in table's buffer; its id. A refused insert
  // takes its placeholder back and throws.
  int32_t InsertPrimed(app::DictionaryTable& table);
  // Runs work as one transaction over the three tables, or inside the one
  // running already.
  int32_t InOneTransaction(const std::function<int32_t()>& work);
  void InTransaction(const std::function<void()>& work, bool commit, bool create_missing);
  int32_t AddEntryWork(const EntryChange& change);
  int32_t AddCategoryWork(const std::string& name);
  int32_t AddVendorWork(const VendorChange& change);
  // Throws VaultFailure("") for a level other than LevelBenign.
  void Check(int32_t level);
  // Check for a change made by a guard in a transaction of its own; done,
  // it must also be in the file at the name (RequireStillAtItsName).
  void Changed(int32_t level);
  // Throws VaultFailure unless the name opened for writing still names the
  // file that was opened: a change written into a file that another program
  // has since renamed a new file over, or deleted, is not reported done.
  void RequireStillAtItsName();

  platform::Platform& platform_;
  store::ZephyronDriver driver_;
  app::GlobalObjects objects_;
  bool open_ = false;
  bool legacy_ = false;
  bool old_protection_ = false;
  bool utf8_ = false;
  bool create_missing_ = false;
  bool in_transaction_ = false;
  platform::FileSystem file_system_;
  std::string shown_path_;  // the open file's name as given (UTF-8)
  // The file the name (the program's text) named when it was opened for
  // writing.
  std::string watched_path_;
  platform::FileIdentity identity_;
  bool watched_ = false;
};

// Throws VaultFailure, naming the file as shown, unless the file at path
// (the program's text) may be written by this process now: a file the caller may
// only read, one on a read-only disk and one that another program keeps
// others from writing are told apart.
void RequireWritable(platform::Platform& platform, const std::string& shown,
                     const std::string& path);

// A master password (UTF-8) as the file keeps it, without the blanks at its
// end (which no owner password has); VaultFailure naming the field when the
// file cannot keep it. new_file: a new password, which must be neither
// blank nor end in a blank.
platform::SecretString OwnerPassword(const platform::SecretString& utf8, bool new_file = false);

// Texts between the tool (UTF-8) and the password file (in the program's
// text encoding: that of the file open, UTF-8 before one is).
std::string ToFileText(const std::string& utf8);
std::string FromFileText(const std::string& text);

}  // namespace vaultara::app
