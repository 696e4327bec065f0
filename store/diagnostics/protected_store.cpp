/*
 * Turns an enciphered store file into a protected one and looks into protected files.
 * ProtectStoreFile opens the source denying writes, runs the integrity check on it, creates an
 * empty protected file at path + ".protecting", copies the source's bytes into it through the
 * protection layer and reads them back. It then checks the copy, requires the same problem lines
 * the source gave, optionally keeps a backup and replaces the original in one step.
 * CreateProtectedStore, UnlockProtectedFile and CheckProtectedUnits can also be called on their
 * own; ProtectStoreFile uses CreateProtectedStore for the copy.
 */
#include "store/diagnostics/protected_store.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "data/text/text_variable.h"
#include "platform/protected_file.h"
#include "platform/system_error.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/integrity_check.h"

namespace vaultara::store {

namespace {

// Gives the sentence used in problem messages for a Status; a kind value outside the listed ones
// gives "failed".
std::string StatusText(const Status& status) {
  switch (status.kind()) {
    case Status::Kind::kOk:
      return "ok";
    case Status::Kind::kNotStoreFile:
      return "wrong owner password, or not a store file";
    case Status::Kind::kSystemError:
      return platform::SystemErrorText(status.number());
    case Status::Kind::kFault:
      return "damaged (internal status " + std::to_string(status.number()) + ")";
  }
  return "failed";
}

// Opens path for inspection and runs the integrity check into *problems; a
// sentence for what stops it.
std::optional<std::string> CheckStore(platform::Platform& platform, const std::string& path,
                                      std::string_view owner, std::vector<std::string>* problems) {
  // The file stays open, under its locks, until the function returns, so the whole check runs as
  // one read operation.
  InspectedFile file;
  Status status = OpenForInspection(platform, path, owner, &file);
  if (status.ok()) status = CheckIntegrity(*file, problems);
  // Nullopt only means the check ran; *problems may still hold lines.
  if (!status.ok()) return StatusText(status);
  return std::nullopt;
}

// Copies the source's bytes into the protected file and reads them back.
std::optional<std::string> CopyInto(platform::File& source, platform::File& target) {
  uint64_t size = 0;
  if (const platform::SysError error = source.Size(&size); error != platform::syserr::kOk) {
    return "the file cannot be read: " + platform::SystemErrorText(error);
  }
  // Example: a 150000-byte source is read in chunks at 0, 65536 and 131072, the last one 150000 -
  // 131072 = 18928 bytes long.
  constexpr size_t kChunk = size_t{64} * 1024;
  std::vector<uint8_t> chunk(kChunk);
  std::vector<uint8_t> back(kChunk);
  // Pass 0 writes every chunk and then flushes; pass 1 reads both files again and compares them
  // chunk by chunk, so the copy is only compared once all of it has been written.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint64_t at = 0; at < size; at += kChunk) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, size - at));
      size_t got = 0;
      // A short read counts as a failure, as does an error.
      if (source.ReadAt(at, chunk.data(), n, &got) != platform::syserr::kOk || got != n) {
        return "the file cannot be read";
      }
      if (pass == 0) {
        size_t written = 0;
        const platform::SysError error = target.WriteAt(at, chunk.data(), n, &written);
        if (error != platform::syserr::kOk || written != n) {
          return "the protected copy cannot be written: " + platform::SystemErrorText(error);
        }
      } else if (target.ReadAt(at, back.data(), n, &got) != platform::syserr::kOk || got != n ||
                 !std::equal(chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n),
                             back.begin())) {
        return "the protected copy does not read back as written";
      }
    }
    if (pass == 0) {
      if (const platform::SysError error = target.Flush(); error != platform::syserr::kOk) {
        return "the protected copy cannot be flushed: " + platform::SystemErrorText(error);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

bool CreateProtectedStore(platform::Platform& platform, const std::string& path,
                          std::string_view owner, std::string* problem,
                          std::optional<platform::Argon2Parameters> parameters) {
  // The password is trimmed on the right, so it is compared in that form, and a password that
  // trims to nothing is refused.
  owner = data::TrimRight(owner);
  if (owner.empty()) {
    *problem = "a protected file needs a password";
    return false;
  }
  const platform::SysError error = platform::CreateProtectedFile(platform, path, owner, parameters);
  if (error != platform::syserr::kOk) {
    *problem = path + ": " + platform::SystemErrorText(error);
    return false;
  }
  return true;
}

platform::ProtectionResult UnlockProtectedFile(platform::Platform& platform,
                                               const std::string& path, std::string_view owner) {
  platform::ProtectionEnvelope envelope;
  platform::ProtectionResult result;
  // A file with no envelope, or with a faulty one, returns the result IsProtected left.
  if (!IsProtected(platform, path, &envelope, &result) || !result.ok()) return result;
  std::shared_ptr<const platform::ProtectionKeys> keys;
  // The derived keys are discarded; only whether the password unlocks the envelope is returned.
  return platform::UnlockProtection(data::TrimRight(owner), envelope, &keys);
}

bool CheckProtectedUnits(platform::Platform& platform, const std::string& path,
                         std::string_view owner, std::vector<std::string>* problems) {
  std::unique_ptr<platform::File> file;
  // Opened for reading with no sharing denied, so the check can run while others use the file.
  if (platform.Open(path, platform::open_mode::kReadDenyNone, platform::Disposition::kOpenExisting,
                    &file) != platform::syserr::kOk) {
    return false;
  }
  platform::ProtectionEnvelope envelope;
  platform::ProtectionResult result;
  if (!platform::ReadProtectionEnvelope(*file, &envelope, &result) || !result.ok() ||
      !envelope.authenticated()) {
    // False is also returned when no check could be made: the file cannot be opened, has no
    // authenticated envelope, or the password fails.
    return false;
  }
  std::shared_ptr<const platform::ProtectionKeys> keys;
  if (!platform::UnlockProtection(data::TrimRight(owner), envelope, &keys).ok()) return false;
  platform::ProtectedFile layer(std::move(file), envelope, keys);
  bool anchor_stands = false;
  const size_t before = problems->size();
  constexpr uint64_t kUnit = platform::ProtectedFile::kUnit;
  // Unit u stands for bytes u * kUnit to u * kUnit + kUnit - 1 of the store inside the layer.
  for (const uint64_t unit : layer.FailedUnits(&anchor_stands)) {
    problems->push_back("unit " + std::to_string(unit) + " (bytes " + std::to_string(unit * kUnit) +
                        " to " + std::to_string(unit * kUnit + kUnit - 1) +
                        " of the store): its tag or epoch fails");
  }
  if (!anchor_stands) {
    problems->push_back(
        "the anchor stands for none of the units as they are: a unit was put back from an older "
        "copy, zeroed or cut off, or the file is damaged");
  }
  // True only when this call added a line; lines already in *problems do not count.
  return problems->size() > before;
}

bool ProtectStoreFile(platform::Platform& platform, const std::string& path, std::string_view owner,
                      const ProtectOptions& options, std::string* problem) {
  owner = data::TrimRight(owner);
  auto fail = [&](const std::string& why) {
    *problem = path + ": " + why;
    return false;
  };
  if (owner.empty()) return fail("a protected file needs a password");
  // A protected file of an older version is lifted to the current one: its
  // store, read through its layer, is copied as a legacy file's is.
  platform::ProtectionEnvelope envelope;
  platform::ProtectionResult envelope_problem;
  const bool lifting = IsProtected(platform, path, &envelope, &envelope_problem);
  if (lifting && !envelope_problem.ok()) return fail(envelope_problem.message);
  // Only an envelope older than the current version is lifted; one at or above it is refused.
  if (lifting && envelope.version >= platform::ProtectionEnvelope::kVersion) {
    return fail("the file is protected already");
  }
  // An unprotected file must at least look enciphered, so it has an owner password to protect it
  // with.
  if (!lifting && !LooksEnciphered(platform, path)) {
    return fail("the file has no owner password; only an enciphered store file is protected");
  }
  // Nobody may write the file from here until it has been replaced.
  std::unique_ptr<platform::File> source;
  // Opened before the check and held until the replacement, so the bytes checked are the bytes
  // copied.
  const platform::OpenMode deny_write{platform::Access::kRead, platform::Share::kDenyWrite};
  if (const platform::SysError error =
          platform.Open(path, deny_write, platform::Disposition::kOpenExisting, &source);
      error != platform::syserr::kOk) {
    return fail(platform::SystemErrorText(error));
  }
  if (lifting) {
    // Source is opened through the layer, so CopyInto reads the store inside, not the envelope
    // bytes.
    if (const platform::ProtectionResult opened = platform::OpenProtection(owner, &source);
        !opened.ok()) {
      return fail(opened.message);
    }
  }
  std::vector<std::string> problems;
  // The source's problem lines are kept for comparison with the copy's.
  if (const auto bad = CheckStore(platform, path, owner, &problems)) return fail(*bad);

  const std::string copy_path = path + ".protecting";
  if (platform.Exists(copy_path)) platform.Delete(copy_path);  // left by a failed conversion
  // A lifted file keeps the cost of a guess its owner had.
  const std::optional<platform::Argon2Parameters> parameters =
      options.parameters ? options.parameters
                         : (lifting ? std::optional(envelope.argon2) : std::nullopt);
  // *problem is already set, naming copy_path.
  if (!CreateProtectedStore(platform, copy_path, owner, problem, parameters)) {
    return false;
  }
  auto fail_and_remove = [&](const std::string& why) {
    platform.Delete(copy_path);
    return fail(why);
  };
  {
    // Target is closed at the end of this block, before CheckStore reopens the copy; it was opened
    // denying all sharing.
    std::unique_ptr<platform::File> target;
    platform::SysError error = platform.Open(copy_path, platform::open_mode::kReadWriteDenyAll,
                                             platform::Disposition::kOpenExisting, &target);
    // A fresh copy that the password does not open through the layer is reported as invalid data.
    if (error == platform::syserr::kOk && !platform::OpenProtection(owner, &target).ok()) {
      error = platform::syserr::kInvalidData;
    }
    if (error != platform::syserr::kOk) return fail_and_remove(platform::SystemErrorText(error));
    if (const auto bad = CopyInto(*source, *target)) return fail_and_remove(*bad);
  }
  std::vector<std::string> copy_problems;
  if (const auto bad = CheckStore(platform, copy_path, owner, &copy_problems)) {
    return fail_and_remove("the protected copy cannot be opened: " + *bad);
  }
  // The lines must match one for one and in order, so a source with problems gives a copy with the
  // same ones.
  if (copy_problems != problems) {
    return fail_and_remove("the protected copy does not check as the file does");
  }
  // The file stays open, others denied writing, until the copy stands in
  // its place: a change written to it meanwhile would be lost with it. The
  // copy replaces it in one step, so that path always names a whole file.
  if (options.backup_path) {
    // The backup is taken from path before the replacement, so it holds the original bytes.
    if (const platform::SysError error = platform.Copy(path, *options.backup_path, true);
        error != platform::syserr::kOk) {
      return fail_and_remove("cannot be kept as " + *options.backup_path + ": " +
                             platform::SystemErrorText(error));
    }
  }
  if (const platform::SysError error = platform.Replace(copy_path, path);
      error != platform::syserr::kOk) {
    // On failure the copy is removed and the original is left in place.
    return fail_and_remove("the protected copy cannot take its place: " +
                           platform::SystemErrorText(error));
  }
  // The source is closed, letting others write again, only once the copy stands at path.
  source.reset();
  return true;
}

}  // namespace vaultara::store
