#include "platform/protected_file.h"

#include <algorithm>
#include <cstring>

#include "platform/mapped_view.h"

namespace vaultara::platform {

ProtectedFile::ProtectedFile(std::unique_ptr<File> base, const ProtectionEnvelope& envelope,
                             std::shared_ptr<const ProtectionKeys> keys)
    : base_(std::move(base)),
      envelope_(envelope),
      keys_(std::move(keys)),
      cipher_(keys_->data_key()) {}

SysError ProtectedFile::ReadUnits(uint64_t first, uint8_t* out, size_t n, size_t* got) {
  *got = 0;
  size_t read = 0;
  const SysError error = base_->ReadAt(kDataOffset + first, out, n, &read);
  const size_t whole = read / kUnit * kUnit;
  DecipherUnits(first / kUnit, out, whole);
  *got = whole;
  return error;
}

SysError ProtectedFile::WriteUnits(uint64_t first, const uint8_t* in, size_t n, size_t* written) {
  *written = 0;
  scratch_.resize(n);
  cipher_.Encipher(first / kUnit, kUnit, in, scratch_.data(), n);
  size_t done = 0;
  const SysError error = base_->WriteAt(kDataOffset + first, scratch_.data(), n, &done);
  *written = done;
  return error;
}

namespace {

bool IsZeroUnit(const uint8_t* unit) {
  static constexpr uint8_t kZeros[ProtectedFile::kUnit] = {};
  return std::memcmp(unit, kZeros, sizeof kZeros) == 0;
}

}  // namespace

void ProtectedFile::DecipherUnits(uint64_t first_unit, uint8_t* data, size_t n) {
  if (n == kUnit) {
    // One unit read again as it was (the store's first block, read at every
    // statement to see whether another process committed): the same cipher
    // text in the same place holds the same data.
    if (IsZeroUnit(data)) return;
    if (last_unit_.number == first_unit && std::memcmp(data, last_unit_.cipher, kUnit) == 0) {
      std::memcpy(data, last_unit_.plain, kUnit);
      return;
    }
    std::memcpy(last_unit_.cipher, data, kUnit);
    cipher_.Decipher(first_unit, kUnit, data, data, kUnit);
    std::memcpy(last_unit_.plain, data, kUnit);
    last_unit_.number = first_unit;
    return;
  }
  // Runs of written units are deciphered together; a never-written unit is
  // all zeros already, which is what it holds.
  size_t run = 0;
  for (size_t at = 0; at <= n; at += kUnit) {
    if (at < n && !IsZeroUnit(data + at)) continue;
    if (at > run)
      cipher_.Decipher(first_unit + run / kUnit, kUnit, data + run, data + run, at - run);
    run = at + kUnit;
  }
}

SysError ProtectedFile::ReadHead(void* buffer, size_t n, size_t* got) {
  const uint8_t* head =
      n != 0 && n % kUnit == 0 ? base_->MapHead(static_cast<size_t>(kDataOffset) + n) : nullptr;
  auto* out = static_cast<uint8_t*>(buffer);
  // A file cut underneath the view is read the ordinary way, which sees its
  // new end.
  if (head == nullptr || !CopyFromMappedView(out, head + kDataOffset, n)) {
    return ReadAt(0, buffer, n, got);
  }
  DecipherUnits(0, out, n);
  *got = n;
  return syserr::kOk;
}

SysError ProtectedFile::ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) {
  *got = 0;
  if (n == 0) return syserr::kOk;
  auto* out = static_cast<uint8_t*>(buffer);
  if (offset % kUnit == 0 && n % kUnit == 0) return ReadUnits(offset, out, n, got);
  const uint64_t first = offset / kUnit * kUnit;
  const uint64_t end = (offset + n + kUnit - 1) / kUnit * kUnit;
  std::vector<uint8_t> units(end - first);
  size_t read = 0;
  const SysError error = ReadUnits(first, units.data(), units.size(), &read);
  const uint64_t skip = offset - first;
  if (read > skip) {
    *got = std::min<size_t>(n, read - skip);
    std::memcpy(out, units.data() + skip, *got);
  }
  return error;
}

SysError ProtectedFile::WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) {
  *written = 0;
  if (n == 0) return syserr::kOk;
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (offset % kUnit == 0 && n % kUnit == 0) return WriteUnits(offset, in, n, written);
  // A span that starts or ends inside a unit: the units it touches are read
  // (those beyond the end are zeros), changed and written whole.
  const uint64_t first = offset / kUnit * kUnit;
  const uint64_t end = (offset + n + kUnit - 1) / kUnit * kUnit;
  std::vector<uint8_t> units(end - first, 0);
  size_t read = 0;
  SysError error = ReadUnits(first, units.data(), units.size(), &read);
  if (error != syserr::kOk) return error;
  const uint64_t skip = offset - first;
  std::memcpy(units.data() + skip, in, n);
  size_t done = 0;
  error = WriteUnits(first, units.data(), units.size(), &done);
  *written = done > skip ? std::min<size_t>(n, done - skip) : 0;
  return error;
}

SysError ProtectedFile::SetEnd(uint64_t length) {
  if (length % kUnit != 0) return syserr::kInvalidParameter;
  return base_->SetEnd(kDataOffset + length);
}

SysError ProtectedFile::Size(uint64_t* length) {
  uint64_t physical = 0;
  const SysError error = base_->Size(&physical);
  *length = physical > kDataOffset ? (physical - kDataOffset) / kUnit * kUnit : 0;
  return error;
}

bool ReadProtectionEnvelope(File& file, ProtectionEnvelope* envelope, ProtectionResult* result) {
  std::vector<uint8_t> bytes(ProtectionEnvelope::kSize);
  size_t got = 0;
  *result = ProtectionResult::Ok();
  if (file.ReadAt(0, bytes.data(), bytes.size(), &got) != syserr::kOk ||
      !ProtectionEnvelope::HasMagic(bytes.data(), got)) {
    return false;
  }
  ProtectionEnvelope read;
  *result = ProtectionEnvelope::Decode(bytes.data(), got, &read);
  if (envelope != nullptr) *envelope = read;
  return true;
}

ProtectionResult OpenProtection(std::string_view password, std::unique_ptr<File>* file) {
  ProtectionEnvelope envelope;
  ProtectionResult result;
  if (!ReadProtectionEnvelope(**file, &envelope, &result)) return ProtectionResult::Ok();
  if (!result.ok()) return result;
  std::shared_ptr<const ProtectionKeys> keys;
  result = UnlockProtection(password, envelope, &keys);
  if (!result.ok()) return result;
  *file = std::make_unique<ProtectedFile>(std::move(*file), envelope, std::move(keys));
  return result;
}

SysError ProtectEmptyFile(std::string_view password, const Argon2Parameters& parameters,
                          std::unique_ptr<File>* file) {
  ProtectionEnvelope envelope;
  envelope.argon2 = parameters;
  RandomBytes(envelope.salt);
  const std::shared_ptr<const ProtectionKeys> keys = ProtectionKeys::Derive(password, envelope);
  if (keys == nullptr) return syserr::kNotEnoughMemory;
  envelope.check_value = keys->CheckValue(envelope);
  const auto bytes = envelope.Encode();
  size_t written = 0;
  SysError error = (*file)->WriteAt(0, bytes.data(), bytes.size(), &written);
  if (error == syserr::kOk && written != bytes.size()) error = syserr::kDiskFull;
  if (error == syserr::kOk) error = (*file)->Flush();
  if (error != syserr::kOk) return error;
  KeepProtectionKeys(password, envelope, keys);  // for the opens that follow
  *file = std::make_unique<ProtectedFile>(std::move(*file), envelope, keys);
  return syserr::kOk;
}

SysError CreateProtectedFile(Platform& platform, const std::string& path, std::string_view password,
                             std::optional<Argon2Parameters> parameters) {
  if (password.empty()) return syserr::kInvalidParameter;
  const Argon2Parameters chosen = parameters ? *parameters : CalibrateArgon2();
  if (Argon2ParameterProblem(chosen)) return syserr::kInvalidParameter;
  std::unique_ptr<File> file;
  SysError error =
      platform.Open(path, open_mode::kReadWriteDenyAll, Disposition::kCreateNew, &file);
  if (error != syserr::kOk) return error;
  error = ProtectEmptyFile(password, chosen, &file);
  file.reset();
  if (error != syserr::kOk) platform.Delete(path);
  return error;
}

}  // namespace vaultara::platform
