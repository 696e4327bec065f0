#include "store/diagnostics/store_file_check.h"

#include <memory>
#include <string>

#include "data/text/text_variable.h"
#include "platform/protected_file.h"
#include "platform/system_error.h"
#include "store/diagnostics/file_info.h"
#include "store/pages/entry_cursor.h"
#include "store/tables/collation_block.h"
#include "store/tables/entry_kinds.h"

namespace vaultara::store {

namespace {

using Verdict = StoreFileCheck::Verdict;

constexpr const char* kDamagedText =
    "the password is right, but the file is damaged or was changed outside Vaultara";

StoreFileCheck Refused(Verdict verdict, std::string message, bool protected_file) {
  StoreFileCheck check;
  check.verdict = verdict;
  check.message = std::move(message);
  check.protected_file = protected_file;
  return check;
}

// Whether the file's first table (its tables are made alike) keeps UTF-8.
Status KeepsUtf8(StoreFile& file, bool* utf8) {
  EntryCursor names(file);
  Status status = names.Seek(std::string(1, static_cast<char>(entry_kind::kTableName)));
  if (!status.ok() || !names.valid()) return status;
  const EntryKey name = EntryKey::Decode(names.entry().key());
  if (name.kind != EntryKey::Kind::kTableName || names.entry().data().size() < 4) return status;
  std::optional<StoreEntry> collation;
  status = file.Find(CollationBlockKey(ReadBigEndian(names.entry().data())), &collation);
  if (status.ok() && collation) *utf8 = CollationBlock::Decode(collation->data()).utf8;
  return status;
}

std::string UnreadableText(platform::SysError error) {
  return "the file cannot be read: " + platform::SystemErrorText(error) + "; nothing was changed";
}

}  // namespace

StoreFileCheck CheckStoreFile(platform::Platform& platform, const std::string& path,
                              std::string_view owner) {
  owner = data::TrimRight(owner);
  std::unique_ptr<platform::File> file;
  uint64_t size = 0;
  if (platform.Open(path, platform::open_mode::kReadDenyNone, platform::Disposition::kOpenExisting,
                    &file) != platform::syserr::kOk ||
      file->Size(&size) != platform::syserr::kOk) {
    return Refused(Verdict::kUnreadable, "the file cannot be read", false);
  }
  if (size == 0) {
    return Refused(Verdict::kEmpty, "the file is empty: it is not a password file", false);
  }

  platform::ProtectionEnvelope envelope;
  platform::ProtectionResult problem;
  const bool protected_file = platform::ReadProtectionEnvelope(*file, &envelope, &problem);
  if (protected_file) {
    if (!problem.ok()) return Refused(Verdict::kDamaged, problem.message, true);
    std::shared_ptr<const platform::ProtectionKeys> keys;
    problem = platform::UnlockProtection(owner, envelope, &keys);
    if (!problem.ok()) {
      const bool wrong = problem.problem == platform::ProtectionProblem::kWrongPassword ||
                         problem.problem == platform::ProtectionProblem::kNoPassword;
      return Refused(wrong ? Verdict::kWrongPassword : Verdict::kDamaged, problem.message, true);
    }
    auto layer = std::make_unique<platform::ProtectedFile>(std::move(file), envelope, keys);
    if (layer->Size(&size) != platform::syserr::kOk) {
      return Refused(Verdict::kUnreadable, "the file cannot be read", true);
    }
    // Cut back to its envelope, the file is no password file, whatever its
    // anchor says.
    if (size != 0 && !layer->Load()) {
      return Refused(Verdict::kChanged, platform::kChangedFileText, true);
    }
    if (size == 0) {
      return Refused(Verdict::kEmpty,
                     "the file holds its protection envelope and nothing else: it was cut short "
                     "and is not a password file",
                     true);
    }
  }

  // The store read as the programs read it: a wrong password garbles the
  // header's signature first.
  InspectedFile inspected;
  const uint64_t refusals = platform::ChangedFileCount();
  Status status = OpenForInspection(platform, path, owner, &inspected);
  bool utf8 = false;
  if (status.ok()) {
    status = inspected->Validate();
    if (status.ok()) status = KeepsUtf8(*inspected, &utf8);
    inspected->EndOperation();
  }
  if (!status.ok()) {
    // A disk that reports errors, or a share that is down, is said to be
    // so: what cannot be read is not taken for a wrong password.
    if (status.kind() == Status::Kind::kSystemError) {
      return Refused(Verdict::kUnreadable, UnreadableText(status.number()), protected_file);
    }
    // Past a key check that proved the password, only damage is left, or a
    // unit that failed its tag.
    if (protected_file && platform::ChangedFileSince(refusals)) {
      return Refused(Verdict::kChanged, platform::kChangedFileText, true);
    }
    if (protected_file) return Refused(Verdict::kDamaged, kDamagedText, true);
    return Refused(Verdict::kWrongPasswordOrNotStore,
                   "wrong master password, or not a password file", false);
  }
  StoreFileCheck check;
  check.protected_file = protected_file;
  if (protected_file) check.protection_version = envelope.version;
  check.utf8 = utf8;
  return check;
}

}  // namespace vaultara::store
