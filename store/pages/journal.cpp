#include "store/pages/journal.h"

#include <vector>

#include "store/pages/byte_order.h"
#include "store/pages/format.h"

namespace vaultara::store {

namespace {

uint32_t RoundUpToUnit(uint32_t n) {
  return (n + format::kUnitSize - 1) / format::kUnitSize * format::kUnitSize;
}

bool ReadCopyHead(CipheredFile& file, uint32_t position, uint8_t* block) {
  size_t got = 0;
  return file.Read(position, block, format::kHeaderSize, &got) == platform::syserr::kOk &&
         got == format::kHeaderSize;
}

}  // namespace

bool Journal::Read(CipheredFile& file, const StoreHeader& disk_header,
                   std::optional<StoreHeader>* image) {
  copies_.clear();
  image->reset();
  uint32_t position = disk_header.journal_start;
  uint8_t block[format::kHeaderSize];
  while (position < disk_header.journal_end) {
    if (!ReadCopyHead(file, position, block)) return false;
    const uint32_t length = RoundUpToUnit(LoadU16(block + format::kPageStoredLength));
    if (length == 0) return false;
    copies_[LoadU32(block + format::kPageOwnOffset)] = position;
    position += length;
  }
  auto header = copies_.find(0);
  if (header == copies_.end()) return true;
  if (!ReadCopyHead(file, header->second, block)) return false;
  const StoreHeader copy = StoreHeader::Decode(block);
  if (!copy.HasSignature()) return false;
  *image = copy;
  return true;
}

platform::SysError Journal::CopyHome(CipheredFile& file) const {
  std::vector<uint8_t> block;
  for (const auto& [home, position] : copies_) {
    if (home == 0) continue;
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
  return file.Flush();
}

}  // namespace vaultara::store
