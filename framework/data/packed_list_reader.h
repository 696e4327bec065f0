#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/any_value.h"

namespace vaultara::framework {

// How a packed list's items are stored (numbers little-endian).
enum PackedItemType : uint8_t {
  PackedZeroEndedText = 1,  // the bytes up to a 0 byte (at most 1024 kept)
  PackedCountedText = 2,    // a length byte n, then n bytes
  PackedByte = 3,           // unsigned
  PackedShort = 4,          // signed 16-bit
  PackedUShort = 5,         // unsigned 16-bit
  PackedLong = 6,           // 32-bit
};

// How a packed list ends.
enum PackedTermination : uint8_t {
  PackedToEnd = 1,       // the records run to the end of the data
  PackedCount16 = 2,     // the data starts with a 16-bit record count
  PackedCount8 = 3,      // the data starts with a one-byte record count
  PackedTerminator = 4,  // until a record whose first item equals TerminatorValue
};

struct PackedLayoutItem {
  uint8_t ItemType = PackedByte;
  AnyValue Destination;
};

// Walks a byte string of records packed one after another and copies each
// record's items into the caller's variables (the toolbar's tip tables are
// such lists). The reader keeps its own copy of the data. A record the data
// is too short for ends the list: nothing is read beyond the data.
class PackedListReader {
 public:
  void Initialise(uint8_t termination);
  void AppendLayoutItem(uint8_t item_type, const AnyValue& destination);
  void SetSource(std::string_view data);
  void Reset();
  // Reads one record into the destinations: 0, or 5 at the end of the list.
  int32_t Next();
  void Kill();

  int32_t CharPnt = 1;
  uint16_t Items = 0;
  uint16_t RecordPnt = 1;
  int32_t SourceSize = 0;
  std::string Str;
  uint8_t Termination = PackedToEnd;
  std::string TerminatorValue;
  std::vector<PackedLayoutItem> Descriptor;

 private:
  // Reads one item at CharPnt into destination; false when the data ends
  // first.
  bool ReadItem(const PackedLayoutItem& item);
};

}  // namespace vaultara::framework
