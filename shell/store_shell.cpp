/*
 * A command-line shell over store files. Run picks a handler by command name and operand count.
 * Most handlers convert names from UTF-8 to Windows-1252 with Inside, then get the owner password
 * through OwnerFor, which also unlocks the file. Read-only looks (tables, info, check, schema) go
 * through the store's inspection functions. Creating, dumping, importing and the table commands
 * build a TableLayout and work through the data statements. Errors are written to err_ after
 * "zephyron:", either by Failure from the data layer's error state or by StatusFailure, which
 * first posts a store status into that state. Handlers return kOk, kFailed or kProblems.
 */
#include "shell/store_shell.h"

#include <istream>
#include <memory>
#include <ostream>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/statements.h"
#include "platform/code_page.h"
#include "platform/protected_file.h"
#include "shell/bounded_line.h"
#include "shell/declaration_json.h"
#include "shell/json.h"
#include "shell/record_json.h"
#include "shell/table_layout.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/integrity_check.h"
#include "store/diagnostics/protected_store.h"
#include "store/driver/fault_latch.h"
#include "store/pages/status_numbers.h"
#include "store/tables/table_name.h"

namespace vaultara::app {

namespace {

namespace err = data::err;

// Text held by the store is in Windows-1252; it is converted before any output.
std::string Outside(const std::string& windows1252) {
  return platform::Utf8FromWindows1252(windows1252);
}

// What to do when an enciphered file has no owner password.
constexpr const char* kGiveOwner =
    "give the owner password at the terminal prompt or in ZEPHYRON_OWNER (see zephyron --help)";

// Reads a whole file of at most limit bytes through the platform; an error
// text when it cannot be read or is larger.
std::optional<std::string> ReadWholeFile(platform::Platform& platform, const std::string& path,
                                         size_t limit, std::string* text) {
  // The returned optional holds an error text: nullopt means the file was read into *text.
  std::unique_ptr<platform::File> file;
  uint64_t size = 0;
  if (platform.Open(path, platform::open_mode::kReadDenyNone, platform::Disposition::kOpenExisting,
                    &file) != platform::syserr::kOk ||
      file->Size(&size) != platform::syserr::kOk) {
    return "cannot be read";
  }
  // The size is checked before anything is allocated, so an oversized file is never read.
  if (size > limit) return "larger than " + std::to_string(limit) + " bytes: refused unread";
  text->assign(size, '\0');
  size_t got = 0;
  if (file->ReadAt(0, text->data(), text->size(), &got) != platform::syserr::kOk) {
    return "cannot be read";
  }
  // The read may give fewer bytes than the size reported, so the text is cut to what arrived.
  text->resize(got);
  return std::nullopt;
}

}  // namespace

// Only references are kept, so the platform, driver and streams must outlive the shell.
StoreShell::StoreShell(platform::Platform& platform, data::FileDriver& driver, std::istream& in,
                       std::ostream& out, std::ostream& err)
    : platform_(platform), driver_(driver), in_(in), out_(out), err_(err) {}

const char* StoreShell::Usage() {
  return "usage: zephyron COMMAND ARGUMENTS\n"
         "  tables FILE                     the table names of the file\n"
         "  info FILE                       header, regions, journal, size, file system\n"
         "  schema FILE\\!TABLE              the table's declaration as JSON\n"
         "  create [--protect] FILE\\!TABLE DECL.json\n"
         "                                  create the table from a JSON declaration;\n"
         "                                  --protect makes a new file a protected file\n"
         "                                  (Argon2id key, AES-256-XTS beneath the store)\n"
         "  dump FILE\\!TABLE [--key NAME]   every record as one JSON line\n"
         "  import FILE\\!TABLE              add the JSON lines of standard input\n"
         "  check FILE                      check the file's integrity\n"
         "  build FILE\\!TABLE               rebuild the table's keys\n"
         "  pack FILE\\!TABLE                rebuild the keys and cut the file\n"
         "  copy SRC DST                    copy a table or file\n"
         "  rename SRC DST                  rename a table or file\n"
         "  remove FILE\\!TABLE              remove a table (the file with its last)\n"
         "The owner password of an enciphered file, in order of precedence:\n"
         "  --owner TEXT                    UNSAFE: every user of the machine sees it in\n"
         "                                  the process list (and it stays in shell history)\n"
         "  ZEPHYRON_OWNER                  readable by your own processes and by root\n"
         "  the terminal prompt             safe: asked without echo when neither is given\n"
         "Import refuses a line longer than 16 MiB unread.\n";
}

int StoreShell::UsageError(const std::string& text) {
  // Each usage error is followed by the whole usage text.
  err_ << "zephyron: " << text << "\n" << Usage();
  return kFailed;
}

int StoreShell::Run(const std::string& command, const std::vector<std::string>& operands) {
  // Each command needs an exact operand count. For example, "dump T --key K" has three operands
  // and "create --protect F D" has three.
  auto wants = [&](size_t n) { return operands.size() == n; };
  if (command == "tables" && wants(1)) return Tables(operands[0]);
  if (command == "info" && wants(1)) return Info(operands[0]);
  if (command == "schema" && wants(1)) return Schema(operands[0]);
  if (command == "create" && wants(2)) return Create(operands[0], operands[1], false);
  if (command == "create" && wants(3) && operands[0] == "--protect") {
    return Create(operands[1], operands[2], true);
  }
  if (command == "dump" && wants(1)) return Dump(operands[0], std::nullopt);
  if (command == "dump" && wants(3) && operands[1] == "--key")
    return Dump(operands[0], operands[2]);
  if (command == "import" && wants(1)) return Import(operands[0]);
  if (command == "check" && wants(1)) return Check(operands[0]);
  if ((command == "build" || command == "pack" || command == "remove") && wants(1)) {
    return TableCommand(command, operands[0]);
  }
  if ((command == "copy" || command == "rename") && wants(2)) {
    return CopyOrRename(command == "rename", operands[0], operands[1]);
  }
  // A known command with the wrong operand count gets "wrong arguments" rather than "unknown
  // command".
  for (const char* known : {"tables", "info", "schema", "create", "dump", "import", "check",
                            "build", "pack", "copy", "rename", "remove"}) {
    if (command == known) return UsageError("wrong arguments for " + command);
  }
  return UsageError("unknown command \"" + command + "\"");
}

// ---- Passwords and errors ------------------------------------------------

std::optional<std::string> StoreShell::Inside(const std::string& utf8) {
  std::optional<std::string> text = platform::Windows1252FromUtf8(utf8);
  // The message repeats the operand, which is never a password; OwnerInside is used for those.
  if (!text) err_ << "zephyron: \"" << utf8 << "\" holds a character Windows-1252 lacks\n";
  return text;
}

std::optional<std::string> StoreShell::GivenOwner(const std::string& path) {
  std::optional<std::string> owner = owner_;
  // An owner set on the shell takes precedence. Otherwise the prompt is asked, with the path in
  // UTF-8, on each call.
  if (!owner && prompt_) owner = prompt_(Outside(path));
  // An empty password is treated as none given.
  if (owner && owner->empty()) owner.reset();
  return owner;
}

std::optional<std::string> StoreShell::OwnerInside(const std::string& utf8) {
  std::optional<std::string> text = platform::Windows1252FromUtf8(utf8);
  if (!text) {
    // Unlike Inside, the password is never echoed.
    err_ << "zephyron: the owner password holds a character Windows-1252 lacks (or is not "
            "UTF-8); a password is never shown\n";
  }
  return text;
}

std::optional<std::string> StoreShell::OwnerFor(const std::string& path) {
  // A file that is not enciphered is opened without a password, even when
  // one is given for other files.
  if (!store::LooksEnciphered(platform_, path)) return std::string();
  // A nullopt from here means the failure has already been reported.
  const std::optional<std::string> owner = GivenOwner(path);
  if (!owner) {
    err_ << "zephyron: " << Outside(path) << " is enciphered: " << kGiveOwner << "\n";
    return std::nullopt;
  }
  std::optional<std::string> inside = OwnerInside(*owner);
  // A password that fails to unlock is rejected here, with the protection result's message, before
  // any store open.
  if (inside && !Unlocked(path, *inside)) inside.reset();
  return inside;
}

bool StoreShell::Unlocked(const std::string& path, const std::string& owner) {
  const platform::ProtectionResult result = store::UnlockProtectedFile(platform_, path, owner);
  if (!result.ok()) err_ << "zephyron: " << Outside(path) << ": " << result.message << "\n";
  return result.ok();
}

int StoreShell::Failure(const std::string& what, const std::string& path,
                        const std::string& password) {
  // The code comes from the data layer's error state, so callers clear errors before the statement
  // that failed.
  const int32_t code = data::ErrorCode();
  err_ << "zephyron: " << what << ": ";
  // An invalid data file opened with a password on an enciphered file is reported as a wrong
  // password.
  if (code == err::kInvalidDataFile && !password.empty() &&
      store::LooksEnciphered(platform_, path)) {
    err_ << "wrong owner password (error " << code << ": " << data::ErrorMessage() << ")\n";
    return kFailed;
  }
  err_ << "error " << code << ": " << Outside(data::ErrorMessage());
  // A file-system error adds the platform's file error code and text.
  if (code == err::kFileSystemError) {
    err_ << " (file error " << Outside(data::FileErrorCode()) << ": " << Outside(data::FileError())
         << ")";
  }
  err_ << "\n";
  return kFailed;
}

int StoreShell::StatusFailure(const store::Status& status, const std::string& what,
                              const std::string& path, const std::string& password) {
  // The status replaces whatever error state is left before Failure reads it.
  data::ClearErrors();
  // A change found by the protection layer, or a fault saying the file changed, is reported with
  // the fixed changed-file text instead of an error code.
  if ((status.kind() == store::Status::Kind::kNotStoreFile &&
       status.number() == static_cast<int>(platform::ProtectionProblem::kChanged)) ||
      (status.kind() == store::Status::Kind::kFault &&
       status.number() == store::status::kFileChanged)) {
    err_ << "zephyron: " << what << ": " << platform::kChangedFileText << "\n";
    return kFailed;
  }
  if (status.kind() == store::Status::Kind::kFault) {
    // Faults and other statuses are mapped to data-layer error codes in different ways before
    // being posted.
    data::PostError(store::ReportFault(status.number()));
  } else {
    data::PostError(store::ErrorCodeOf(status));
  }
  return Failure(what, path, password);
}

// ---- Looking into a file -------------------------------------------------

bool StoreShell::FileAndOwner(const std::string& file, std::string* path, std::string* owner) {
  const std::optional<std::string> name = Inside(file);
  if (!name) return false;
  *path = store::TableName::Split(*name, platform_).path;
  std::optional<std::string> found = OwnerFor(*path);
  if (!found) return false;
  *owner = std::move(*found);
  return true;
}

bool StoreShell::PlainFile(const std::string& file, const std::string& given_path) {
  // A name given without an extension gets the default one, unless what it
  // names as given is there (a folder, /dev/null).
  std::string path = given_path;
  // An init-statement: the name as given is used only when the default-extended path does not
  // exist but the given one does.
  if (const std::optional<std::string> name = Inside(file);
      !platform_.Exists(path) && name && platform_.Exists(*name)) {
    path = *name;
  }
  // What is no file of bytes, or none with anything in it, is said to be
  // so: neither "ok" nor "File Not Found".
  const char* kind = nullptr;
  switch (platform_.KindOf(path)) {
    case platform::FileKind::kFolder:
      kind = "a folder";
      break;
    case platform::FileKind::kDevice:
      kind = "a device";
      break;
    case platform::FileKind::kPipe:
      kind = "a pipe";
      break;
    case platform::FileKind::kSocket:
      kind = "a socket";
      break;
    case platform::FileKind::kNone:
      // A missing file passes, so the later open reports it with its usual error.
      return true;  // the open says what is missing
    case platform::FileKind::kPlain:
      break;
  }
  if (kind != nullptr) {
    err_ << "zephyron: " << file << ": is " << kind << ", not a store file\n";
    return false;
  }
  std::unique_ptr<platform::File> probe;
  uint64_t size = 0;
  const platform::SysError error = platform_.Open(path, platform::open_mode::kReadDenyNone,
                                                  platform::Disposition::kOpenExisting, &probe);
  // Only a denied open is reported here. Any other open or size failure passes, and the real open
  // reports it.
  if (error == platform::syserr::kAccessDenied) {
    err_ << "zephyron: " << file << ": cannot be read: permission denied\n";
    return false;
  }
  if (error != platform::syserr::kOk || probe->Size(&size) != platform::syserr::kOk) return true;
  if (size == 0) {
    err_ << "zephyron: " << file << ": is empty, not a store file\n";
    return false;
  }
  // A protected file cut back to its envelope holds an empty store, which
  // no program made: it is told apart from a store that has no tables yet.
  platform::ProtectionResult envelope;
  // The envelope check runs only when the file is no larger than the envelope's data offset.
  if (size <= platform::ProtectedFile::kDataOffset &&
      platform::ReadProtectionEnvelope(*probe, nullptr, &envelope)) {
    err_ << "zephyron: " << file << ": is a protected file's envelope with no store in it\n";
    return false;
  }
  return true;
}

int StoreShell::Inspect(const std::string& file,
                        const std::function<store::Status(store::StoreFile&)>& look) {
  std::string path;
  std::string owner;
  if (!FileAndOwner(file, &path, &owner) || !PlainFile(file, path)) return kFailed;
  store::InspectedFile store_file;
  store::Status status = store::OpenForInspection(platform_, path, owner, &store_file);
  // look runs only when the open succeeded. Either failure reaches StatusFailure with the name as
  // given.
  if (status.ok()) status = look(*store_file);
  return status.ok() ? kOk : StatusFailure(status, file, path, owner);
}

int StoreShell::Tables(const std::string& file) {
  std::vector<store::StoredTable> tables;
  const int failed =
      Inspect(file, [&](store::StoreFile& f) { return store::ListTables(f, &tables); });
  if (failed != kOk) return failed;
  for (const store::StoredTable& table : tables) out_ << Outside(table.name) << "\n";
  return kOk;
}

int StoreShell::Info(const std::string& file) {
  std::string path;
  std::string owner;
  if (!FileAndOwner(file, &path, &owner) || !PlainFile(file, path)) return kFailed;
  store::FileInfo info;
  // ReadFileInfo opens the file itself, so Inspect is not used here.
  const store::Status status = store::ReadFileInfo(platform_, path, owner, &info);
  if (!status.ok()) return StatusFailure(status, file, path, owner);
  out_ << Outside(store::FormatFileInfo(info));
  out_ << "file system: " << Outside(platform::FileSystemText(platform_.FileSystemOf(path)))
       << "\n";
  return kOk;
}

int StoreShell::Schema(const std::string& table) {
  TableTarget target;
  store::TableDeclaration declaration;
  if (const int failed = StoredDeclaration(table, &target, &declaration); failed != kOk) {
    return failed;
  }
  // The owner is non-empty only for an enciphered file, since OwnerFor returns an empty password
  // otherwise and an empty given one counts as none.
  out_ << SchemaText(declaration, !target.owner.empty());
  return kOk;
}

int StoreShell::Check(const std::string& file) {
  std::string path;
  std::string owner;
  if (!FileAndOwner(file, &path, &owner) || !PlainFile(file, path)) return kFailed;
  std::vector<std::string> problems;
  // A protected file's units first: one that fails would stop the store's
  // check at the first read of it.
  if (store::CheckProtectedUnits(platform_, path, owner, &problems)) {
    out_ << platform::kChangedFileText << ":\n";
    for (const std::string& problem : problems) out_ << problem << "\n";
    return kProblems;
  }
  const int failed =
      Inspect(file, [&](store::StoreFile& f) { return store::CheckIntegrity(f, &problems); });
  if (failed != kOk) return failed;
  if (problems.empty()) {
    out_ << "ok\n";
    return kOk;
  }
  // Store problems are converted to UTF-8; the protected-unit problems above are written as they
  // come.
  for (const std::string& problem : problems) out_ << Outside(problem) << "\n";
  return kProblems;
}

// ---- Tables through the statements ---------------------------------------

int StoreShell::StoredDeclaration(const std::string& table, TableTarget* target,
                                  store::TableDeclaration* declaration) {
  const std::optional<std::string> name = Inside(table);
  if (!name) return kFailed;
  // The name, its split and the owner are left in target for the caller's later steps.
  target->name = *name;
  target->split = store::TableName::Split(*name, platform_);
  const std::optional<std::string> owner = OwnerFor(target->split.path);
  if (!owner) return kFailed;
  target->owner = *owner;
  store::InspectedFile store_file;
  store::Status status =
      store::OpenForInspection(platform_, target->split.path, target->owner, &store_file);
  bool found = false;
  std::string problem;
  if (status.ok()) {
    status = store::ReadStoredDeclaration(*store_file, target->split.table, declaration, &found,
                                          &problem);
  }
  if (!status.ok()) return StatusFailure(status, table, target->split.path, target->owner);
  if (!found || !problem.empty()) {
    // A declaration of impossible records is refused as opening it is.
    data::ClearErrors();
    // A missing table posts File Not Found, while a found declaration with a problem posts invalid
    // record declaration. Failure then reports whichever code was posted.
    data::PostError(found ? err::kInvalidRecordDeclaration : err::kFileNotFound);
    return Failure(table, target->split.path, target->owner);
  }
  return kOk;
}

int StoreShell::Layout(const std::string& table, TableTarget* target) {
  store::TableDeclaration declaration;
  if (const int failed = StoredDeclaration(table, target, &declaration); failed != kOk) {
    return failed;
  }
  std::string error;
  // The layout, held by target, is what the data statements later run on.
  target->layout = TableLayout::Make(declaration, driver_, target->name, target->owner, &error);
  if (!target->layout) {
    err_ << "zephyron: " << table << ": " << error << "\n";
    return kFailed;
  }
  return kOk;
}

int StoreShell::Create(const std::string& table, const std::string& declaration_path,
                       bool protect) {
  const std::optional<std::string> name = Inside(table);
  const std::optional<std::string> json_path = Inside(declaration_path);
  if (!name || !json_path) return kFailed;
  std::string text;
  // A declaration file is limited to kMaxLineBytes, the same bound as an import line.
  if (const auto failed = ReadWholeFile(platform_, *json_path, kMaxLineBytes, &text)) {
    err_ << "zephyron: " << declaration_path << ": " << *failed << "\n";
    return kFailed;
  }
  std::string error;
  const std::optional<Json> json = ParseJson(text, &error);
  store::TableDeclaration declaration;
  bool owner_wanted = false;
  if (!json || !DeclarationFromJson(*json, &declaration, &owner_wanted, &error)) {
    err_ << "zephyron: " << declaration_path << ": " << error << "\n";
    return kFailed;
  }
  const store::TableName split = store::TableName::Split(*name, platform_);
  uint64_t size = 0;
  std::unique_ptr<platform::File> existing;
  // A missing, unreadable or zero-length file all count as empty, and the table then starts a new
  // file.
  const bool empty_file =
      platform_.Open(split.path, platform::open_mode::kReadDenyNone,
                     platform::Disposition::kOpenExisting, &existing) != platform::syserr::kOk ||
      existing->Size(&size) != platform::syserr::kOk || size == 0;
  // The probe is closed before the file may be deleted or recreated below.
  existing.reset();
  if (protect && !owner_wanted) {
    err_ << "zephyron: " << declaration_path
         << ": a protected file needs its owner password: the declaration must say \"owner\": "
            "true\n";
    return kFailed;
  }
  if (protect && !empty_file && !store::IsProtected(platform_, split.path)) {
    err_ << "zephyron: " << table
         << ": the file exists and is not protected; convert it with vaultara-cli protect\n";
    return kFailed;
  }
  std::string owner;
  if (!empty_file) {
    const bool enciphered = store::LooksEnciphered(platform_, split.path);
    // An existing file's encipherment must match what the declaration asks for.
    if (enciphered != owner_wanted) {
      err_ << "zephyron: " << table << ": the file is " << (enciphered ? "" : "not ")
           << "enciphered, the declaration says \"owner\": " << (owner_wanted ? "true" : "false")
           << "\n";
      return kFailed;
    }
    const std::optional<std::string> known = OwnerFor(split.path);
    if (!known) return kFailed;
    owner = *known;
  } else if (owner_wanted) {
    // A new file has nothing to unlock, so the password is taken as given, without verification.
    const std::optional<std::string> given = GivenOwner(split.path);
    if (!given) {
      err_ << "zephyron: " << table << ": the table is to be enciphered: " << kGiveOwner << "\n";
      return kFailed;
    }
    const std::optional<std::string> inside = OwnerInside(*given);
    if (!inside) return kFailed;
    owner = *inside;
    if (protect) {
      std::string problem;
      // The path must be free for CreateProtectedStore. The result is ignored because no file may
      // be there at all.
      platform_.Delete(split.path);  // an empty file, if any
      if (!store::CreateProtectedStore(platform_, split.path, owner, &problem,
                                       protection_parameters_)) {
        err_ << "zephyron: " << Outside(problem) << "\n";
        return kFailed;
      }
    }
  }
  std::unique_ptr<TableLayout> layout =
      TableLayout::Make(declaration, driver_, *name, owner, &error);
  if (!layout) {
    err_ << "zephyron: " << declaration_path << ": " << error << "\n";
    return kFailed;
  }
  data::ClearErrors();
  // With an empty file and no owner wanted, the owner stays empty and the table is created
  // unenciphered.
  if (data::Create(layout->file()) != 0) return Failure(table, split.path, owner);
  return kOk;
}

int StoreShell::Dump(const std::string& table, const std::optional<std::string>& key_name) {
  TableTarget target;
  if (const int failed = Layout(table, &target); failed != kOk) return failed;
  const std::string& path = target.split.path;
  const std::string& owner = target.owner;
  TableLayout* layout = target.layout.get();
  data::FileControlBlock& file = layout->file();
  data::KeyControlBlock* key = nullptr;
  if (key_name) {
    const std::optional<std::string> inside = Inside(*key_name);
    if (!inside) return kFailed;
    key = layout->FindKey(*inside);
    if (key == nullptr) {
      err_ << "zephyron: " << table << ": no key \"" << *key_name << "\"\n";
      return kFailed;
    }
  }
  data::ClearErrors();
  if (data::Open(file, platform::access_mode::kReadDenyNone) != 0)
    return Failure(table, path, owner);
  // Positions before the first record, in key order or in file order, and each Next loads one
  // record.
  int32_t outcome = key != nullptr ? data::SetKey(*key) : data::SetFile(file);
  while (outcome == 0) {
    outcome = data::Next(file);
    if (outcome == 0) out_ << WriteJson(RecordToJson(*layout)) << "\n";
  }
  // Record Not Available ends the loop normally; any other code is reported.
  const int result = outcome == err::kRecordNotAvailable ? kOk : Failure(table, path, owner);
  // The file is closed whatever the outcome, and the close result is not checked.
  data::Close(file);
  return result;
}

int StoreShell::Import(const std::string& table) {
  TableTarget target;
  if (const int failed = Layout(table, &target); failed != kOk) return failed;
  const std::string& path = target.split.path;
  const std::string& owner = target.owner;
  TableLayout* layout = target.layout.get();
  std::string error;
  data::FileControlBlock& file = layout->file();
  data::ClearErrors();
  if (data::Open(file, platform::access_mode::kReadWriteDenyNone) != 0)
    return Failure(table, path, owner);
  int result = kOk;
  std::string line;
  // Lines are numbered from 1, counting blank and refused lines too, so the numbers match the
  // input.
  for (size_t number = 1;; ++number) {
    const LineRead read = ReadBoundedLine(in_, kMaxLineBytes, &line);
    if (read == LineRead::kEnd) break;
    const std::string where = "line " + std::to_string(number);
    if (read == LineRead::kTooLong) {
      err_ << "zephyron: " << where << ": longer than " << kMaxLineBytes
           << " bytes (16 MiB): refused unread\n";
      result = kProblems;
      // A bad line marks the import as having problems but does not stop it; later lines are still
      // added.
      continue;
    }
    // Lines holding only spaces and tabs are skipped without counting as problems.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::optional<Json> json = ParseJson(line, &error);
    if (!json) {
      err_ << "zephyron: " << where << ": bad JSON: " << error << "\n";
      result = kProblems;
      continue;
    }
    // A refused record leaves the buffer cleared, so nothing of it reaches the next line.
    if (!RecordFromJson(*json, *layout, &error)) {
      err_ << "zephyron: " << where << ": " << error << "\n";
      result = kProblems;
      continue;
    }
    // Errors are cleared before Add so that Failure reports Add's own error.
    data::ClearErrors();
    if (data::Add(file) != 0) {
      Failure(where, path, owner);
      result = kProblems;
    }
  }
  data::ClearErrors();
  // A failed close overrides the per-line result.
  if (data::Close(file) != 0) return Failure(table, path, owner);
  return result;
}

int StoreShell::TableCommand(const std::string& command, const std::string& table) {
  if (command == "remove") {
    const std::optional<std::string> name = Inside(table);
    if (!name) return kFailed;
    const store::TableName split = store::TableName::Split(*name, platform_);
    const std::optional<std::string> owner = OwnerFor(split.path);
    if (!owner) return kFailed;
    // Remove needs no declaration, so a bare layout on the name and owner is enough.
    std::unique_ptr<TableLayout> layout = TableLayout::Bare(driver_, *name, *owner);
    data::ClearErrors();
    return data::Remove(layout->file()) == 0 ? kOk : Failure(table, split.path, *owner);
  }
  TableTarget target;
  if (const int failed = Layout(table, &target); failed != kOk) return failed;
  data::FileControlBlock& file = target.layout->file();
  data::ClearErrors();
  // Build and pack open the file exclusively.
  if (data::Open(file, platform::access_mode::kReadWriteDenyAll) != 0) {
    return Failure(table, target.split.path, target.owner);
  }
  const int32_t outcome = command == "build" ? data::BuildFile(file) : data::Pack(file);
  int result = outcome == 0 ? kOk : Failure(table, target.split.path, target.owner);
  data::ClearErrors();
  // A close failure is reported only when the operation itself succeeded, so the first error is
  // the one shown.
  if (data::Close(file) != 0 && result == kOk) {
    result = Failure(table, target.split.path, target.owner);
  }
  return result;
}

int StoreShell::CopyOrRename(bool rename, const std::string& source, const std::string& target) {
  const std::optional<std::string> name = Inside(source);
  const std::optional<std::string> to = Inside(target);
  if (!name || !to) return kFailed;
  const store::TableName split = store::TableName::Split(*name, platform_);
  const std::optional<std::string> owner = OwnerFor(split.path);
  if (!owner) return kFailed;
  // Only the source's password is looked up; the destination name is passed on as Windows-1252
  // text.
  std::unique_ptr<TableLayout> layout = TableLayout::Bare(driver_, *name, *owner);
  data::ClearErrors();
  const int32_t outcome =
      rename ? data::Rename(layout->file(), *to) : data::Copy(layout->file(), *to);
  return outcome == 0 ? kOk : Failure(source, split.path, *owner);
}

}  // namespace vaultara::app
