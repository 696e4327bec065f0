/*
 * Turns a flat, declaration-ordered field list into the compiled byte string, and reads such a
 * string back through a record declaration builder. Writing walks the fields recursively by
 * nesting level. Each group's members go into their own buffer first, because the group header
 * carries their count and byte length ahead of them. Reading repeats that walk with a
 * little-endian cursor, checks every count, length, dimension and OVER reference, and feeds the
 * builder in the same field order. Any inconsistency abandons the whole read. OVER numbers fields
 * in the order they are finished, groups included.
 */
#include "data/values/compiled_declaration.h"

#include <cstdint>
#include <cstring>

#include "data/values/field_value.h"

namespace vaultara::data {
namespace {

// Extension flag bits. The writer emits present extensions in bit order and the reader consumes
// them in that same order, so PutExtensions and ReadExtensions must stay in step.
constexpr uint8_t kHasName = 0x01;
constexpr uint8_t kHasDimensions = 0x02;
constexpr uint8_t kHasOver = 0x04;
constexpr uint8_t kHasPicture = 0x08;
constexpr uint8_t kHasDecimals = 0x10;
// Deepest group level the reader accepts; the record's own members sit at depth 0.
constexpr int kMaxNesting = 100;
// A string length keeps only 13 bits, so it runs from 0 to 8191; a 300-byte STRING is written as
// the bytes 0x01, 0x2C.
constexpr uint32_t kStringLengthMask = 0x1FFF;

bool IsString(FieldType t) {
  return t == FieldType::kString || t == FieldType::kCString || t == FieldType::kPString;
}

// Little-endian writers: PutU16 of 0x1234 appends 0x34 then 0x12, and PutU32 is two PutU16 calls
// with the low half first.
void PutU8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
void PutU16(std::string& out, uint32_t v) {
  PutU8(out, v);
  PutU8(out, v >> 8);
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v);
  PutU16(out, v >> 16);
}
// A text ends at its zero byte, so a label, name or picture cannot itself hold one.
void PutText(std::string& out, const std::string& text) {
  out += text;
  out.push_back('\0');
}

// OVER counts as present for any index from zero up, and decimal types always carry their size and
// places.
uint8_t FlagsOf(const FieldDescriptor& f) {
  uint8_t flags = 0;
  if (!f.external_name.empty()) flags |= kHasName;
  if (!f.dimensions.empty()) flags |= kHasDimensions;
  if (f.over >= 0) flags |= kHasOver;
  if (!f.picture.empty()) flags |= kHasPicture;
  if (IsDecimalType(f.type)) flags |= kHasDecimals;
  return flags;
}

// The dimension count is one byte and the OVER index two bytes, and decimal size and places are
// one byte each, which bounds what these extensions can carry.
void PutExtensions(std::string& out, const FieldDescriptor& f, uint8_t flags) {
  if (flags & kHasName) PutText(out, f.external_name);
  if (flags & kHasDimensions) {
    PutU8(out, static_cast<uint32_t>(f.dimensions.size()));
    for (uint32_t d : f.dimensions) PutU32(out, d);
  }
  if (flags & kHasOver) PutU16(out, static_cast<uint32_t>(f.over));
  if (flags & kHasPicture) PutText(out, f.picture);
  if (flags & kHasDecimals) {
    PutU8(out, f.element_size);
    PutU8(out, f.decimal_places);
  }
}

// Writes fields[i] (and, for a group, its members); returns the index after.
size_t PutField(std::string& out, const std::vector<FieldDescriptor>& fields, size_t i);

// Writes the run of consecutive fields at one nesting level, starting at first. A group's PutField
// consumes its deeper members, so the loop stops at the first field of any other level and reports
// that index in *end. For example, with levels 0,1,1,0 and a start of 1 at level 1, it writes two
// members and sets *end to 3.
std::string PutMembers(const std::vector<FieldDescriptor>& fields, size_t first, uint16_t nesting,
                       uint32_t* count, size_t* end) {
  std::string members;
  size_t i = first;
  *count = 0;
  while (i < fields.size() && fields[i].nesting == nesting) {
    i = PutField(members, fields, i);
    ++*count;
  }
  *end = i;
  return members;
}

// The descriptor length counts only the members buffer, so the caller writes the group's
// extensions after this header and before the members.
void PutGroupHeader(std::string& out, const std::string& label, uint8_t flags, uint32_t size,
                    uint32_t count, const std::string& members) {
  PutU8(out, static_cast<uint32_t>(FieldType::kGroup));
  PutU8(out, flags);
  PutU32(out, size);
  PutU32(out, count);
  PutU32(out, static_cast<uint32_t>(members.size()));
  PutText(out, label);
}

size_t PutField(std::string& out, const std::vector<FieldDescriptor>& fields, size_t i) {
  const FieldDescriptor& f = fields[i];
  uint8_t flags = FlagsOf(f);
  // A group's members are at its nesting plus one; PutMembers returns the index where the group's
  // next sibling begins.
  if (f.type == FieldType::kGroup) {
    uint32_t count = 0;
    size_t end = 0;
    std::string members =
        PutMembers(fields, i + 1, static_cast<uint16_t>(f.nesting + 1), &count, &end);
    PutGroupHeader(out, f.label, flags, f.size, count, members);
    PutExtensions(out, f, flags);
    out += members;
    return end;
  }
  PutU8(out, static_cast<uint32_t>(f.type));
  PutU8(out, flags);
  if (IsString(f.type)) {
    // Written high byte first, unlike every other number in the format.
    uint32_t length = f.element_size & kStringLengthMask;
    PutU8(out, length >> 8);
    PutU8(out, length);
  }
  PutText(out, f.label);
  PutExtensions(out, f, flags);
  return i + 1;
}

class Reader {
 public:
  // Every read returns false rather than go past the end of the bytes, and the callers turn that
  // into a failed declaration.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool U8(uint32_t* v) {
    if (pos_ >= bytes_.size()) return false;
    *v = static_cast<unsigned char>(bytes_[pos_++]);
    return true;
  }
  bool U16(uint32_t* v) {
    uint32_t lo = 0;
    uint32_t hi = 0;
    if (!U8(&lo) || !U8(&hi)) return false;
    *v = lo | (hi << 8);
    return true;
  }
  bool U32(uint32_t* v) {
    uint32_t lo = 0;
    uint32_t hi = 0;
    if (!U16(&lo) || !U16(&hi)) return false;
    *v = lo | (hi << 16);
    return true;
  }
  // Reads up to the next zero byte and steps past it; if the rest of the bytes has no zero, the
  // read fails.
  bool Text(std::string* text) {
    size_t zero = bytes_.find('\0', pos_);
    if (zero == std::string_view::npos) return false;
    *text = std::string(bytes_.substr(pos_, zero - pos_));
    pos_ = zero + 1;
    return true;
  }
  size_t pos() const { return pos_; }
  bool done() const { return pos_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// The extensions of one field as read. over stays -1 without an OVER extension, which Over treats
// as no overlay.
struct Extensions {
  std::string name;
  std::vector<uint32_t> dimensions;
  int32_t over = -1;
  std::string picture;
  uint32_t element_size = 0;
  uint32_t places = 0;
};

// A dimension count of zero, or any zero dimension, fails. The running product of dimensions may
// not pass 0xFFFFFF: dimensions 4096 and 4096 give 16777216 and are refused.
bool ReadExtensions(Reader& in, uint8_t flags, Extensions* x) {
  if ((flags & kHasName) && !in.Text(&x->name)) return false;
  if (flags & kHasDimensions) {
    uint32_t count = 0;
    if (!in.U8(&count) || count == 0) return false;
    uint64_t product = 1;
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t d = 0;
      if (!in.U32(&d) || d == 0) return false;
      product *= d;
      if (product > 0xFFFFFF) return false;
      x->dimensions.push_back(d);
    }
  }
  uint32_t over = 0;
  if ((flags & kHasOver) && !in.U16(&over)) return false;
  if (flags & kHasOver) x->over = static_cast<int32_t>(over);
  if ((flags & kHasPicture) && !in.Text(&x->picture)) return false;
  if ((flags & kHasDecimals) && (!in.U8(&x->element_size) || !in.U8(&x->places))) return false;
  return true;
}

class DeclarationReader {
 public:
  explicit DeclarationReader(std::string_view bytes) : in_(bytes) {}

  // The outermost item must be a group header; its flags byte is read, but no extensions are read
  // after its label.
  std::optional<RecordDeclaration> Read() {
    uint32_t type = 0;
    if (!in_.U8(&type) || type != static_cast<uint32_t>(FieldType::kGroup)) return std::nullopt;
    uint32_t flags = 0;
    uint32_t size = 0;
    uint32_t count = 0;
    uint32_t length = 0;
    std::string label;
    if (!in_.U8(&flags) || !in_.U32(&size) || !in_.U32(&count) || !in_.U32(&length) ||
        !in_.Text(&label)) {
      return std::nullopt;
    }
    // The stored descriptor length must equal the bytes the members used, and nothing may follow
    // them. After that, the builder's computed record length must equal the stored size.
    size_t start = in_.pos();
    if (!Members(count, 0)) return std::nullopt;
    if (in_.pos() - start != length || !in_.done()) return std::nullopt;
    RecordDeclaration d = builder_.Build();
    if (d.record_length != size) return std::nullopt;
    return d;
  }

 private:
  bool Members(uint32_t count, int depth) {
    for (uint32_t k = 0; k < count; ++k) {
      if (!Field(depth)) return false;
    }
    return true;
  }

  // Numeric types take their size from FixedElementSize, strings from their two length bytes, and
  // decimals from the decimals extension. A size of zero is refused except for memos and blobs, so
  // an array or unknown type code fails here.
  bool Field(int depth) {
    uint32_t type = 0;
    uint32_t flags = 0;
    if (!in_.U8(&type) || !in_.U8(&flags)) return false;
    auto t = static_cast<FieldType>(type);
    if (t == FieldType::kGroup) return Group(depth, static_cast<uint8_t>(flags));
    uint32_t element_size = FixedElementSize(t);
    if (IsString(t)) {
      uint32_t hi = 0;
      uint32_t lo = 0;
      if (!in_.U8(&hi) || !in_.U8(&lo)) return false;
      element_size = ((hi << 8) | lo) & kStringLengthMask;
    }
    std::string label;
    Extensions x;
    if (!in_.Text(&label) || !ReadExtensions(in_, static_cast<uint8_t>(flags), &x)) return false;
    if (IsDecimalType(t)) element_size = x.element_size;
    if (element_size == 0 && t != FieldType::kMemo && t != FieldType::kBlob) return false;
    // OVER is registered with the builder before the field itself is added, and Finish runs
    // afterwards, the same order Group uses.
    if (!Over(x.over)) return false;
    builder_.Field(t, label, element_size, x.dimensions);
    Finish(x);
    return true;
  }

  // The record's members are at depth 0, so a group at depth 99 may still hold members at 100, but
  // a group at depth 100 is refused.
  bool Group(int depth, uint8_t flags) {
    if (depth + 1 > kMaxNesting) return false;
    uint32_t size = 0;
    uint32_t count = 0;
    uint32_t length = 0;
    std::string label;
    Extensions x;
    if (!in_.U32(&size) || !in_.U32(&count) || !in_.U32(&length) || !in_.Text(&label) ||
        !ReadExtensions(in_, flags, &x) || !Over(x.over)) {
      return false;
    }
    builder_.BeginGroup(label, x.dimensions);
    Finish(x);
    size_t start = in_.pos();
    // The group's own descriptor length must match the bytes its members consumed, so a member
    // count that reads too few or too many members fails.
    if (!Members(count, depth + 1) || in_.pos() - start != length) return false;
    builder_.EndGroup();
    return true;
  }

  // OVER may only name a field already finished, because fields_ counts them. The first field
  // therefore cannot overlay anything, and since a group checks OVER before Finish, it cannot name
  // itself.
  bool Over(int32_t over) {
    if (over < 0) return true;
    if (over >= fields_) return false;
    builder_.OverIndex(over);
    return true;
  }

  // Applies the optional name, picture and places to the field just added, then numbers it for
  // later OVER references; places of 0 are not passed on.
  void Finish(const Extensions& x) {
    if (!x.name.empty()) builder_.Named(x.name);
    if (!x.picture.empty()) builder_.WithPicture(x.picture);
    if (x.places != 0) builder_.Places(static_cast<uint8_t>(x.places));
    ++fields_;
  }

  Reader in_;
  RecordDeclarationBuilder builder_;
  int32_t fields_ = 0;
};

}  // namespace

// The record itself is written as a group with an empty label, flags 0 and the declaration's
// record length as its size; its members are the fields at nesting 0.
std::string CompileDeclaration(const RecordDeclaration& declaration) {
  uint32_t count = 0;
  size_t end = 0;
  std::string members = PutMembers(declaration.fields, 0, 0, &count, &end);
  std::string out;
  PutGroupHeader(out, "", 0, declaration.record_length, count, members);
  out += members;
  return out;
}

// Each call builds its own reader, builder and field counter.
std::optional<RecordDeclaration> ReadDeclaration(std::string_view compiled) {
  return DeclarationReader(compiled).Read();
}

}  // namespace vaultara::data
