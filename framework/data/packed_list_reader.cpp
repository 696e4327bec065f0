/*
 * Reads records out of a packed byte string, following a layout of item types and destinations.
 * Call Initialise with the termination kind, then append the layout items. After that, set
 * TerminatorValue if it is needed, because Initialise clears it. Then call SetSource and call Next
 * until it returns 5; SetSource and Reset both rewind to the first record. CharPnt and RecordPnt
 * count from 1, so CharPnt - 1 is the byte offset of the next item.
 */
#include "framework/data/packed_list_reader.h"

#include <algorithm>

namespace vaultara::framework {

namespace {

constexpr size_t kZeroEndedLimit = 1024;

}  // namespace

void PackedListReader::Initialise(uint8_t termination) {
  Str.clear();
  SourceSize = 0;
  Descriptor.clear();
  Termination = termination;
  TerminatorValue.clear();
  Reset();
}

void PackedListReader::AppendLayoutItem(uint8_t item_type, const AnyValue& destination) {
  Descriptor.push_back({item_type, destination});
}

void PackedListReader::SetSource(std::string_view data) {
  Str.assign(data);
  SourceSize = static_cast<int32_t>(Str.size());
  Reset();
}

void PackedListReader::Reset() {
  // A counted list's count is consumed here, so the first record starts after it. Example: with
  // PackedCount16 and data starting 2,0, Items is 2 and CharPnt is 3. Data too short for the count
  // leaves Items at 0, and Next returns 5 at once.
  RecordPnt = 1;
  CharPnt = 1;
  Items = 0;
  auto byte = [this](size_t at) { return static_cast<uint8_t>(Str[at]); };
  if (Termination == PackedCount8 && !Str.empty()) {
    Items = byte(0);
    CharPnt = 2;
  } else if (Termination == PackedCount16 && Str.size() >= 2) {
    Items = static_cast<uint16_t>(byte(0) | (byte(1) << 8));
    CharPnt = 3;
  }
}

bool PackedListReader::ReadItem(const PackedLayoutItem& item) {
  // left is 0 once CharPnt has run past the data, so each bounds check below fails instead of
  // indexing beyond Str.
  const size_t at = static_cast<size_t>(CharPnt - 1);
  const size_t left = at < Str.size() ? Str.size() - at : 0;
  auto byte = [this, at](size_t k) {
    return static_cast<uint32_t>(static_cast<uint8_t>(Str[at + k]));
  };
  AnyValue destination = item.Destination;
  auto assign_text = [&destination](std::string text) {
    destination.Assign(
        AnyValue::Refer(data::FieldType::kString, text.data(), static_cast<uint32_t>(text.size())));
  };
  auto assign_number = [&destination](int32_t value) {
    destination.Assign(AnyValue::Refer(value));
  };
  switch (item.ItemType) {
    case PackedZeroEndedText: {
      const size_t end = Str.find('\0', at);
      if (left == 0 || end == std::string::npos) return false;
      // Only the first 1024 bytes of a longer string are kept, but CharPnt still moves past the
      // whole string and its 0 byte.
      assign_text(Str.substr(at, std::min(end - at, kZeroEndedLimit)));
      CharPnt += static_cast<int32_t>(end - at + 1);
      return true;
    }
    case PackedCountedText: {
      if (left < 1 || left < 1 + byte(0)) return false;
      const size_t n = byte(0);
      assign_text(Str.substr(at + 1, n));
      CharPnt += static_cast<int32_t>(1 + n);
      return true;
    }
    case PackedByte:
      if (left < 1) return false;
      assign_number(static_cast<int32_t>(byte(0)));
      CharPnt += 1;
      return true;
    case PackedShort:
    case PackedUShort: {
      if (left < 2) return false;
      const uint16_t raw = static_cast<uint16_t>(byte(0) | (byte(1) << 8));
      assign_number(item.ItemType == PackedShort ? static_cast<int16_t>(raw) : raw);
      CharPnt += 2;
      return true;
    }
    case PackedLong: {
      if (left < 4) return false;
      const uint32_t raw = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
      assign_number(static_cast<int32_t>(raw));
      CharPnt += 4;
      return true;
    }
    default:
      return false;
  }
}

int32_t PackedListReader::Next() {
  if (Termination == PackedToEnd && CharPnt > SourceSize) return 5;
  if ((Termination == PackedCount16 || Termination == PackedCount8) && RecordPnt > Items) return 5;
  for (size_t i = 0; i < Descriptor.size(); ++i) {
    // A record that is cut short ends the list, but items read before the short one keep the
    // values already assigned.
    if (!ReadItem(Descriptor[i])) return 5;
    // The first item is compared as text with TerminatorValue as soon as it is read, so a matching
    // record ends the list before the rest of it is read.
    if (Termination == PackedTerminator && i == 0) {
      std::string marker = TerminatorValue;
      if (Descriptor[0].Destination.Equals(AnyValue::Refer(data::FieldType::kString, marker.data(),
                                                           static_cast<uint32_t>(marker.size())))) {
        return 5;
      }
    }
  }
  ++RecordPnt;
  return 0;
}

void PackedListReader::Kill() {
  Descriptor.clear();
  Str.clear();
  SourceSize = 0;
}

}  // namespace vaultara::framework
