/*
 * Lays out a record's fields as byte ranges in one buffer and fills that buffer with blank, lowest
 * or highest values. RecordDeclarationBuilder appends FieldDescriptors in call order, with a
 * running next offset, a stack of open groups and one pending OVER target as shared state. A field
 * starts at the next offset, or at the offset of the field named by the last Over call. An open
 * group grows to cover whatever its members reach, and is sized when it closes. Build closes any
 * groups still open and sets the record length. ClearRecord then walks that field list and writes
 * per-type limit patterns over the buffer.
 */
#include "data/values/record_declaration.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "data/text/character_tables.h"

namespace vaultara::data {

// A dimension of 0 makes the count 0, so the field takes no bytes.
uint32_t FieldDescriptor::ElementCount() const {
  uint32_t count = 1;
  for (uint32_t d : dimensions) count *= d;
  return count;
}

const std::string& FieldDescriptor::Name() const {
  return external_name.empty() ? label : external_name;
}

namespace {

// Labels and external names are ASCII identifiers, so plain ASCII case
// folding is the whole rule here; an empty name matches nothing.
bool SameNameNoCase(const std::string& a, const std::string& b) {
  return !a.empty() && EqualsIgnoringAsciiCase(a, b);
}

}  // namespace

// The first field in declaration order wins; for each field the label is tried before the external
// name.
int32_t RecordDeclaration::Find(const std::string& name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (SameNameNoCase(fields[i].label, name) || SameNameNoCase(fields[i].external_name, name)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

RecordDeclarationBuilder& RecordDeclarationBuilder::Field(FieldType type, const std::string& label,
                                                          uint32_t element_size,
                                                          std::vector<uint32_t> dimensions) {
  FieldDescriptor f;
  f.type = type;
  f.label = label;
  f.element_size = element_size;
  f.dimensions = std::move(dimensions);
  // For example, a LONG with dimensions {3, 2} gets 4 * 6 = 24 bytes.
  f.size = element_size * f.ElementCount();
  // Each open group adds one level, so a member of a group nested in another gets nesting 2.
  f.nesting = static_cast<uint16_t>(groups_.size());
  // pending_over_ applies only to this field and is cleared here, so the field after it is laid
  // out normally again.
  if (pending_over_ >= 0) {
    f.over = pending_over_;
    f.offset = declaration_.fields[static_cast<size_t>(pending_over_)].offset;
    pending_over_ = -1;
  } else {
    f.offset = next_offset_;
  }
  // The max keeps an OVER field that is shorter than its target from pulling the next offset back
  // inside earlier fields.
  next_offset_ = std::max(next_offset_, f.offset + f.size);
  if (f.over >= 0) next_offset_ = std::max(next_offset_, f.offset + f.size);
  // Every enclosing group, not only the innermost, must reach the end of this field so that
  // EndGroup can size it.
  for (OpenGroup& g : groups_) g.end = std::max(g.end, f.offset + f.size);
  declaration_.fields.push_back(std::move(f));
  return *this;
}

RecordDeclarationBuilder& RecordDeclarationBuilder::Decimal(const std::string& label,
                                                            uint32_t digits, uint8_t places) {
  // DECIMAL(7,2) gives 7/2+1 = 4 bytes and DECIMAL(8,2) gives 5. The digits plus one sign nibble
  // are rounded up to whole bytes.
  return Field(FieldType::kDecimal, label, digits / 2 + 1).Places(places);
}

RecordDeclarationBuilder& RecordDeclarationBuilder::PDecimal(const std::string& label,
                                                             uint32_t digits, uint8_t places) {
  return Field(FieldType::kPDecimal, label, digits / 2 + 1).Places(places);
}

RecordDeclarationBuilder& RecordDeclarationBuilder::BeginGroup(const std::string& label,
                                                               std::vector<uint32_t> dimensions) {
  // The group starts with size 0 and gets its real size in EndGroup.
  Field(FieldType::kGroup, label, 0, std::move(dimensions));
  const FieldDescriptor& g = declaration_.fields.back();
  groups_.push_back({declaration_.fields.size() - 1, g.offset, g.offset});
  // Members start at the group's own offset. This holds even when the group is OVER an earlier
  // field and Field has already moved next_offset_ past it.
  next_offset_ = g.offset;
  return *this;
}

RecordDeclarationBuilder& RecordDeclarationBuilder::EndGroup() {
  // An unmatched EndGroup does nothing.
  if (groups_.empty()) return *this;
  OpenGroup g = groups_.back();
  groups_.pop_back();
  FieldDescriptor& f = declaration_.fields[g.index];
  // A dimensioned group repeats its members' layout.
  f.element_size = g.end - g.start;
  f.size = f.element_size * f.ElementCount();
  next_offset_ = std::max(next_offset_, f.offset + f.size);
  // Closing an inner group extends every outer group still open.
  for (OpenGroup& outer : groups_) outer.end = std::max(outer.end, f.offset + f.size);
  return *this;
}

RecordDeclarationBuilder& RecordDeclarationBuilder::Named(const std::string& external_name) {
  // These modifiers are no-ops before the first field.
  if (!declaration_.fields.empty()) declaration_.fields.back().external_name = external_name;
  return *this;
}

RecordDeclarationBuilder& RecordDeclarationBuilder::WithPicture(const std::string& picture) {
  if (!declaration_.fields.empty()) declaration_.fields.back().picture = picture;
  return *this;
}

RecordDeclarationBuilder& RecordDeclarationBuilder::Places(uint8_t decimal_places) {
  if (!declaration_.fields.empty()) declaration_.fields.back().decimal_places = decimal_places;
  return *this;
}

RecordDeclarationBuilder& RecordDeclarationBuilder::Over(const std::string& label) {
  return OverIndex(declaration_.Find(label));
}

RecordDeclarationBuilder& RecordDeclarationBuilder::OverIndex(int32_t index) {
  // An unknown label or an index out of range leaves no OVER target, so the next field simply
  // follows the previous ones.
  pending_over_ =
      (index >= 0 && static_cast<size_t>(index) < declaration_.fields.size()) ? index : -1;
  return *this;
}

RecordDeclaration RecordDeclarationBuilder::Build() {
  while (!groups_.empty()) EndGroup();
  uint32_t length = 0;
  // The length is the furthest end of any field, OVER fields included.
  for (const FieldDescriptor& f : declaration_.fields) length = std::max(length, f.offset + f.size);
  declaration_.record_length = length;
  return declaration_;
}

namespace {

template <typename T>
void Fill(char* at, uint32_t count, T value) {
  for (uint32_t i = 0; i < count; ++i) std::memcpy(at + i * sizeof(T), &value, sizeof(T));
}

template <typename T>
void FillLimit(char* at, uint32_t count, int32_t how) {
  // For float and double, lowest() is the most negative finite value, not minus infinity. For
  // uint8_t it is 0.
  T value =
      how < 0 ? std::numeric_limits<T>::lowest() : (how > 0 ? std::numeric_limits<T>::max() : T{});
  Fill(at, count, value);
}

// Packed decimals: DECIMAL keeps its sign in the first high nibble (0xF
// negative), PDECIMAL in the last low nibble (0xD negative, 0xF positive).
void ClearDecimal(const FieldDescriptor& f, char* at, int32_t how) {
  uint32_t s = f.element_size;
  for (uint32_t e = 0; e < f.ElementCount(); ++e) {
    auto* p = reinterpret_cast<unsigned char*>(at + static_cast<size_t>(e) * s);
    if (s == 0) continue;
    // Blank is all zero digits. PDECIMAL also gets the 0x0F positive sign in its last low nibble.
    if (how == 0) {
      std::memset(p, 0, s);
      if (f.type == FieldType::kPDecimal) p[s - 1] = 0x0F;
      continue;
    }
    // Limits are all nines with the sign set. DECIMAL(7,2) at its lowest becomes F9 99 99 99, and
    // PDECIMAL of 4 bytes becomes 99 99 99 9D.
    std::memset(p, 0x99, s);
    if (f.type == FieldType::kDecimal) {
      p[0] = static_cast<unsigned char>((how < 0 ? 0xF0 : 0x00) | 0x09);
    } else {
      p[s - 1] = static_cast<unsigned char>(0x90 | (how < 0 ? 0x0D : 0x0F));
    }
  }
}

}  // namespace

void ClearRecord(const RecordDeclaration& declaration, char* record, int32_t how) {
  if (record == nullptr) return;
  for (const FieldDescriptor& f : declaration.fields) {
    // OVER fields share bytes with the field they overlay, which gets its own clear, and fields
    // past the record length would write outside the buffer.
    if (f.over >= 0 || f.offset + f.size > declaration.record_length) continue;
    char* at = record + f.offset;
    uint32_t n = f.ElementCount();
    switch (f.type) {
      case FieldType::kByte:
        FillLimit<uint8_t>(at, n, how);
        break;
      case FieldType::kShort:
        FillLimit<int16_t>(at, n, how);
        break;
      case FieldType::kUShort:
        FillLimit<uint16_t>(at, n, how);
        break;
      case FieldType::kDate:
      case FieldType::kTime:
      case FieldType::kLong:
        FillLimit<int32_t>(at, n, how);
        break;
      case FieldType::kULong:
        FillLimit<uint32_t>(at, n, how);
        break;
      case FieldType::kSReal:
        FillLimit<float>(at, n, how);
        break;
      case FieldType::kReal:
        FillLimit<double>(at, n, how);
        break;
      case FieldType::kDecimal:
      case FieldType::kPDecimal:
        ClearDecimal(f, at, how);
        break;
      case FieldType::kString:
        // In fixed strings the lowest value is zero bytes, the highest 0xFF bytes and the blank
        // value spaces.
        std::memset(at, how < 0 ? 0 : (how > 0 ? 0xFF : ' '), f.size);
        break;
      case FieldType::kCString:
      case FieldType::kPString:
        // Zero-terminated and length-prefixed strings are blank and lowest alike: all zero bytes,
        // an empty text.
        std::memset(at, how > 0 ? 0xFF : 0, f.size);
        break;
      default:  // groups are cleared through their members
        break;
    }
  }
}

}  // namespace vaultara::data
