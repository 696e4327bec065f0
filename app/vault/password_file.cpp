/*
 * Wraps one open password file for the tool: opening or creating it, listing and reading entries,
 * categories and vendors, and adding, editing and removing them through the framework's table
 * objects, guards and managers. Texts cross a boundary both ways: callers give UTF-8, which is
 * turned into the file's own text (UTF-8 or Windows-1252, chosen in Open from the file check)
 * before it reaches a buffer, and turned back on the way out. Each table has one record buffer in
 * the dictionary, so a method loads or primes the record, sets fields, then calls the guard or
 * manager, doing any category or vendor look-up first. Adds run in a transaction of their own
 * unless InTransaction has one open, and each committed or standalone change ends with
 * RequireStillAtItsName.
 */
#include "app/vault/password_file.h"

#include <algorithm>

#include "app/abandoned_placeholders.h"
#include "app/field_rules.h"
#include "app/vault/vault_failure.h"
#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_scope.h"
#include "data/expressions/expression_variable.h"
#include "data/files/statements.h"
#include "data/files/transaction_statements.h"
#include "data/text/text_variable.h"
#include "data/views/view.h"
#include "framework/data/message_levels.h"
#include "platform/code_page.h"
#include "platform/secret.h"
#include "platform/text_rules.h"
#include "store/diagnostics/protected_store.h"
#include "store/diagnostics/store_file_check.h"

namespace vaultara::app {

namespace {

// The person's text as the field keeps it; VaultFailure naming the field
// (never the value) when the file cannot keep it exactly.
std::string Stored(const app::TextField& field, const std::string& utf8) {
  // StorableText returns the text converted for the field, or nothing with the reason left in
  // problem, which is what is thrown.
  std::string problem;
  std::optional<std::string> text = app::StorableText(field, utf8, &problem);
  if (!text) throw VaultFailure(problem);
  return std::move(*text);
}

using StoredTexts = PasswordFile::StoredTexts;

// Adds the text given for a field, as the file keeps it, to texts.
void AddStored(StoredTexts* texts, const char* label, const app::TextField& field,
               const std::optional<std::string>& given) {
  // An absent text adds no pair, so an edit leaves that field as it was; a present but empty text
  // is passed on like any other.
  if (given) texts->emplace_back(label, Stored(field, *given));
}

// Each pair holds a field label and the stored text; the empty label marks the notes memo, which
// ApplyTexts writes with SetMemoText. A change giving only a name and notes yields two pairs:
// ("PRO:NAME", name) and ("", notes).
StoredTexts EntryTexts(const EntryChange& change) {
  StoredTexts texts;
  AddStored(&texts, "PRO:NAME", app::kEntryName, change.name);
  AddStored(&texts, "PRO:USERID", app::kEntryUser, change.user);
  AddStored(&texts, "PRO:PASSWORD", app::kEntryPassword, change.password);
  AddStored(&texts, "", app::kEntryNotes, change.notes);
  return texts;
}

// All conversions happen here, before any record is loaded or primed, so a text the file cannot
// keep throws while the vendor buffer is still untouched.
StoredTexts VendorTexts(const VendorChange& change) {
  StoredTexts texts;
  AddStored(&texts, "VEN:NAME", app::kVendorName, change.name);
  AddStored(&texts, "VEN:ADDRESS", app::kVendorAddress, change.address);
  AddStored(&texts, "VEN:PHONE", app::kVendorPhone, change.phone);
  AddStored(&texts, "VEN:FAX", app::kVendorFax, change.fax);
  AddStored(&texts, "VEN:EMAIL", app::kVendorEmail, change.email);
  AddStored(&texts, "VEN:URL", app::kVendorUrl, change.url);
  AddStored(&texts, "", app::kVendorNotes, change.notes);
  return texts;
}

// The copies may hold the entry's password.
void WipeTexts(StoredTexts& texts) {
  for (auto& text : texts) platform::WipeString(text.second);
}

// The memo's text without its padding.
std::string MemoText(const data::MemoControlBlock& memo) {
  // The buffer is kept padded with blanks, so only trailing blanks are cut: "abc   " gives "abc",
  // and an all-blank buffer finds npos and gives an empty text.
  std::string text(memo.buffer.begin(), memo.buffer.end());
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The whole buffer is blanked first so a shorter text fully replaces a longer one; a text longer
// than the buffer is cut at its size. With a 10-byte buffer, "hello" becomes "hello" and five
// blanks, which MemoText reads back as "hello".
void SetMemoText(data::MemoControlBlock& memo, const std::string& text) {
  std::fill(memo.buffer.begin(), memo.buffer.end(), ' ');
  std::copy_n(text.begin(), std::min(text.size(), memo.buffer.size()), memo.buffer.begin());
}

// A name given (or required) must not be blank.
void RequireName(const std::optional<std::string>& name, bool required, const char* what) {
  // find_first_not_of gives npos both for an empty name and for one of blanks only, so "" and "  "
  // are refused while " a" passes; an absent name fails only when required.
  if ((required && !name) || (name && name->find_first_not_of(' ') == std::string::npos)) {
    throw VaultMisuse(std::string(what) + " needs a name");
  }
}

}  // namespace

// The open is made only to learn whether writing is possible; the probe is released when the
// function returns. Messages name shown, the path as the person gave it, while path is the name in
// the file's encoding.
void RequireWritable(platform::Platform& platform, const std::string& shown,
                     const std::string& path) {
  std::unique_ptr<platform::File> probe;
  switch (platform.Open(path, platform::open_mode::kReadWriteDenyNone,
                        platform::Disposition::kOpenExisting, &probe)) {
    case platform::syserr::kOk:
      return;
    case platform::syserr::kAccessDenied:
      throw VaultFailure(shown + ": you may read this file but not write it; nothing was changed");
    case platform::syserr::kWriteProtect:
      throw VaultFailure(shown + ": the file is on a read-only disk; nothing was changed");
    case platform::syserr::kSharingViolation:
      throw VaultFailure(shown + ": another program has the file open; close it and try again");
    default:
      throw VaultFailure(shown + ": the file cannot be opened for writing");
  }
}

// Example: for an existing file, "secret  " is checked as "secret" by StorableMasterPassword; for
// a new one it goes whole to StorableNewMasterPassword.
platform::SecretString OwnerPassword(const platform::SecretString& utf8, bool new_file) {
  // A new password with blanks at its end is refused (they would be lost);
  // an existing one is taken without them, as the store takes it.
  const std::string_view given = new_file ? utf8.view() : data::TrimRight(utf8.view());
  std::string problem;
  std::optional<std::string> text = new_file ? app::StorableNewMasterPassword(given, &problem)
                                             : app::StorableMasterPassword(given, &problem);
  if (!text) throw VaultFailure(problem);
  platform::SecretString owner;
  owner.Assign(std::move(*text));  // wipes the text
  return owner;
}

// The conversion follows the program text encoding in force at the call, UTF-8 until Open sets the
// file's; a character that encoding cannot hold throws.
std::string ToFileText(const std::string& utf8) {
  std::optional<std::string> text = platform::ProgramTextFromUtf8(utf8);
  if (!text) throw VaultFailure("a text given holds a character that a password file cannot keep");
  return *text;
}

std::string FromFileText(const std::string& text) { return platform::Utf8FromProgramText(text); }

PasswordFile::PasswordFile(platform::Platform& platform, framework::ErrorReporter& errors)
    : platform_(platform), driver_(platform), objects_(driver_, errors, platform) {
  // Until a file is open, texts pass as they are: a new file keeps UTF-8.
  platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
  // This scope is popped in the destructor; Entries pushes and pops its own inside it.
  data::PushScope(false);
  objects_.GlobalStartup();
  objects_.dictionary.BindCategoryKind();
}

// Undoes the constructor in reverse order and puts the encoding back to UTF-8, so a Windows-1252
// file's setting does not outlive this object.
PasswordFile::~PasswordFile() {
  Close();
  objects_.GlobalShutdown();
  data::PopScope();
  platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
}

void PasswordFile::Check(int32_t level) {
  // Any level but LevelBenign from a framework call ends the command with a VaultFailure carrying
  // no text of its own.
  if (level != framework::LevelBenign) throw VaultFailure("");
}

int32_t PasswordFile::InsertPrimed(app::DictionaryTable& table) {
  // The primed record already holds its id, read before Insert so the caller gets the number the
  // record was inserted with.
  const int32_t id = table.GetLong(table.prefix + ":SYSID");
  if (objects_.ManagerOf(table).Insert() != framework::LevelBenign) {
    // Inside the command's own transaction the rollback takes the
    // placeholder back with everything else; the manager's own removal
    // would try to start a transaction inside it.
    if (!in_transaction_) objects_.ManagerOf(table).CancelAutoIncrement(&objects_.GuardOf(table));
    throw VaultFailure("");
  }
  return id;
}

void PasswordFile::Open(const std::string& path, const platform::SecretString& password,
                        bool writing) {
  // This first conversion uses the encoding still in force; once the file's own is set below, the
  // name is converted again and that result is kept.
  std::string inside = ToFileText(path);
  const platform::SecretString owner = OwnerPassword(password);
  if (!platform_.Exists(inside)) throw VaultFailure(path + ": no such password file");
  if (platform_.IsDirectory(inside)) throw VaultFailure(path + " is a folder");
  // A wrong password would reach the framework as a damaged table, which
  // it treats as fatal, and an empty file as a missing table, which it
  // would create: the tool names each for what it is first.
  const store::StoreFileCheck check = store::CheckStoreFile(platform_, inside, owner.view());
  // An unreadable verdict may come from permissions: a read-only probe tells them apart, and only
  // kAccessDenied gets its own message, every other status falling through to the check's message.
  if (check.verdict == store::StoreFileCheck::Verdict::kUnreadable) {
    // Told apart: a file this person may not read is not a damaged one.
    std::unique_ptr<platform::File> probe;
    if (platform_.Open(inside, platform::open_mode::kReadDenyNone,
                       platform::Disposition::kOpenExisting,
                       &probe) == platform::syserr::kAccessDenied) {
      throw VaultFailure(path +
                         ": the file cannot be read: you may not read it, or it is no plain file");
    }
  }
  if (!check.opens()) throw VaultFailure(path + ": " + check.message);
  // legacy_, utf8_ and old_protection_ are taken from the check before any table is opened.
  legacy_ = check.legacy();
  utf8_ = check.utf8;
  // From here on the tool's texts are the file's.
  platform::SetProgramTextEncoding(check.utf8 ? platform::TextEncoding::kUtf8
                                              : platform::TextEncoding::kWindows1252);
  const std::optional<std::string> named = platform::ProgramTextFromUtf8(path);
  if (!named) {
    throw VaultFailure(path +
                       ": the file keeps the letters of Western European languages only, and its "
                       "name has others; rename it to open it");
  }
  inside = *named;
  file_system_ = platform_.FileSystemOf(inside);
  old_protection_ = check.old_protection();
  objects_.dictionary.SetMasterPassword(owner.view());
  objects_.dictionary.SetPasswordFile(inside);
  shown_path_ = path;
  watched_ = false;
  // Only a writing open checks writability, records the file's identity for RequireStillAtItsName
  // and removes abandoned placeholders. If the identity cannot be read, watched_ stays false and
  // the later checks pass without looking.
  if (writing) {
    RequireWritable(platform_, path, inside);
    // A file that cannot be looked at is not watched.
    watched_path_ = inside;
    watched_ = platform_.IdentityOf(inside, &identity_) == platform::syserr::kOk;
    app::RemoveAbandonedPlaceholders(objects_.dictionary, platform_, inside);
  }
  // Tables are opened last, once the dictionary holds the password and the file name.
  OpenTables();
}

void PasswordFile::Create(const std::string& path, const platform::SecretString& password,
                          std::optional<platform::Argon2Parameters> protection) {
  // The path must fit the password file path field exactly, else Stored throws before anything is
  // created.
  const std::string inside = Stored(app::kPasswordFilePath, path);
  const platform::SecretString owner = OwnerPassword(password, true);
  if (platform_.Exists(inside)) throw VaultFailure(path + " exists already");
  std::string problem;
  if (!store::CreateProtectedStore(platform_, inside, owner.view(), &problem, protection)) {
    // The file layer's own message may name the file already.
    const bool named = problem.rfind(inside + ": ", 0) == 0;
    throw VaultFailure(named ? FromFileText(problem) : path + ": " + problem);
  }
  // A created file keeps UTF-8 text, as the constructor left the encoding.
  utf8_ = true;
  objects_.dictionary.SetMasterPassword(owner.view());
  objects_.dictionary.SetPasswordFile(inside);
  shown_path_ = path;
  // The tables are created as the desktop program creates them: the
  // categories first, then the entries and vendors with them. A file whose
  // tables could not all be made is no password file: it goes again.
  try {
    Check(objects_.typ_guard.Open());
    OpenTables();
    Check(objects_.typ_guard.Close());
  } catch (...) {
    // Close acts only if OpenTables got as far as setting open_; the category guard is closed
    // again, as it may still be open, and the half-made file is deleted before the failure goes
    // on.
    Close();
    objects_.typ_guard.Close();
    platform_.Delete(inside);
    throw;
  }
}

void PasswordFile::OpenTables() {
  Check(objects_.pro_guard.Open());
  // open_ is set only once the guard has opened, so a failed open leaves Close with nothing to do.
  open_ = true;
}

void PasswordFile::Close() {
  if (!open_) return;
  open_ = false;
  objects_.pro_guard.Close();
}

// ClearBuffer empties the record before the id is set, so only the id takes part in the key fetch;
// a fetch returning 0 has found the record.
void PasswordFile::Load(app::DictionaryTable& table, int32_t id) {
  table.ClearBuffer();
  const std::string number = table.prefix + ":SYSID";
  table.SetLong(number, id);
  if (objects_.ManagerOf(table).Fetch(table.Key(table.prefix + ":K__")) == 0) return;
  // The primary key leaves out a record numbered 0, which a crafted file or
  // one filled by the store shell may hold: it is found in record order.
  if (id == 0 && data::SetFile(table.file) == 0) {
    while (data::Next(table.file) == 0) {
      if (table.GetLong(number) == 0) return;
    }
  }
  // The table is named by its prefix: Load(ven, 7) with no such record throws "no vendor with id
  // 7"; any prefix but PRO and VEN counts as a category.
  throw VaultFailure("no " +
                     std::string(table.prefix == "PRO"   ? "entry"
                                 : table.prefix == "VEN" ? "vendor"
                                                         : "category") +
                     " with id " + std::to_string(id));
}

// Reads the entries buffer as Load or a view left it; category and vendor names are cleared first,
// so an id of 0 or a failed alias fetch leaves them empty.
void PasswordFile::FillEntry(EntryRecord* record, bool with_notes, bool with_links) {
  app::DataDictionary& d = objects_.dictionary;
  record->id = d.pro.GetLong("PRO:SYSID");
  record->name = FromFileText(d.pro.GetText("PRO:NAME"));
  record->user = FromFileText(d.pro.GetText("PRO:USERID"));
  record->password = FromFileText(d.pro.GetText("PRO:PASSWORD"));
  record->expires = d.pro.GetLong("PRO:EXPIREDATE");
  if (with_notes) record->notes = FromFileText(MemoText(d.pro.Memo("PRO:NOTES")));
  record->category_id = d.pro.GetLong("PRO:TYPSYSID");
  record->vendor_id = d.pro.GetLong("PRO:VENSYSID");
  record->category.clear();
  record->vendor.clear();
  if (!with_links) return;
  // The names come through the aliases, as the main window's list reads
  // them, so that the entries' buffer is left alone.
  if (record->category_id != 0) {
    d.typa.SetLong("TYPA:SYSID", record->category_id);
    if (objects_.typa.Fetch(d.typa.Key("TYPA:K__")) == 0) {
      record->category = FromFileText(d.typa.GetText("TYPA:NAME"));
    }
  }
  if (record->vendor_id != 0) {
    d.vena.SetLong("VENA:SYSID", record->vendor_id);
    if (objects_.vena.Fetch(d.vena.Key("VENA:K__")) == 0) {
      record->vendor = FromFileText(d.vena.GetText("VENA:NAME"));
    }
  }
}

std::vector<EntryRecord> PasswordFile::Entries(const EntryFilter& filter) {
  app::DataDictionary& d = objects_.dictionary;
  // The filter names program variables, never the texts themselves.
  int32_t category = filter.category_id.value_or(0);
  int32_t vendor = filter.vendor_id.value_or(0);
  // Names are compared here, letter case folded as the file's character set
  // has it; the view narrows the read to names beginning alike in ASCII, the
  // part on which the name key's folding agrees.
  const std::optional<std::string> equals_inside =
      platform::ProgramTextFromUtf8(filter.name_equals);
  // When the name cannot be converted no entry can match, so the view is never opened.
  if (!equals_inside) return {};  // no name in the file can hold it
  std::string equals = *equals_inside;
  // Equality is left wholly to the view only when AsciiBeginning keeps the whole name; otherwise
  // the view narrows by the ASCII beginning and the comparison in the loop decides.
  const bool equals_in_ascii = app::AsciiBeginning(filter.name_equals) == filter.name_equals;
  std::string beginning = ToFileText(app::AsciiBeginning(filter.name_equals));
  int32_t beginning_length = static_cast<int32_t>(beginning.size());
  // The bound variables are taken by address and must outlive the view, which is closed before
  // this scope is popped.
  data::PushScope(true);
  objects_.pro.BindRecordFields();
  data::Bind("CLI:CATEGORY", data::ExpressionVariable::Long(&category));
  data::Bind("CLI:VENDOR", data::ExpressionVariable::Long(&vendor));
  data::Bind("CLI:EQUALS",
             data::ExpressionVariable::String(equals.data(), static_cast<uint32_t>(equals.size())));
  data::Bind("CLI:BEGINNING", data::ExpressionVariable::String(
                                  beginning.data(), static_cast<uint32_t>(beginning.size())));
  data::Bind("CLI:BEGINLENGTH", data::ExpressionVariable::Long(&beginning_length));
  std::vector<std::string> parts;
  // Each condition is bracketed and joined with AND: a category filter with name_equals "Bank"
  // gives "(PRO:TYPSYSID = CLI:CATEGORY) AND (LOWER(PRO:NAME) = LOWER(CLI:EQUALS))".
  if (filter.category_id) parts.push_back("PRO:TYPSYSID = CLI:CATEGORY");
  if (filter.vendor_id) parts.push_back("PRO:VENSYSID = CLI:VENDOR");
  if (!equals.empty() && equals_in_ascii) {
    parts.push_back("LOWER(PRO:NAME) = LOWER(CLI:EQUALS)");
  } else if (!beginning.empty()) {
    parts.push_back("SUB(LOWER(PRO:NAME), 1, CLI:BEGINLENGTH) = LOWER(CLI:BEGINNING)");
  }
  std::string expression;
  for (const std::string& part : parts) {
    expression += (expression.empty() ? "" : " AND ") + ("(" + part + ")");
  }

  data::ViewDeclaration declaration;
  declaration.primary.file = &d.pro.file;
  std::vector<EntryRecord> rows;
  int32_t failed = 0;
  {
    data::View view(declaration);
    failed = view.Open();
    if (failed == 0) {
      view.SetFilter(expression);
      // The id follows the name so entries with equal names keep a fixed order.
      view.SetOrder("LOWER(PRO:NAME),PRO:SYSID");
      failed = view.Set();
    }
    while (failed == 0) {
      if (view.Next() != 0) {
        // A failing Next ends the loop; only an error code other than 33 is kept as a failure.
        if (data::ErrorCode() != 33) failed = data::ErrorCode();
        break;
      }
      // The names are compared again in UTF-8 because the view may have only narrowed the read;
      // name_contains is applied only here.
      if (!filter.name_equals.empty() || !filter.name_contains.empty()) {
        const std::string name = FromFileText(d.pro.GetText("PRO:NAME"));
        if (!filter.name_equals.empty() && !app::SameIgnoringCase(name, filter.name_equals)) {
          continue;
        }
        if (!app::ContainsIgnoringCase(name, filter.name_contains)) continue;
      }
      rows.emplace_back();
      // names_only skips the alias look-ups of category and vendor names; notes are never read for
      // a list.
      FillEntry(&rows.back(), false, !filter.names_only);
    }
    view.Close();
  }
  data::PopScope();
  // The failure is thrown only after the view is closed and the scope popped.
  if (failed != 0) {
    throw VaultFailure("reading the entries failed: " + FromFileText(data::ErrorMessage()) + " (" +
                       std::to_string(failed) + ")");
  }
  return rows;
}

EntryRecord PasswordFile::Entry(int32_t id) {
  // The entry's notes are read here too, unlike in a list.
  Load(objects_.dictionary.pro, id);
  EntryRecord record;
  FillEntry(&record, true);
  return record;
}

int32_t PasswordFile::CategoryByName(const std::string& name) {
  return app::FindCategoryNamed(objects_.dictionary.typa, objects_.typa, name);
}

std::optional<int32_t> PasswordFile::FindCategory(const std::string& name) {
  const int32_t id = CategoryByName(name);
  // CategoryByName returns 0 when no category has that name.
  if (id == 0) return std::nullopt;
  return id;
}

int32_t PasswordFile::CategoryIdFor(const std::string& name) {
  // An empty name means no category, stored as id 0. create_missing_ is set only inside
  // InTransaction, so AddCategory then joins that open transaction.
  if (name.empty()) return 0;
  if (const int32_t id = CategoryByName(name); id != 0) return id;
  if (!create_missing_) throw VaultFailure("no category named \"" + name + "\"");
  return AddCategory(name);
}

int32_t PasswordFile::VendorIdFor(const std::string& name) {
  if (name.empty()) return 0;
  const std::vector<int32_t> ids = FindVendors(name);
  // Vendor names need not be unique: with two vendors named "Acme", ids 4 and 9, the message lists
  // "ids 4, 9", sorted by FindVendors.
  if (ids.size() == 1) return ids[0];
  if (ids.size() > 1) {
    std::string list;
    for (int32_t id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
    throw VaultFailure("several vendors are named \"" + name + "\" (ids " + list + ")");
  }
  if (!create_missing_) throw VaultFailure("no vendor named \"" + name + "\"");
  VendorChange vendor;
  vendor.name = name;
  return AddVendor(vendor);
}

void PasswordFile::ApplyTexts(app::DictionaryTable& table, const StoredTexts& texts) {
  for (const auto& [label, text] : texts) {
    if (label.empty()) {
      // The memo label comes from the table's prefix, so the same pairs work for PRO:NOTES and
      // VEN:NOTES.
      SetMemoText(table.Memo(table.prefix + ":NOTES"), text);
    } else {
      table.SetText(label, text);
    }
  }
}

int32_t PasswordFile::AddEntry(const EntryChange& change) {
  RequireName(change.name, true, "an entry");
  // A name is required and checked before the transaction starts.
  return InOneTransaction([&] { return AddEntryWork(change); });
}

int32_t PasswordFile::AddEntryWork(const EntryChange& change) {
  StoredTexts texts = EntryTexts(change);
  // The category and vendor are looked up (or made, in an import) before
  // the new record is primed: their look-ups use other buffers.
  const int32_t category = change.category ? CategoryIdFor(*change.category) : 0;
  const int32_t vendor = change.vendor ? VendorIdFor(*change.vendor) : 0;
  app::DictionaryTable& pro = objects_.dictionary.pro;
  Check(objects_.pro.PrimeNewRecord());
  ApplyTexts(pro, texts);
  if (change.expires) pro.SetLong("PRO:EXPIREDATE", *change.expires);
  // The texts have been copied into the buffer, so the copies holding the password are wiped at
  // once.
  WipeTexts(texts);
  pro.SetLong("PRO:TYPSYSID", category);
  pro.SetLong("PRO:VENSYSID", vendor);
  return InsertPrimed(pro);
}

void PasswordFile::EditEntry(int32_t id, const EntryChange& change) {
  // A name may be left out in an edit but may not be made blank; look-ups come before Load, as in
  // AddEntryWork.
  RequireName(change.name, false, "an entry");
  StoredTexts texts = EntryTexts(change);
  std::optional<int32_t> category, vendor;
  if (change.category) category = CategoryIdFor(*change.category);
  if (change.vendor) vendor = VendorIdFor(*change.vendor);
  app::DictionaryTable& pro = objects_.dictionary.pro;
  Load(pro, id);
  // Called after Load and before any field is set, the order RenameCategory and EditVendor follow
  // too.
  objects_.pro_guard.SaveLinkingValues();
  ApplyTexts(pro, texts);
  if (change.expires) pro.SetLong("PRO:EXPIREDATE", *change.expires);
  WipeTexts(texts);
  if (category) pro.SetLong("PRO:TYPSYSID", *category);
  if (vendor) pro.SetLong("PRO:VENSYSID", *vendor);
  // Unlike the adds, an edit opens no transaction of its own; Changed checks the file's name
  // itself when outside one.
  Changed(objects_.pro_guard.Update());
}

void PasswordFile::RemoveEntry(int32_t id, bool ask) {
  Load(objects_.dictionary.pro, id);
  // ask is handed to the guard's Delete unchanged.
  Changed(objects_.pro_guard.Delete(ask));
}

std::vector<CategoryRecord> PasswordFile::Categories() {
  app::DataDictionary& d = objects_.dictionary;
  std::vector<CategoryRecord> rows;
  d.typ.ClearBuffer();
  // The categories table holds records of other kinds too: the key seeks to the first record of
  // the category kind by name, and the walk stops at the first of another kind, giving categories
  // in name order.
  d.typ.SetLong("TYP:TYPETYPE", app::kCategoryKind);
  data::KeyControlBlock& key = d.typ.Key("TYP:K_NAME");
  if (data::SetKeyKey(key, key) != 0) return rows;
  while (data::Next(d.typ.file) == 0) {
    if (d.typ.GetLong("TYP:TYPETYPE") != app::kCategoryKind) break;
    rows.push_back({d.typ.GetLong("TYP:SYSID"), FromFileText(d.typ.GetText("TYP:NAME"))});
  }
  return rows;
}

int32_t PasswordFile::AddCategory(const std::string& name) {
  RequireName(name, true, "a category");
  return InOneTransaction([&] { return AddCategoryWork(name); });
}

int32_t PasswordFile::AddCategoryWork(const std::string& name) {
  app::DataDictionary& d = objects_.dictionary;
  // The name is converted before the record is primed, so a name the field cannot keep throws with
  // the buffer untouched.
  const std::string inside = Stored(app::kCategoryName, name);
  Check(objects_.typ.PrimeNewRecord());
  d.typ.SetLong("TYP:TYPETYPE", app::kCategoryKind);
  d.typ.SetText("TYP:NAME", inside);
  return InsertPrimed(d.typ);
}

void PasswordFile::RenameCategory(const std::string& name, const std::string& new_name) {
  RequireName(new_name, true, "a category");
  // The new name is checked and converted before anything is looked up or loaded.
  const std::string inside = Stored(app::kCategoryName, new_name);
  const int32_t id = CategoryByName(name);
  if (id == 0) throw VaultFailure("no category named \"" + name + "\"");
  Load(objects_.dictionary.typ, id);
  objects_.typ_guard.SaveLinkingValues();
  objects_.dictionary.typ.SetText("TYP:NAME", inside);
  Changed(objects_.typ_guard.Update());
}

void PasswordFile::RemoveCategory(const std::string& name, bool ask) {
  const int32_t id = CategoryByName(name);
  if (id == 0) throw VaultFailure("no category named \"" + name + "\"");
  Load(objects_.dictionary.typ, id);
  Changed(objects_.typ_guard.Delete(ask));
}

std::vector<VendorRecord> PasswordFile::Vendors() {
  app::DataDictionary& d = objects_.dictionary;
  std::vector<int32_t> ids;
  d.ven.ClearBuffer();
  // Ids are gathered first and each vendor loaded afterwards, because Vendor's Load reuses the
  // same buffer and file the key walk is reading.
  if (data::SetKey(d.ven.Key("VEN:K_NAME")) == 0) {
    while (data::Next(d.ven.file) == 0) ids.push_back(d.ven.GetLong("VEN:SYSID"));
  }
  std::vector<VendorRecord> rows;
  rows.reserve(ids.size());
  for (int32_t id : ids) rows.push_back(Vendor(id));
  return rows;
}

std::vector<int32_t> PasswordFile::FindVendors(const std::string& name) {
  app::DataDictionary& d = objects_.dictionary;
  // The walk starts at the name's ASCII beginning and stops at the first name not beginning alike;
  // within that run each name is compared whole, letter case ignored.
  const std::string beginning = app::AsciiBeginning(name);
  std::vector<int32_t> ids;
  d.ven.ClearBuffer();
  d.ven.SetText("VEN:NAME", beginning);
  data::KeyControlBlock& key = d.ven.Key("VEN:K_NAME");
  if (data::SetKeyKey(key, key) != 0) return ids;
  while (data::Next(d.ven.file) == 0) {
    const std::string found = FromFileText(d.ven.GetText("VEN:NAME"));
    if (!app::BeginsAlike(found, beginning)) break;
    if (app::SameIgnoringCase(found, name)) ids.push_back(d.ven.GetLong("VEN:SYSID"));
  }
  // Sorted so a list of several matches reads in id order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

VendorRecord PasswordFile::Vendor(int32_t id) {
  app::DictionaryTable& ven = objects_.dictionary.ven;
  Load(ven, id);
  VendorRecord r;
  // The id is taken from the argument, the one Load found.
  r.id = id;
  r.name = FromFileText(ven.GetText("VEN:NAME"));
  r.address = FromFileText(ven.GetText("VEN:ADDRESS"));
  r.phone = FromFileText(ven.GetText("VEN:PHONE"));
  r.fax = FromFileText(ven.GetText("VEN:FAX"));
  r.email = FromFileText(ven.GetText("VEN:EMAIL"));
  r.url = FromFileText(ven.GetText("VEN:URL"));
  r.notes = FromFileText(MemoText(ven.Memo("VEN:NOTES")));
  return r;
}

int32_t PasswordFile::AddVendor(const VendorChange& change) {
  RequireName(change.name, true, "a vendor");
  return InOneTransaction([&] { return AddVendorWork(change); });
}

int32_t PasswordFile::AddVendorWork(const VendorChange& change) {
  // A vendor has no look-ups, so its texts are converted and the record primed straight away.
  const StoredTexts texts = VendorTexts(change);
  Check(objects_.ven.PrimeNewRecord());
  ApplyTexts(objects_.dictionary.ven, texts);
  return InsertPrimed(objects_.dictionary.ven);
}

void PasswordFile::EditVendor(int32_t id, const VendorChange& change) {
  RequireName(change.name, false, "a vendor");
  const StoredTexts texts = VendorTexts(change);
  Load(objects_.dictionary.ven, id);
  objects_.ven_guard.SaveLinkingValues();
  ApplyTexts(objects_.dictionary.ven, texts);
  Changed(objects_.ven_guard.Update());
}

void PasswordFile::RemoveVendor(int32_t id, bool ask) {
  Load(objects_.dictionary.ven, id);
  Changed(objects_.ven_guard.Delete(ask));
}

int32_t PasswordFile::InOneTransaction(const std::function<int32_t()>& work) {
  // Inside an open transaction the work simply joins it. Otherwise it gets one of its own,
  // committed with create_missing false, so a single add never creates a missing category or
  // vendor: AddEntry naming "Mail" where none exists throws "no category named".
  if (in_transaction_) return work();
  int32_t result = 0;
  InTransaction([&] { result = work(); }, true, false);
  return result;
}

void PasswordFile::InTransaction(const std::function<void()>& work, bool commit) {
  // This public overload lets the work create missing categories and vendors.
  InTransaction(work, commit, true);
}

void PasswordFile::InTransaction(const std::function<void()>& work, bool commit,
                                 bool create_missing) {
  app::DataDictionary& d = objects_.dictionary;
  // All three tables are taken into one transaction; a refusal throws before any flag is set.
  if (data::Logout(1, {&d.pro.file, &d.typ.file, &d.ven.file}) != 0) {
    throw VaultFailure("the password file is busy: " + FromFileText(data::ErrorMessage()));
  }
  create_missing_ = create_missing;
  in_transaction_ = true;
  try {
    work();
  } catch (...) {
    // The flags are reset on every path before the rollback, so later calls outside see no
    // transaction.
    create_missing_ = false;
    in_transaction_ = false;
    data::Rollback();
    throw;
  }
  create_missing_ = false;
  in_transaction_ = false;
  // With commit false all the work is rolled back, so its checks run and nothing is stored.
  if (!commit) {
    data::Rollback();
    return;
  }
  if (data::Commit() != 0) {
    // A failure of the system (a full disk) is told by the file error.
    const std::string message = FromFileText(data::ErrorDescription());
    // The message is read before Rollback so the commit's own error is reported.
    data::Rollback();
    throw VaultFailure(shown_path_ + ": nothing was stored: " + message);
  }
  RequireStillAtItsName();
}

void PasswordFile::Changed(int32_t level) {
  Check(level);
  // Inside a transaction the name is checked once, after the commit.
  if (!in_transaction_) RequireStillAtItsName();
}

void PasswordFile::RequireStillAtItsName() {
  if (!watched_) return;
  platform::FileIdentity now;
  // An identity that cannot be read now counts as a replaced file, as does one differing from the
  // identity taken at Open.
  if (platform_.IdentityOf(watched_path_, &now) == platform::syserr::kOk && now == identity_) {
    return;
  }
  throw VaultFailure(shown_path_ +
                     ": another program replaced or deleted the file while this command ran (a "
                     "sync tool?); the change went into the file that stood there then and is "
                     "not in the one there now");
}

}  // namespace vaultara::app
