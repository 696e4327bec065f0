/*
 * Reads the journal a store header points at, checking every page copy and the header copy before
 * any is trusted, and later writes the page copies back home. Read clears and refills the map from
 * home offset to journal offset that Locate and CopyHome use; when a home appears twice, the later
 * copy wins.
 */
#include "store/pages/journal.h"

#include <vector>

#include "store/pages/byte_order.h"
#include "store/pages/format.h"

namespace vaultara::store {

namespace {

// Rounds up to a multiple of 256: 300 becomes 512, 256 stays 256, and 0 stays 0, which Read
// rejects.
uint32_t RoundUpToUnit(uint32_t n) {
  return (n + format::kUnitSize - 1) / format::kUnitSize * format::kUnitSize;
}

// Reads 512 bytes at position, enough for a page header or a whole header copy; a short read
// counts as failure.
bool ReadCopyHead(CipheredFile& file, uint32_t position, uint8_t* block) {
  size_t got = 0;
  return file.Read(position, block, format::kHeaderSize, &got) == platform::syserr::kOk &&
         got == format::kHeaderSize;
}

}  // namespace

bool Journal::Read(CipheredFile& file, const StoreHeader& disk_header, uint64_t file_size,
                   std::optional<StoreHeader>* image) {
  copies_.clear();
  image->reset();
  // Positions are 64-bit: a walk can never wrap, and it ends at the end of
  // the journal, which lies inside the file, after at most one step per
  // 256 bytes.
  const uint64_t end = disk_header.journal_end;
  uint64_t position = disk_header.journal_start;
  // The journal must start after the file header, end inside the file and not run backwards; start
  // equal to end passes and records nothing.
  if (position < format::kHeaderSize || end > file_size || position > end) return false;
  uint8_t block[format::kHeaderSize];
  std::vector<std::pair<uint32_t, uint32_t>> lengths;  // home -> rounded length
  while (position < end) {
    if (!ReadCopyHead(file, position, block)) return false;
    const uint32_t length = RoundUpToUnit(LoadU16(block + format::kPageStoredLength));
    const uint32_t home = LoadU32(block + format::kPageOwnOffset);
    if (length == 0 || length > format::kMaxPageSize || position + length > end) return false;
    // A home must be 0 for the header copy or lie on a 256-byte page boundary after the file
    // header: 768 passes, 700 fails.
    if (home != 0 &&
        (home < format::kHeaderSize || (home - format::kHeaderSize) % format::kUnitSize != 0)) {
      return false;
    }
    copies_[home] = static_cast<uint32_t>(position);
    lengths.emplace_back(home, length);
    position += length;
  }
  auto header = copies_.find(0);
  if (header == copies_.end()) return true;
  if (!ReadCopyHead(file, header->second, block)) return false;
  const StoreHeader copy = StoreHeader::Decode(block);
  if (!copy.HasSignature() || !copy.RegionProblem(file_size).empty() ||
      copy.EndOfPageArea() > disk_header.journal_start) {
    return false;
  }
  // Every copy goes home inside the page area of the header it brings.
  for (const auto& [home, length] : lengths) {
    if (home != 0 && uint64_t{home} + length > copy.EndOfPageArea()) return false;
  }
  *image = copy;
  return true;
}

platform::SysError Journal::CopyHome(CipheredFile& file) const {
  std::vector<uint8_t> block;
  for (const auto& [home, position] : copies_) {
    if (home == 0) continue;
    // Cut back to one unit first, since the previous copy may have left it longer; those first 256
    // bytes carry the stored length that says how much more to read.
    block.resize(format::kUnitSize);
    file.ReadWhole(position, block.data(), block.size());
    const uint32_t length = RoundUpToUnit(LoadU16(block.data() + format::kPageStoredLength));
    block.resize(length);
    if (length > format::kUnitSize) {
      file.ReadWhole(position + format::kUnitSize, block.data() + format::kUnitSize,
                     length - format::kUnitSize);
    }
    const platform::SysError error = file.Write(home, block.data(), block.size());
    if (error != platform::syserr::kOk) return error;
  }
  return platform::syserr::kOk;
}

}  // namespace vaultara::store
