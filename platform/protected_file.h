#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/key_derivation.h"
#include "platform/platform.h"
#include "platform/protection_envelope.h"
#include "platform/protection_keys.h"
#include "platform/unit_records.h"
#include "platform/xts_cipher.h"

namespace vaultara::platform {

// A protected file as its user sees it: the bytes after the envelope,
// presented at offset 0 and enciphered with AES-256-XTS, each 64-byte data
// unit with its unit number (its offset / 64, counted from the end of the
// envelope) as tweak. Reads and writes of whole units at unit offsets go
// straight through; any other span is served by reading and rewriting the
// units it touches, so every caller gets plain file semantics. Size reports
// the whole units present (a unit cut short by a crash is not there). A
// write or SetEnd beyond the end leaves the gap to the system, as a plain
// file's: a unit that is all zeros on disk was never written and reads as
// zeros (AES-XTS gives a written unit that cipher text with chance 2^-512).
// Locks are taken at the offsets asked for, untouched, so processes share a
// protected file as they share a plain one.
//
// Version 2 keeps each unit in a record with its epochs and tag, and its
// flushes advance the anchor (docs/protected_files.md): a unit changed, zeroed
// or put back from an older copy fails its read with syserr::kFileCorrupt,
// and nothing of it is returned.
class ProtectedFile : public File {
 public:
  static constexpr uint64_t kDataOffset = ProtectionEnvelope::kSize;
  static constexpr size_t kUnit = ProtectionEnvelope::kDataUnit;

  ProtectedFile(std::unique_ptr<File> base, const ProtectionEnvelope& envelope,
                std::shared_ptr<const ProtectionKeys> keys);

  SysError ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) override;
  SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) override;
  SysError Flush() override;
  // Lengths must be whole units (kInvalidParameter otherwise).
  SysError SetEnd(uint64_t length) override;
  SysError Size(uint64_t* length) override;
  SysError Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    return base_->Lock(offset, length, exclusive);
  }
  SysError Unlock(uint64_t offset, uint64_t length) override {
    return base_->Unlock(offset, length);
  }
  const std::string& Path() const override { return base_->Path(); }
  // Whole units from the physical file's view of its head where it offers
  // one, deciphered; else as ReadAt.
  SysError ReadHead(void* buffer, size_t n, size_t* got) override;

  const ProtectionEnvelope& envelope() const { return envelope_; }

  // Version 2: reads the anchor slots and the records and finds the anchor
  // that stands for them (retrying a few times while another process may be
  // writing). False when none does: the file was changed outside the
  // program or is damaged. Version 1: true.
  bool Load();
  // Version 2: every unit whose record fails (a wrong tag, an epoch the
  // anchor does not allow, zeros where a unit was written), after a Load
  // (whose result *anchor_stands receives). Version 1: none.
  std::vector<uint64_t> FailedUnits(bool* anchor_stands);
  // The file beneath, taken back (the object is of no use after).
  std::unique_ptr<File> TakeBase() { return std::move(base_); }

 private:
  // Reads whole units [first, first + n) deciphered into out; *got whole
  // units' bytes.
  SysError ReadUnits(uint64_t first, uint8_t* out, size_t n, size_t* got);
  // Writes whole units enciphered; *written in bytes.
  SysError WriteUnits(uint64_t first, const uint8_t* in, size_t n, size_t* written);
  // Deciphers n bytes of whole units in place, the first being unit
  // first_unit; units all zeros on disk stay zeros.
  void DecipherUnits(uint64_t first_unit, uint8_t* data, size_t n);

  // Version 2's counterparts of the three above.
  SysError ReadRecords(uint64_t first, uint8_t* out, size_t n, size_t* got);
  // One attempt of ReadRecords; *failed when a unit is not acceptable.
  SysError ReadRecordsOnce(uint64_t first, uint8_t* out, size_t n, size_t* got, bool* failed);
  // Judges the records of units [unit, unit + present) in scratch_ and
  // deciphers them into out; false when one is not acceptable.
  bool DecodeRecords(uint64_t unit, uint64_t present, uint8_t* out);
  // ReadHead of version 2.
  SysError ReadRecordHead(uint8_t* out, size_t n, size_t* got);
  SysError WriteRecords(uint64_t first, const uint8_t* in, size_t n, size_t* written);
  SysError SetRecordsEnd(uint64_t units);
  // Whether unit n's record may be read under the anchor in hand.
  bool Acceptable(uint64_t n, const uint8_t* record);
  // Whether unit n's record lies beyond the anchor's units and was written
  // before it: left by a cut of the file that did not reach the disk.
  bool LeftBeyondAnchor(uint64_t n, const uint8_t* record) const;
  // Reads the anchor slots' bytes (both, with what lies between).
  bool ReadSlots(std::vector<uint8_t>* bytes);
  // Loads again when the slots changed since they were last read.
  bool Refresh();
  // Writes an anchor for the units the file holds now (units of them), into
  // the slot that does not hold the current one, and flushes.
  SysError WriteAnchor(uint64_t units);
  uint32_t ExpectedEpoch(uint64_t n) const { return n < base_epochs_.size() ? base_epochs_[n] : 0; }

  std::unique_ptr<File> base_;
  ProtectionEnvelope envelope_;
  std::shared_ptr<const ProtectionKeys> keys_;
  XtsCipher cipher_;
  std::vector<uint8_t> scratch_;

  // Version 2.
  std::unique_ptr<unit_records::UnitTagger> tagger_;
  bool loaded_ = false;
  // What the last read of the slots or the records from the file said.
  SysError read_error_ = syserr::kOk;
  uint32_t anchor_epoch_ = 0;             // the anchor that stands
  int anchor_slot_ = 0;                   // where it lies
  std::vector<uint32_t> base_epochs_;     // the units' epochs in it
  std::vector<uint32_t> current_epochs_;  // as the disk holds them now, as far as known
  // Of current_epochs_' chunks, for the next anchor.
  std::unique_ptr<unit_records::ChunkDigests> digests_;
  // Where current_epochs_ may differ from base_epochs_: the units written
  // since the anchor, and every unit from moved_from_ on (a cut, a load).
  std::vector<uint64_t> moved_;
  uint64_t moved_from_ = 0;
  uint32_t write_epoch_ = 0;  // above every epoch in the file
  bool anchor_due_ = false;   // written since the anchor
  std::vector<uint8_t> slots_seen_;
  std::vector<uint8_t> head_copy_;  // the slots and first records, from the head's view
  // The unit last deciphered alone: its bytes on disk (version 2: its
  // record, accepted under the anchor in hand) and its plain text.
  struct LastUnit {
    uint64_t number = UINT64_MAX;
    uint8_t cipher[unit_records::kRecord] = {};
    uint8_t plain[kUnit] = {};
  } last_unit_;
};

// What the programs tell a person of a protected file refused as changed
// outside the program or damaged, after its name.
inline constexpr const char* kChangedFileText =
    "the password file was changed outside Vaultara or is damaged";

// How many times this process refused a protected file as changed outside
// the program or damaged (a unit or its anchor failed); and the last file
// so refused, when any was since the count was `count`. The programs name
// it to the person whatever layer above met the failure.
uint64_t ChangedFileCount();
std::optional<std::string> ChangedFileSince(uint64_t count);

// Whether the file begins with a protection envelope; *envelope (when given)
// receives it, *result what is wrong with it. False for a file without the
// magic text, which is an ordinary file.
bool ReadProtectionEnvelope(File& file, ProtectionEnvelope* envelope, ProtectionResult* result);

// Opens a protected file's contents: when *file begins with an envelope,
// checks it, unlocks it with password (UnlockProtection) and replaces *file
// by its ProtectedFile. A file without an envelope is left as it is (Ok).
// A version-2 file whose anchor does not stand for its units is refused
// (kChanged). On a problem *file is left as it was.
ProtectionResult OpenProtection(std::string_view password, std::unique_ptr<File>* file);

// Creates a new protected file at path holding only its envelope, whose
// contents are empty: a new empty store. Parameters are measured on this
// machine (CalibrateArgon2) unless given; only tests give cheap ones. The
// keys derived for it are kept (UnlockProtection), so the first open costs
// nothing more. Fails with kFileExists when path exists; a failed creation
// leaves no file behind.
SysError CreateProtectedFile(Platform& platform, const std::string& path, std::string_view password,
                             std::optional<Argon2Parameters> parameters = std::nullopt);

// Writes a new envelope for password into the empty file and returns it
// wrapped (what CreateProtectedFile does with a file of its own). Version 1
// only for tests and measurements of the files older programs made.
SysError ProtectEmptyFile(std::string_view password, const Argon2Parameters& parameters,
                          std::unique_ptr<File>* file,
                          uint16_t version = ProtectionEnvelope::kVersion);

}  // namespace vaultara::platform
