/*
 * Turns a program's file control block into the store's TableDeclaration, judges any declaration
 * against the store's limits, and compares a stored declaration with the program's.
 * FromControlBlock narrows each field, memo and key into the stored widths and works out which
 * fields overlay. When something exceeds a limit it sets beyond_limits instead of failing.
 * DeclarationProblem derives the same rules again from the stored form alone, so it can judge
 * declarations read from a file as well as built ones. Matches refuses any program declaration
 * flagged beyond limits before it compares anything.
 */
#include "store/tables/table_declaration.h"

#include <algorithm>

#include "store/tables/key_component.h"

namespace vaultara::store {

namespace {

using data::FieldType;

// The type codes a field may have without overlaying; both FromControlBlock and DeclarationProblem
// accept any other code only on a field that overlays.
bool IsStoredType(uint8_t type) {
  return (type >= 1 && type <= 10) || (type >= 18 && type <= 20) || type == 22;
}

bool IsString(uint8_t type) {
  return type == static_cast<uint8_t>(FieldType::kString) ||
         type == static_cast<uint8_t>(FieldType::kCString) ||
         type == static_cast<uint8_t>(FieldType::kPString);
}

bool IsDecimal(uint8_t type) {
  return type == static_cast<uint8_t>(FieldType::kDecimal) ||
         type == static_cast<uint8_t>(FieldType::kPDecimal);
}

// Clamps a value to 16 bits and raises *beyond when it does not fit, so conversion can go on while
// every overflow is reported through one flag. For example, 70000 gives 0xFFFF and sets the flag,
// while 500 comes back unchanged. The flag is never cleared here.
template <typename T>
uint16_t Narrow(T value, bool* beyond) {
  if (value > 0xFFFF) *beyond = true;
  return static_cast<uint16_t>(std::min<T>(value, 0xFFFF));
}

}  // namespace

bool StoredField::IsText() const { return IsString(type); }

// Equality as Matches needs it: label and overlaid are not compared because they are not stored.
// places and element_size count only for decimal types, and element_length and picture only for
// string types, so leftover values in unused members do not spoil a match.
bool StoredField::operator==(const StoredField& o) const {
  if (type != o.type || offset != o.offset || name != o.name || count != o.count ||
      size != o.size || overlay != o.overlay || number != o.number) {
    return false;
  }
  if (IsDecimal(type) && (places != o.places || element_size != o.element_size)) return false;
  if (IsString(type) && (element_length != o.element_length || picture != o.picture)) return false;
  return true;
}

bool TableDeclaration::has_blob() const {
  return std::any_of(memos.begin(), memos.end(), [](const StoredMemo& m) { return m.blob(); });
}

TableDeclaration TableDeclaration::FromControlBlock(const data::FileControlBlock& file) {
  TableDeclaration d;
  // A zero or over-limit record length marks the declaration beyond limits at once; Narrow then
  // clamps the value, so 70000 is kept as 0xFFFF.
  bool beyond = file.record_length == 0 || file.record_length > limits::kMaxRecordLength;
  d.record_length = Narrow(file.record_length, &beyond);

  if (file.declaration != nullptr) {
    const auto& fields = file.declaration->fields;
    // Whether each open group (by nesting level) shares storage.
    std::vector<bool> group_overlay;
    // The field number of each open group, kept in step with group_overlay.
    std::vector<int32_t> group_index;
    for (size_t i = 0; i < fields.size(); ++i) {
      const data::FieldDescriptor& f = fields[i];
      // Closes groups this field is not inside: a field at nesting 1 keeps only the level-0 entry.
      // Because of the min, a deeper nesting never grows the vectors.
      group_overlay.resize(std::min<size_t>(group_overlay.size(), f.nesting));
      group_index.resize(group_overlay.size());
      StoredField s;
      s.type = static_cast<uint8_t>(f.type);
      s.offset = Narrow(f.offset, &beyond);
      s.name = f.Name();
      s.label = f.label;
      s.count = Narrow(f.ElementCount(), &beyond);
      s.size = Narrow(f.size, &beyond);
      s.number = Narrow(i, &beyond);
      // The first rule that applies wins: an explicit over field; else the previous field, when
      // this one starts at or before it at the same or a shallower nesting; else an overlaying
      // open group. For fields at offsets 10 and 4, both at nesting 0, the second gets overlaid 0.
      if (f.over >= 0) {
        s.overlaid = f.over;
      } else if (i > 0 && f.offset <= fields[i - 1].offset && f.nesting <= fields[i - 1].nesting) {
        s.overlaid = static_cast<int32_t>(i - 1);
      } else {
        // Scanning from level 0 upward picks the outermost open group that overlays.
        for (size_t level = 0; level < group_overlay.size(); ++level) {
          if (group_overlay[level]) {
            s.overlaid = group_index[level];
            break;
          }
        }
      }
      // overlay is the stored 0/1 form of overlaid.
      s.overlay = s.overlaid >= 0 ? 1 : 0;
      if (IsDecimal(s.type)) {
        s.places = f.decimal_places;
        // element_size is clamped to one byte without setting beyond.
        s.element_size = static_cast<uint8_t>(std::min<uint32_t>(f.element_size, 0xFF));
      }
      if (IsString(s.type)) {
        s.element_length = Narrow(f.element_size, &beyond);
        s.picture = f.picture;
      }
      // A type the store does not keep is allowed only on a field that overlays.
      if (!s.overlay && !IsStoredType(s.type)) beyond = true;
      // The group is pushed only after its own overlay was decided, so only the fields after it
      // inherit that overlay. A group at nesting kMaxGroupDepth or deeper marks the declaration
      // beyond limits.
      if (f.type == FieldType::kGroup) {
        if (f.nesting >= limits::kMaxGroupDepth) beyond = true;
        group_overlay.push_back(s.overlay != 0);
        group_index.push_back(static_cast<int32_t>(i));
      }
      d.fields.push_back(std::move(s));
    }
  }

  for (const auto& memo : file.memos) {
    StoredMemo m;
    m.name = memo->external_name;
    m.label = memo->label;
    // Only the binary and blob bits are kept. A blob keeps size 0, which is what
    // DeclarationProblem requires of it.
    m.flags = memo->flags & (stored_memo_flag::kBinary | stored_memo_flag::kBlob);
    if (!m.blob()) {
      if (memo->size > limits::kMaxMemoSize) beyond = true;
      m.size = Narrow(memo->size, &beyond);
    }
    d.memos.push_back(std::move(m));
  }

  // A memo's number is one byte of its segments' keys.
  if (file.memos.size() > limits::kMaxMemos) beyond = true;
  if (file.keys.size() > limits::kMaxKeys) beyond = true;
  for (const auto& key : file.keys) {
    StoredKey k;
    k.name = key->external_name;
    k.label = key->label;
    // The key's low five flag bits are copied as they are; the index and no-components bits are
    // then added from the key's own properties.
    k.flags = static_cast<uint8_t>(key->flags & 0x1F);
    if (key->flags & data::key_flag::kIndex) k.flags |= stored_key_flag::kIndex;
    if (key->IsDynamicIndex()) k.flags |= stored_key_flag::kNoComponents;
    for (int32_t c : key->components) {
      // Components are 1-based field numbers, negative for descending, so -3 gives field 2
      // descending. A number outside the fields, or one naming an array field, sets beyond. A
      // negative result is stored as 0 so the component can still be encoded.
      const int32_t number = (c < 0 ? -c : c) - 1;
      if (number < 0 || static_cast<size_t>(number) >= d.fields.size() ||
          d.fields[static_cast<size_t>(number)].count != 1) {
        beyond = true;
      }
      k.components.push_back({Narrow(static_cast<uint32_t>(std::max(number, 0)), &beyond),
                              static_cast<uint16_t>(c < 0 ? 1 : 0)});
    }
    d.keys.push_back(std::move(k));
  }

  // Version 2 exactly when some memo is a blob, the same rule DeclarationProblem checks.
  d.version = d.has_blob() ? 2 : 1;
  d.beyond_limits = beyond;
  return d;
}

namespace {

// The first field whose overlay flag is not what declaring the fields again
// in order gives (-1 when none): a field overlays when it is declared over
// an earlier field at its offset, starts at or before the previous field at
// the same or a shallower level, or lies in a group that overlays. A group
// holds the fields after it that start inside its bytes.
int32_t FieldWithWrongOverlay(const std::vector<StoredField>& fields) {
  // group_ends holds the end offset of each open group, outermost first; group_overlays holds
  // whether each of those groups overlays.
  std::vector<uint32_t> group_ends;
  std::vector<bool> group_overlays;
  size_t previous_level = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const StoredField& f = fields[i];
    // Groups whose bytes end at or before this field's offset are closed. A group at offset 0 of
    // size 10 holds fields starting at 0 through 9 and is popped by a field at 10.
    while (!group_ends.empty() && f.offset >= group_ends.back()) {
      group_ends.pop_back();
      group_overlays.pop_back();
    }
    // The stored form keeps no nesting, so the level is the number of enclosing groups, derived
    // from their offsets.
    const size_t level = group_ends.size();
    bool overlays =
        std::find(group_overlays.begin(), group_overlays.end(), true) != group_overlays.end();
    if (i > 0 && f.offset <= fields[i - 1].offset && level <= previous_level) overlays = true;
    // An explicit over is not visible in the stored form, so a field marked as overlaying is
    // accepted when any earlier field starts at its offset.
    if (f.overlay != 0) {
      for (size_t j = 0; j < i && !overlays; ++j) overlays = fields[j].offset == f.offset;
    }
    if (overlays != (f.overlay != 0)) return static_cast<int32_t>(i);
    if (f.type == static_cast<uint8_t>(FieldType::kGroup)) {
      // The end is summed in 32 bits, so offset 65535 plus size 1 does not wrap.
      group_ends.push_back(static_cast<uint32_t>(f.offset) + f.size);
      group_overlays.push_back(overlays);
    }
    previous_level = level;
  }
  return -1;
}

}  // namespace

// Runs its checks in a fixed order and returns the first problem found as text; the order only
// decides which message is given.
std::string DeclarationProblem(const TableDeclaration& d) {
  if (d.record_length == 0 || d.record_length > limits::kMaxRecordLength) {
    return "record length " + std::to_string(d.record_length);
  }
  for (size_t i = 0; i < d.fields.size(); ++i) {
    const StoredField& f = d.fields[i];
    const std::string field = "field " + std::to_string(i + 1);
    // Fields must carry numbers 0, 1, 2 and so on, matching their positions.
    if (f.number != i) return field + " has number " + std::to_string(f.number);
    if (!f.overlay && !IsStoredType(f.type)) return field + " has type " + std::to_string(f.type);
    if (f.count == 0) return field + " has no elements";
    // The end is summed in 32 bits: offset 14990 with size 20 ends at 15010, beyond a 15000-byte
    // record.
    if (static_cast<uint32_t>(f.offset) + f.size > d.record_length) {
      return field + " ends at " + std::to_string(static_cast<uint32_t>(f.offset) + f.size) +
             ", beyond the record";
    }
    // Its bytes are whole elements.
    const uint32_t element = IsString(f.type)    ? f.element_length
                             : IsDecimal(f.type) ? f.element_size
                                                 : f.size / f.count;
    // Groups are exempt. For strings, element_length times count must equal size: element_length
    // 10 with count 3 needs size 30. For plain types the element is size/count, so only a
    // remainder fails.
    if (f.type != static_cast<uint8_t>(FieldType::kGroup) && element * f.count != f.size) {
      return field + " is not a whole number of elements";
    }
  }
  if (const int32_t wrong = FieldWithWrongOverlay(d.fields); wrong >= 0) {
    return "field " + std::to_string(wrong + 1) + " is marked " +
           (d.fields[static_cast<size_t>(wrong)].overlay ? "" : "not ") +
           "as an overlay against its place";
  }
  if (d.memos.size() > limits::kMaxMemos) return std::to_string(d.memos.size()) + " memos";
  for (size_t i = 0; i < d.memos.size(); ++i) {
    const StoredMemo& m = d.memos[i];
    // A blob must have size 0; a text memo may be at most kMaxMemoSize bytes.
    if (m.blob() ? m.size != 0 : m.size > limits::kMaxMemoSize) {
      return "memo " + std::to_string(i + 1) + " of size " + std::to_string(m.size);
    }
  }
  if (d.version != (d.has_blob() ? 2 : 1)) return "version " + std::to_string(d.version);
  if (d.keys.size() > limits::kMaxKeys) return std::to_string(d.keys.size()) + " keys";
  for (size_t k = 0; k < d.keys.size(); ++k) {
    const StoredKey& key = d.keys[k];
    // An index declared without components has its components skipped entirely.
    if (key.flags & stored_key_flag::kNoComponents) continue;
    for (const StoredComponent& c : key.components) {
      // Each component must name an existing field with a single element whose type
      // IsKeyComponentType accepts.
      if (c.field >= d.fields.size() || d.fields[c.field].count != 1 ||
          !IsKeyComponentType(static_cast<FieldType>(d.fields[c.field].type))) {
        return "key " + std::to_string(k + 1) + " has a component that names no usable field";
      }
    }
  }
  return {};
}

// Needs an equal record length and equal fields, compared through StoredField::operator==, and the
// same numbers of memos and keys. It then compares memos and keys pairwise in order.
bool Matches(const TableDeclaration& stored, const TableDeclaration& program) {
  if (program.beyond_limits) return false;
  if (stored.record_length != program.record_length || stored.fields != program.fields ||
      stored.memos.size() != program.memos.size() || stored.keys.size() != program.keys.size()) {
    return false;
  }
  for (size_t i = 0; i < stored.memos.size(); ++i) {
    const StoredMemo& a = stored.memos[i];
    const StoredMemo& b = program.memos[i];
    if (a.name != b.name || a.label != b.label) return false;
    // Sizes are compared only when neither memo is a blob; memo flags are never compared.
    if (!a.blob() && !b.blob() && a.size != b.size) return false;
  }
  for (size_t i = 0; i < stored.keys.size(); ++i) {
    const StoredKey& a = stored.keys[i];
    const StoredKey& b = program.keys[i];
    // The primary flag is masked off on both sides, so keys differing only in it still match.
    if (a.name != b.name || a.label != b.label ||
        (a.flags & ~stored_key_flag::kPrimary) != (b.flags & ~stored_key_flag::kPrimary) ||
        a.components != b.components) {
      return false;
    }
  }
  return true;
}

}  // namespace vaultara::store
