/*
 * Converts store table declarations to and from the JSON form the shell shows and reads. Writing
 * maps each stored field, memo and key to an object, naming types through one shared table and
 * converting texts from Windows-1252 to UTF-8. Reading goes through a Reader that keeps the first
 * error found. Fields are read before memos and keys, because key components are resolved by the
 * field names collected on the way, and groups are closed by tracking byte offsets. The result
 * comes from rebuilding the stored declaration from a control block filled as the store itself
 * would fill one.
 */
#include "shell/declaration_json.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "data/files/file_control_block.h"
#include "data/values/field_value.h"
#include "data/values/record_declaration.h"
#include "platform/code_page.h"

namespace vaultara::app {

namespace {

using data::FieldType;

struct TypeName {
  FieldType type;
  const char* name;
};
// Used in both directions, so a type named here can be both written and read back.
constexpr std::array<TypeName, 15> kTypeNames = {{
    {FieldType::kByte, "BYTE"},
    {FieldType::kShort, "SHORT"},
    {FieldType::kUShort, "USHORT"},
    {FieldType::kDate, "DATE"},
    {FieldType::kTime, "TIME"},
    {FieldType::kLong, "LONG"},
    {FieldType::kULong, "ULONG"},
    {FieldType::kSReal, "SREAL"},
    {FieldType::kReal, "REAL"},
    {FieldType::kDecimal, "DECIMAL"},
    {FieldType::kPDecimal, "PDECIMAL"},
    {FieldType::kString, "STRING"},
    {FieldType::kCString, "CSTRING"},
    {FieldType::kPString, "PSTRING"},
    {FieldType::kGroup, "GROUP"},
}};

std::string TypeNameOf(uint8_t type) {
  for (const TypeName& t : kTypeNames) {
    if (static_cast<uint8_t>(t.type) == type) return t.name;
  }
  // An unknown type is written as "TYPE" plus its number, for example "TYPE99"; TypeNamed does not
  // accept this form, so such a declaration cannot be read back.
  return "TYPE" + std::to_string(type);
}

std::optional<FieldType> TypeNamed(const std::string& name) {
  for (const TypeName& t : kTypeNames) {
    if (name == t.name) return t.type;
  }
  return std::nullopt;
}

// Declarations hold Windows-1252, and JSON texts are UTF-8; Reader::TextOf does the reverse
// conversion.
Json Text(const std::string& windows1252) {
  return Json(platform::Utf8FromWindows1252(windows1252));
}

Json Count(uint64_t n) { return Json(n); }

// The name a memo or key is shown by, and its label when that differs.
void AddNames(const std::string& name, const std::string& label, Json& object) {
  AddMember(object, "name", Text(name.empty() ? label : name));
  if (!name.empty() && name != label) AddMember(object, "label", Text(label));
}

// Only the members that matter for the type are written: a length and picture for texts, digits
// and places for decimals, and a per-element size for groups.
Json FieldJson(const store::StoredField& f) {
  Json field = Json::object();
  AddMember(field, "name", Text(f.name));
  AddMember(field, "type", Json(TypeNameOf(f.type)));
  const auto type = static_cast<FieldType>(f.type);
  if (data::IsTextType(type)) {
    AddMember(field, "length", Count(f.element_length));
    if (!f.picture.empty()) AddMember(field, "picture", Text(f.picture));
  } else if (type == FieldType::kDecimal || type == FieldType::kPDecimal) {
    // A decimal element of n bytes holds 2n − 1 digits: 4 bytes give "size" 7, which the reader
    // turns back into 7 / 2 + 1 = 4 bytes.
    AddMember(field, "size", Count(2u * f.element_size - 1));
    AddMember(field, "places", Count(f.places));
  } else if (type == FieldType::kGroup) {
    // The stored size covers every element, so it is divided by the count; a count of zero leaves
    // the size undivided rather than dividing by zero.
    AddMember(field, "size", Count(f.count > 0 ? f.size / f.count : f.size));
  }
  if (f.count > 1) AddMember(field, "count", Count(f.count));
  if (f.overlay) AddMember(field, "overlay", Json(true));
  return field;
}

Json MemoJson(const store::StoredMemo& m) {
  Json memo = Json::object();
  AddNames(m.name, m.label, memo);
  // A blob has no size member, which is the form ReadMemos requires when "blob" is true.
  if (m.blob()) {
    AddMember(memo, "blob", Json(true));
  } else {
    AddMember(memo, "size", Count(m.size));
  }
  AddMember(memo, "binary", Json(m.binary()));
  return memo;
}

Json KeyJson(const store::StoredKey& k, const std::vector<store::StoredField>& fields) {
  namespace s = store::stored_key_flag;
  Json key = Json::object();
  AddNames(k.name, k.label, key);
  Json components = Json::array();
  for (const store::StoredComponent& c : k.components) {
    const std::string name =
        c.field < fields.size() ? fields[c.field].name : "#" + std::to_string(c.field + 1);
    components.push_back(Text((c.descending ? "-" : "+") + name));
  }
  AddMember(key, "components", std::move(components));
  AddMember(key, "primary", Json((k.flags & s::kPrimary) != 0));
  AddMember(key, "dup", Json((k.flags & s::kDuplicates) != 0));
  AddMember(key, "opt", Json((k.flags & s::kOptional) != 0));
  AddMember(key, "nocase", Json((k.flags & s::kNoCase) != 0));
  // "index" is written only when set, while the other four flags are always written.
  if (k.flags & s::kIndex) AddMember(key, "index", Json(true));
  return key;
}

// ---- Reading -----------------------------------------------------------

class Reader {
 public:
  // Holds a reference to the caller's string, so the Reader must not outlive it.
  explicit Reader(std::string* error) : error_(*error) {}

  // Keeps only the first message, so later failures reported while unwinding do not replace the
  // root cause.
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    return false;
  }

  // A Windows-1252 text from a JSON member that must be a text.
  bool TextOf(const Json& object, const char* member, bool required, std::string* out,
              const std::string& where) {
    const Json* value = FindMember(object, member);
    if (value == nullptr) {
      // A missing optional member leaves *out as the caller set it.
      return required ? Fail(where + ": \"" + member + "\" is missing") : true;
    }
    if (!value->is_string()) return Fail(where + ": \"" + member + "\" must be a text");
    std::optional<std::string> text =
        platform::Windows1252FromUtf8(value->get_ref<const std::string&>());
    if (!text) return Fail(where + ": \"" + member + "\" holds a character Windows-1252 lacks");
    *out = *text;
    return true;
  }

  // The bounds are inclusive, and a missing optional member leaves *out at the caller's default.
  bool NumberOf(const Json& object, const char* member, int64_t low, int64_t high, bool required,
                int64_t* out, const std::string& where) {
    const Json* value = FindMember(object, member);
    if (value == nullptr) {
      return required ? Fail(where + ": \"" + member + "\" is missing") : true;
    }
    // JsonInteger also accepts exact whole reals such as 5.0 or 1e3.
    const std::optional<int64_t> n = JsonInteger(*value);
    if (!n || *n < low || *n > high) {
      return Fail(where + ": \"" + member + "\" must be a whole number from " +
                  std::to_string(low) + " to " + std::to_string(high));
    }
    *out = *n;
    return true;
  }

  bool FlagOf(const Json& object, const char* member, bool* out, const std::string& where) {
    const Json* value = FindMember(object, member);
    if (value == nullptr) return true;
    if (!value->is_boolean()) return Fail(where + ": \"" + member + "\" must be true or false");
    *out = value->get<bool>();
    return true;
  }

  // The object must already be known to be an object, since get_ref on any other type throws.
  bool Only(const Json& object, std::initializer_list<const char*> allowed,
            const std::string& where) {
    for (const auto& item : object.get_ref<const Json::object_t&>()) {
      const std::string& member = item.first;
      if (std::none_of(allowed.begin(), allowed.end(),
                       [&](const char* name) { return member == name; })) {
        return Fail(where + ": unknown member \"" + member + "\"");
      }
    }
    return true;
  }

  // Calls read(item, where) for each item of list, which must be an object
  // holding no member but those allowed; where names it ("field 2") for
  // errors. False as soon as an item is refused.
  template <typename Read>
  bool EachObject(const Json& list, const char* what, std::initializer_list<const char*> allowed,
                  Read&& read) {
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& item = list[i];
      // Items are numbered from 1 in messages: the first item is "field 1".
      const std::string where = std::string(what) + " " + std::to_string(i + 1);
      if (!item.is_object()) return Fail(where + ": must be an object");
      if (!Only(item, allowed, where) || !read(item, where)) return false;
    }
    return true;
  }

  // An absent member gives nullptr without an error, and a member of the wrong type also gives
  // nullptr but records an error, so the caller tells the two apart by checking the error string.
  const Json* ListOf(const Json& json, const char* member) {
    const Json* list = FindMember(json, member);
    if (list != nullptr && !list->is_array()) {
      Fail(std::string("\"") + member + "\" must be a list");
      return nullptr;
    }
    return list;
  }

 private:
  std::string& error_;
};

bool ReadFields(Reader& r, const Json& list, data::RecordDeclarationBuilder* builder,
                std::vector<std::string>* names) {
  uint32_t offset = 0;
  // A stack of byte offsets at which each open group ends, innermost last.
  std::vector<uint32_t> group_ends;
  return r.EachObject(
      list, "field", {"name", "label", "type", "length", "size", "places", "count", "picture"},
      [&](const Json& f, const std::string& where) {
        std::string name, label, type_name, picture;
        if (!r.TextOf(f, "name", true, &name, where) ||
            !r.TextOf(f, "label", false, &label, where) ||
            !r.TextOf(f, "type", true, &type_name, where) ||
            !r.TextOf(f, "picture", false, &picture, where)) {
          return false;
        }
        if (name.empty()) return r.Fail(where + ": the name is empty");
        const std::optional<FieldType> type = TypeNamed(type_name);
        if (!type) return r.Fail(where + ": unknown type \"" + type_name + "\"");
        int64_t count = 1;
        if (!r.NumberOf(f, "count", 1, 65535, false, &count, where)) return false;
        // Before a field is added, every group it starts at or beyond is closed. For a GROUP of
        // size 8 at offset 0 followed by two LONGs, the second LONG ends at offset 8, so the field
        // after it closes the group.
        while (!group_ends.empty() && offset >= group_ends.back()) {
          builder->EndGroup();
          group_ends.pop_back();
        }
        std::vector<uint32_t> dimensions;
        if (count > 1) dimensions.push_back(static_cast<uint32_t>(count));
        // The builder is given the label when there is one, and the name is attached afterwards by
        // Named.
        const std::string program_name = label.empty() ? name : label;
        uint32_t element = 0;
        if (*type == FieldType::kGroup) {
          int64_t size = 0;
          if (!r.NumberOf(f, "size", 1, 15000, true, &size, where)) return false;
          if (count > 1) return r.Fail(where + ": an array of groups cannot be declared in JSON");
          builder->BeginGroup(program_name, dimensions);
          // The group itself adds nothing to the offset, since its element stays 0, and the fields
          // declared after it move the offset towards this end.
          group_ends.push_back(offset + static_cast<uint32_t>(size));
        } else if (data::IsTextType(*type)) {
          int64_t length = 0;
          if (!r.NumberOf(f, "length", 1, 15000, true, &length, where)) return false;
          element = static_cast<uint32_t>(length);
          builder->Field(*type, program_name, element, dimensions);
          if (!picture.empty()) builder->WithPicture(picture);
        } else if (*type == FieldType::kDecimal || *type == FieldType::kPDecimal) {
          int64_t digits = 0, places = 0;
          if (!r.NumberOf(f, "size", 1, 31, true, &digits, where) ||
              !r.NumberOf(f, "places", 0, digits, false, &places, where)) {
            return false;
          }
          // Digits are packed two to a byte plus one: 7 digits take 4 bytes, and 8 digits take 5,
          // the same as 9.
          element = static_cast<uint32_t>(digits / 2 + 1);
          builder->Field(*type, program_name, element, dimensions)
              .Places(static_cast<uint8_t>(places));
        } else {
          element = data::FixedElementSize(*type);
          builder->Field(*type, program_name, element, dimensions);
        }
        if (!label.empty() && label != name) builder->Named(name);
        // This offset drives only the closing of groups above.
        offset += element * static_cast<uint32_t>(count);
        // Groups are pushed too, so each name's position plus one is the field number that
        // ReadKeys gives to components.
        names->push_back(name);
        return true;
      });
}

bool ReadMemos(Reader& r, const Json& list, data::FileControlBlock* file) {
  return r.EachObject(
      list, "memo", {"name", "label", "size", "binary", "blob"},
      [&](const Json& m, const std::string& where) {
        std::string name, label;
        bool binary = false, blob = false;
        int64_t size = 0;
        // "blob" is read before "size" because it decides whether the size is required and whether
        // 0 is allowed.
        if (!r.TextOf(m, "name", true, &name, where) ||
            !r.TextOf(m, "label", false, &label, where) || !r.FlagOf(m, "binary", &binary, where) ||
            !r.FlagOf(m, "blob", &blob, where) ||
            !r.NumberOf(m, "size", blob ? 0 : 1, data::MemoControlBlock::kMaxSize, !blob, &size,
                        where)) {
          return false;
        }
        uint8_t flags = 0;
        if (binary) flags |= data::memo_flag::kBinary;
        if (blob) flags |= data::memo_flag::kBlob;
        // A label that is empty or equal to the name counts as no label; the label then takes the
        // first argument and the name the last, and otherwise the name goes first with an empty
        // last argument.
        const bool labelled = !label.empty() && label != name;
        file->AddMemo(labelled ? label : name, blob ? 0 : static_cast<uint32_t>(size), flags,
                      labelled ? name : std::string());
        return true;
      });
}

bool ReadKeys(Reader& r, const Json& list, const std::vector<std::string>& fields,
              data::FileControlBlock* file) {
  return r.EachObject(
      list, "key", {"name", "label", "components", "primary", "dup", "opt", "nocase", "index"},
      [&](const Json& k, const std::string& where) {
        std::string name, label;
        bool primary = false, dup = false, opt = false, nocase = false, index = false;
        if (!r.TextOf(k, "name", true, &name, where) ||
            !r.TextOf(k, "label", false, &label, where) ||
            !r.FlagOf(k, "primary", &primary, where) || !r.FlagOf(k, "dup", &dup, where) ||
            !r.FlagOf(k, "opt", &opt, where) || !r.FlagOf(k, "nocase", &nocase, where) ||
            !r.FlagOf(k, "index", &index, where)) {
          return false;
        }
        // Unlike fields and memos, a key must carry its components, and an empty list passes this
        // check.
        const Json* parts = FindMember(k, "components");
        if (parts == nullptr || !parts->is_array()) {
          return r.Fail(where + ": \"components\" must be a list");
        }
        std::vector<int32_t> components;
        for (const Json& part : *parts) {
          std::optional<std::string> text =
              part.is_string() ? platform::Windows1252FromUtf8(part.get_ref<const std::string&>())
                               : std::nullopt;
          if (!text || text->empty()) return r.Fail(where + ": a component must be a field name");
          bool descending = false;
          // A leading "+" or "-" is removed before lookup, and a name with neither is ascending.
          if ((*text)[0] == '+' || (*text)[0] == '-') {
            descending = (*text)[0] == '-';
            text->erase(0, 1);
          }
          auto found = std::find(fields.begin(), fields.end(), *text);
          // The message quotes the component as given, sign included.
          if (found == fields.end())
            return r.Fail(where + ": no field \"" + part.get<std::string>() + "\"");
          const auto number = static_cast<int32_t>(found - fields.begin()) + 1;
          // Field numbers are one-based, and a descending component is negated: the third field
          // descending becomes −3.
          components.push_back(descending ? -number : number);
        }
        namespace kf = data::key_flag;
        uint32_t flags = 0;
        if (primary) flags |= kf::kPrimary;
        if (dup) flags |= kf::kDup;
        if (opt) flags |= kf::kOpt;
        if (nocase) flags |= kf::kNoCase;
        if (index) flags |= kf::kIndex;
        const bool labelled = !label.empty() && label != name;
        file->AddKey(labelled ? label : name, flags, components, labelled ? name : std::string());
        return true;
      });
}

// Lays one section out as `schema` prints it: the items one a line, lined
// up under the first.
void AppendSection(const char* name, const Json& items, bool last, std::string* out) {
  std::string head = std::string("\"") + name + "\": ";
  *out += head + "[";
  // The indent is one column for the leading "{" or space, plus the head, plus one for "[", which
  // puts each item under the first; for "fields" that makes 12 spaces. An empty section comes out
  // as "[]".
  const std::string indent(1 + head.size() + 1, ' ');
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) *out += ",\n" + indent;
    *out += WriteJson(items[i]);
  }
  *out += last ? "]" : "],\n ";
}

}  // namespace

Json DeclarationToJson(const store::TableDeclaration& declaration, bool owner) {
  Json json = Json::object();
  Json fields = Json::array();
  for (const store::StoredField& f : declaration.fields) fields.push_back(FieldJson(f));
  Json memos = Json::array();
  for (const store::StoredMemo& m : declaration.memos) memos.push_back(MemoJson(m));
  Json keys = Json::array();
  for (const store::StoredKey& k : declaration.keys) keys.push_back(KeyJson(k, declaration.fields));
  AddMember(json, "fields", std::move(fields));
  AddMember(json, "memos", std::move(memos));
  AddMember(json, "keys", std::move(keys));
  AddMember(json, "owner", Json(owner));
  return json;
}

std::string SchemaText(const store::TableDeclaration& declaration, bool owner) {
  const Json json = DeclarationToJson(declaration, owner);
  std::string out = "{";
  // The dereferences cannot be null, because DeclarationToJson always adds these three members.
  AppendSection("fields", *FindMember(json, "fields"), false, &out);
  AppendSection("memos", *FindMember(json, "memos"), false, &out);
  AppendSection("keys", *FindMember(json, "keys"), false, &out);
  out += std::string("\"owner\": ") + (owner ? "true" : "false") + "}\n";
  return out;
}

bool DeclarationFromJson(const Json& json, store::TableDeclaration* declaration, bool* owner,
                         std::string* error) {
  error->clear();
  Reader r(error);
  if (!json.is_object()) return r.Fail("a declaration must be an object");
  if (!r.Only(json, {"fields", "memos", "keys", "owner"}, "the declaration")) return false;
  *owner = false;
  if (!r.FlagOf(json, "owner", owner, "the declaration")) return false;
  const Json* fields = r.ListOf(json, "fields");
  const Json* memos = r.ListOf(json, "memos");
  const Json* keys = r.ListOf(json, "keys");
  // ListOf records a wrong type without stopping, so all three lists are checked before any is
  // read.
  if (!error->empty()) return false;
  data::RecordDeclarationBuilder builder;
  std::vector<std::string> names;
  if (fields != nullptr && !ReadFields(r, *fields, &builder, &names)) return false;
  // The record is built only after every field has been read, and file points at it only until
  // FromControlBlock below has copied what it needs.
  const data::RecordDeclaration record = builder.Build();
  data::FileControlBlock file;
  file.declaration = &record;
  file.record_length = record.record_length;
  if (memos != nullptr && !ReadMemos(r, *memos, &file)) return false;
  if (keys != nullptr && !ReadKeys(r, *keys, names, &file)) return false;
  // Keys alone are refused, since they need fields for their components.
  if (record.fields.empty() && file.memos.empty()) {
    return r.Fail("a declaration needs at least one field or memo");
  }
  *declaration = store::TableDeclaration::FromControlBlock(file);
  if (declaration->beyond_limits) return r.Fail("the declaration goes beyond the store's limits");
  return true;
}

}  // namespace vaultara::app
