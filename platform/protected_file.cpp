#include "platform/protected_file.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/mapped_view.h"

namespace vaultara::platform {

namespace ur = unit_records;

namespace {

constexpr const char* kChangedMessage = "the file was changed outside Vaultara or is damaged";

// The bytes from the first anchor slot to the end of the second.
constexpr size_t kSlotsFrom = ur::AnchorSlot::kOffsets[0];
constexpr size_t kSlotsSize = ur::AnchorSlot::kOffsets[1] + ur::AnchorSlot::kSize - kSlotsFrom;
constexpr size_t SlotAt(int slot) { return ur::AnchorSlot::kOffsets[slot] - kSlotsFrom; }

struct ChangedFiles {
  std::mutex mutex;
  uint64_t count = 0;
  std::string last;
};

ChangedFiles& Changed() {
  static ChangedFiles* changed = new ChangedFiles;  // lives as long as the process
  return *changed;
}

void NoteChanged(const std::string& path) {
  ChangedFiles& changed = Changed();
  const std::lock_guard<std::mutex> hold(changed.mutex);
  ++changed.count;
  changed.last = path;
}

}  // namespace

uint64_t ChangedFileCount() {
  ChangedFiles& changed = Changed();
  const std::lock_guard<std::mutex> hold(changed.mutex);
  return changed.count;
}

std::optional<std::string> ChangedFileSince(uint64_t count) {
  ChangedFiles& changed = Changed();
  const std::lock_guard<std::mutex> hold(changed.mutex);
  if (changed.count == count) return std::nullopt;
  return changed.last;
}

ProtectedFile::ProtectedFile(std::unique_ptr<File> base, const ProtectionEnvelope& envelope,
                             std::shared_ptr<const ProtectionKeys> keys)
    : base_(std::move(base)),
      envelope_(envelope),
      keys_(std::move(keys)),
      cipher_(keys_->data_key()) {
  if (envelope_.authenticated()) {
    tagger_ = std::make_unique<ur::UnitTagger>(keys_->tag_key(), envelope_.salt);
    digests_ = std::make_unique<ur::ChunkDigests>(keys_->anchor_key(), envelope_.salt);
  }
}

bool ProtectedFile::ReadSlots(std::vector<uint8_t>* bytes) {
  bytes->assign(kSlotsSize, 0);
  size_t got = 0;
  read_error_ = base_->ReadAt(kSlotsFrom, bytes->data(), kSlotsSize, &got);
  return read_error_ == syserr::kOk && got == kSlotsSize;
}

bool ProtectedFile::Load() {
  if (!envelope_.authenticated()) return true;
  loaded_ = false;
  last_unit_ = {};
  // A writer in another process may move the anchor between the reads of
  // the slots and of the records: what was read is read again (after 1, 4,
  // 16 and 64 ms) before the file is refused.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1 << (2 * attempt - 2)));
    std::vector<uint8_t> slots;
    uint64_t physical = 0;
    if (!ReadSlots(&slots) || base_->Size(&physical) != syserr::kOk) continue;
    std::vector<uint8_t> data(physical > kDataOffset ? physical - kDataOffset : 0);
    size_t got = 0;
    if (!data.empty() &&
        (read_error_ = base_->ReadAt(kDataOffset, data.data(), data.size(), &got)) != syserr::kOk) {
      continue;
    }
    data.resize(got);
    if (!ur::PadsClear(data.data(), data.size())) continue;
    const ur::AnchorSlot found[2] = {ur::AnchorSlot::Decode(slots.data() + SlotAt(0)),
                                     ur::AnchorSlot::Decode(slots.data() + SlotAt(1))};
    const int newest = found[1].epoch > found[0].epoch ? 1 : 0;
    for (const int slot : {newest, 1 - newest}) {
      const ur::AnchorSlot& anchor = found[slot];
      if (anchor.epoch == 0) continue;
      std::vector<uint32_t> table = ur::TableFor(anchor.epoch, anchor.units, data.data(), got);
      const auto root = ur::AnchorRoot(keys_->anchor_key(), envelope_.salt, anchor.epoch, table);
      if (CRYPTO_memcmp(root.data(), anchor.root.data(), root.size()) != 0) continue;
      anchor_epoch_ = anchor.epoch;
      anchor_slot_ = slot;
      base_epochs_ = std::move(table);
      const uint64_t present = ur::UnitsWithin(got);
      current_epochs_.assign(present, 0);
      digests_->Forget();
      moved_.clear();
      moved_from_ = 0;
      uint32_t highest = std::max(found[0].epoch, found[1].epoch);
      for (uint64_t unit = 0; unit < present; ++unit) {
        const uint8_t* record = data.data() + ur::RecordOffset(unit);
        if (ur::IsZeroRecord(record)) continue;
        current_epochs_[unit] = ur::EpochOf(record);
        highest = std::max(highest, current_epochs_[unit]);
      }
      write_epoch_ = highest == UINT32_MAX ? 0 : highest + 1;  // 0: epochs used up
      slots_seen_ = std::move(slots);
      loaded_ = true;
      return true;
    }
  }
  return false;
}

bool ProtectedFile::Refresh() {
  std::vector<uint8_t> slots;
  if (loaded_ && ReadSlots(&slots) && slots == slots_seen_) return true;
  return Load();
}

bool ProtectedFile::Acceptable(uint64_t n, const uint8_t* record) {
  const uint32_t expected = ExpectedEpoch(n);
  if (ur::IsZeroRecord(record)) return expected == 0;
  if (!tagger_->Verify(n, record)) return false;
  const uint32_t epoch = ur::EpochOf(record);
  return epoch == expected || (epoch > anchor_epoch_ && ur::PreviousOf(record) == expected);
}

bool ProtectedFile::LeftBeyondAnchor(uint64_t n, const uint8_t* record) const {
  return n >= base_epochs_.size() && !ur::IsZeroRecord(record) &&
         ur::EpochOf(record) <= anchor_epoch_;
}

SysError ProtectedFile::ReadRecordsOnce(uint64_t first, uint8_t* out, size_t n, size_t* got,
                                        bool* failed) {
  *got = 0;
  *failed = false;
  const uint64_t unit = first / kUnit;
  const uint64_t count = n / kUnit;
  const uint64_t from = ur::RecordOffset(unit);
  scratch_.resize(ur::BytesFor(unit + count) - from);
  size_t read = 0;
  const SysError error = base_->ReadAt(kDataOffset + from, scratch_.data(), scratch_.size(), &read);
  const uint64_t present = std::min<uint64_t>(count, ur::UnitsWithin(from + read) - unit);
  *failed = !DecodeRecords(unit, present, out);
  if (!*failed) *got = present * kUnit;
  return error;
}

bool ProtectedFile::DecodeRecords(uint64_t unit, uint64_t present, uint8_t* out) {
  const uint64_t from = ur::RecordOffset(unit);
  const auto record_of = [&](uint64_t i) {
    return scratch_.data() + (ur::RecordOffset(unit + i) - from);
  };
  if (present == 1 && last_unit_.number == unit &&
      std::memcmp(record_of(0), last_unit_.cipher, ur::kRecord) == 0) {
    // The store's header, read again as it was at every statement.
    std::memcpy(out, last_unit_.plain, kUnit);
    return true;
  }
  // Units beyond the anchor written before it were cut off by the writer of
  // the anchor, the cut not having reached the disk: they read as zeros, as
  // the cut file would.
  std::vector<bool> cut_off(present);
  for (uint64_t i = 0; i < present; ++i) {
    const uint8_t* record = record_of(i);
    cut_off[i] = LeftBeyondAnchor(unit + i, record);
    if (!cut_off[i] && !Acceptable(unit + i, record)) return false;
    std::memcpy(out + i * kUnit, record, kUnit);
  }
  // Runs of written units are deciphered together; a unit never written is
  // zeros.
  uint64_t run = 0;
  for (uint64_t i = 0; i <= present; ++i) {
    if (i < present && cut_off[i]) std::memset(out + i * kUnit, 0, kUnit);
    if (i < present && !cut_off[i] && !ur::IsZeroRecord(record_of(i))) continue;
    if (i > run)
      cipher_.Decipher(unit + run, kUnit, out + run * kUnit, out + run * kUnit, (i - run) * kUnit);
    run = i + 1;
  }
  if (present == 1) {
    last_unit_.number = unit;
    std::memcpy(last_unit_.cipher, record_of(0), ur::kRecord);
    std::memcpy(last_unit_.plain, out, kUnit);
  }
  return true;
}

SysError ProtectedFile::ReadRecordHead(uint8_t* out, size_t n, size_t* got) {
  *got = 0;
  // The physical file's view of its head holds the anchor slots and the
  // first records: while the slots are as last read, the records are judged
  // without a system call, as the store's header is at every statement.
  const size_t span = ur::BytesFor(n / kUnit);
  const uint8_t* head = loaded_ && n != 0 && n % kUnit == 0
                            ? base_->MapHead(static_cast<size_t>(kDataOffset) + span)
                            : nullptr;
  // One copy from the view, from the first slot to the last record asked
  // for.
  head_copy_.resize(kDataOffset - kSlotsFrom + span);
  if (head == nullptr ||
      !CopyFromMappedView(head_copy_.data(), head + kSlotsFrom, head_copy_.size()) ||
      !std::equal(slots_seen_.begin(), slots_seen_.end(), head_copy_.begin())) {
    return ReadAt(0, out, n, got);  // which looks at the slots again
  }
  scratch_.assign(head_copy_.begin() + (kDataOffset - kSlotsFrom), head_copy_.end());
  if (!DecodeRecords(0, n / kUnit, out)) return ReadAt(0, out, n, got);  // and refuses
  *got = n;
  return syserr::kOk;
}

SysError ProtectedFile::ReadRecords(uint64_t first, uint8_t* out, size_t n, size_t* got) {
  *got = 0;
  // The store reads its header at every statement to see whether another
  // process committed: the anchor may have moved with it.
  read_error_ = syserr::kOk;
  if ((!loaded_ && !Load()) || (first == 0 && !Refresh())) {
    // A disk or a share that fails the reads is no sign of a change.
    if (read_error_ != syserr::kOk) return read_error_;
    NoteChanged(base_->Path());
    return syserr::kFileCorrupt;
  }
  bool failed = false;
  SysError error = ReadRecordsOnce(first, out, n, got, &failed);
  if (!failed) return error;
  // Another process may have moved the anchor since it was last read.
  std::vector<uint8_t> slots;
  if (ReadSlots(&slots) && slots != slots_seen_ && Load()) {
    error = ReadRecordsOnce(first, out, n, got, &failed);
    if (!failed) return error;
  }
  *got = 0;
  NoteChanged(base_->Path());
  return syserr::kFileCorrupt;
}

SysError ProtectedFile::WriteRecords(uint64_t first, const uint8_t* in, size_t n, size_t* written) {
  *written = 0;
  if (!loaded_ && !Load()) return syserr::kFileCorrupt;
  if (write_epoch_ == 0) return syserr::kNotSupported;
  const uint64_t unit = first / kUnit;
  const uint64_t count = n / kUnit;
  const uint64_t from = ur::RecordOffset(unit);
  scratch_.assign(ur::BytesFor(unit + count) - from, 0);
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t* record = scratch_.data() + (ur::RecordOffset(unit + i) - from);
    cipher_.Encipher(unit + i, kUnit, in + i * kUnit, record, kUnit);
    tagger_->Seal(unit + i, write_epoch_, ExpectedEpoch(unit + i), record);
  }
  size_t done = 0;
  const SysError error =
      base_->WriteAt(kDataOffset + from, scratch_.data(), scratch_.size(), &done);
  // Only the units written whole carry the new epoch; a failed write leaves
  // the others as they were (or torn, failing their tags when read).
  const uint64_t landed = std::min<uint64_t>(count, ur::UnitsWithin(from + done) - unit);
  if (current_epochs_.size() < unit + landed) current_epochs_.resize(unit + landed, 0);
  for (uint64_t i = 0; i < landed; ++i) {
    current_epochs_[unit + i] = write_epoch_;
    digests_->Changed(unit + i);
    moved_.push_back(unit + i);
  }
  if (moved_.size() > current_epochs_.size()) {
    moved_.clear();
    moved_from_ = 0;
  }
  anchor_due_ = true;
  *written = landed * kUnit;
  return error;
}

SysError ProtectedFile::WriteAnchor(uint64_t units) {
  // The table the anchor stands for: the current one, copied only when a
  // cut being made gives it another length.
  std::vector<uint32_t> resized;
  const std::vector<uint32_t>* table = &current_epochs_;
  if (current_epochs_.size() != units) {
    resized = current_epochs_;
    resized.resize(units, 0);
    table = &resized;
  }
  ur::AnchorSlot anchor;
  anchor.epoch = write_epoch_;
  anchor.units = units;
  anchor.root = digests_->Root(write_epoch_, *table);
  const int into = 1 - anchor_slot_;
  const auto bytes = anchor.Encode();
  size_t done = 0;
  SysError error =
      base_->WriteAt(ur::AnchorSlot::kOffsets[into], bytes.data(), bytes.size(), &done);
  if (error == syserr::kOk && done != bytes.size()) error = syserr::kDiskFull;
  if (error == syserr::kOk) error = base_->Flush();
  if (error != syserr::kOk) return error;
  anchor_epoch_ = write_epoch_;
  anchor_slot_ = into;
  // The base becomes the table; a commit moved a few units of a large
  // file, and only those are copied.
  const uint64_t from = std::min<uint64_t>({moved_from_, base_epochs_.size(), units});
  base_epochs_.resize(units, 0);
  std::copy(table->begin() + static_cast<ptrdiff_t>(from), table->end(),
            base_epochs_.begin() + static_cast<ptrdiff_t>(from));
  for (const uint64_t n : moved_) {
    if (n < from) base_epochs_[n] = (*table)[n];
  }
  moved_.clear();
  moved_from_ = units;
  if (table == &resized) current_epochs_ = std::move(resized);
  std::copy(bytes.begin(), bytes.end(), slots_seen_.begin() + SlotAt(into));
  write_epoch_ = write_epoch_ == UINT32_MAX ? 0 : write_epoch_ + 1;
  anchor_due_ = false;
  return syserr::kOk;
}

SysError ProtectedFile::Flush() {
  if (!anchor_due_) return base_->Flush();
  uint64_t length = 0;
  const SysError error = Size(&length);
  if (error != syserr::kOk) return error;
  return WriteAnchor(length / kUnit);
}

SysError ProtectedFile::SetRecordsEnd(uint64_t units) {
  if (!loaded_ && !Load()) return syserr::kFileCorrupt;
  if (write_epoch_ == 0) return syserr::kNotSupported;
  uint64_t length = 0;
  SysError error = Size(&length);
  if (error != syserr::kOk) return error;
  if (units < length / kUnit) {
    // The anchor for the shorter file first: a cut that reached the disk
    // before it would take units the standing anchor still counts.
    error = WriteAnchor(units);
    if (error != syserr::kOk) return error;
  } else {
    anchor_due_ = true;
  }
  digests_->ChangedFrom(std::min<uint64_t>(current_epochs_.size(), units));
  moved_from_ = std::min<uint64_t>({moved_from_, current_epochs_.size(), units});
  current_epochs_.resize(units, 0);
  return base_->SetEnd(kDataOffset + ur::BytesFor(units));
}

std::vector<uint64_t> ProtectedFile::FailedUnits(bool* anchor_stands) {
  *anchor_stands = Load();
  std::vector<uint64_t> failed;
  if (!envelope_.authenticated()) return failed;
  uint64_t physical = 0;
  if (base_->Size(&physical) != syserr::kOk) return failed;
  std::vector<uint8_t> data(physical > kDataOffset ? physical - kDataOffset : 0);
  size_t got = 0;
  if (!data.empty()) base_->ReadAt(kDataOffset, data.data(), data.size(), &got);
  // Without an anchor, only the tags can be judged.
  for (uint64_t unit = 0; unit < ur::UnitsWithin(got); ++unit) {
    const uint8_t* record = data.data() + ur::RecordOffset(unit);
    const bool bad = *anchor_stands ? !LeftBeyondAnchor(unit, record) && !Acceptable(unit, record)
                                    : !ur::IsZeroRecord(record) && !tagger_->Verify(unit, record);
    if (bad) failed.push_back(unit);
  }
  return failed;
}

SysError ProtectedFile::ReadUnits(uint64_t first, uint8_t* out, size_t n, size_t* got) {
  if (tagger_ != nullptr) return ReadRecords(first, out, n, got);
  *got = 0;
  size_t read = 0;
  const SysError error = base_->ReadAt(kDataOffset + first, out, n, &read);
  const size_t whole = read / kUnit * kUnit;
  DecipherUnits(first / kUnit, out, whole);
  *got = whole;
  return error;
}

SysError ProtectedFile::WriteUnits(uint64_t first, const uint8_t* in, size_t n, size_t* written) {
  if (tagger_ != nullptr) return WriteRecords(first, in, n, written);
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
  if (tagger_ != nullptr) return ReadRecordHead(static_cast<uint8_t*>(buffer), n, got);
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
  if (tagger_ != nullptr) return SetRecordsEnd(length / kUnit);
  return base_->SetEnd(kDataOffset + length);
}

SysError ProtectedFile::Size(uint64_t* length) {
  uint64_t physical = 0;
  const SysError error = base_->Size(&physical);
  const uint64_t data = physical > kDataOffset ? physical - kDataOffset : 0;
  *length = tagger_ != nullptr ? ur::UnitsWithin(data) * kUnit : data / kUnit * kUnit;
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
  auto opened = std::make_unique<ProtectedFile>(std::move(*file), envelope, std::move(keys));
  if (!opened->Load()) {
    *file = opened->TakeBase();
    NoteChanged((*file)->Path());
    return {ProtectionProblem::kChanged, kChangedMessage};
  }
  *file = std::move(opened);
  return result;
}

SysError ProtectEmptyFile(std::string_view password, const Argon2Parameters& parameters,
                          std::unique_ptr<File>* file, uint16_t version) {
  ProtectionEnvelope envelope;
  envelope.version = version;
  envelope.argon2 = parameters;
  RandomBytes(envelope.salt);
  const std::shared_ptr<const ProtectionKeys> keys = ProtectionKeys::Derive(password, envelope);
  if (keys == nullptr) return syserr::kNotEnoughMemory;
  envelope.check_value = keys->CheckValue(envelope);
  auto bytes = envelope.Encode();
  if (envelope.authenticated()) {
    // The first anchor: epoch 1, no units.
    ur::AnchorSlot first;
    first.epoch = 1;
    first.root = ur::AnchorRoot(keys->anchor_key(), envelope.salt, first.epoch, {});
    const auto slot = first.Encode();
    std::copy(slot.begin(), slot.end(), bytes.begin() + ur::AnchorSlot::kOffsets[0]);
  }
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
