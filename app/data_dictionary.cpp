/*
 * Builds the program's data dictionary: record declarations, file control blocks and key notes for
 * PRO, TYP, VEN and DUM and the aliases TYPA and VENA. All of them are bound to the blank-padded
 * global variables that hold their store names and owner. Declare sets up one table: a field
 * function feeds a RecordDeclarationBuilder through FieldNames, and keys and memo go onto the file
 * control block under the store's prefix while KeyInfo keeps the program's. DictionaryTable's
 * accessors then read and write the raw record buffer by case-insensitive label. The
 * DataDictionary setters write the globals that the control blocks point at.
 */
#include "app/data_dictionary.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "data/expressions/expression_scope.h"
#include "data/expressions/expression_variable.h"
#include "data/files/statements.h"
#include "data/text/text_variable.h"
#include "platform/secret.h"

namespace vaultara::app {

namespace {

using data::key_flag::kDup;
using data::key_flag::kNoCase;
using data::key_flag::kOpt;
using data::key_flag::kPrimary;

// Wraps a fixed-length buffer as a text variable of its full length N; the variable points into
// the buffer, so the buffer must outlive it.
template <size_t N>
data::TextVariable Bound(std::array<char, N>& text) {
  return data::TextVariable{text.data(), static_cast<int32_t>(N)};
}

// The span overload serves the master password, which lives in locked memory rather than an array.
template <size_t N>
data::TextVariable Bound(std::span<char, N> text) {
  return data::TextVariable{text.data(), static_cast<int32_t>(N)};
}

// Equal length first, then byte by byte through toupper: "pro:sysid" matches "PRO:SYSID". The cast
// to unsigned char keeps toupper defined for bytes above 127.
bool SameLabel(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// One key as the dictionary declares it: its name (on the table itself),
// description, attributes, components (1-based field numbers) and whether
// it is numbered automatically.
struct KeyDeclaration {
  const char* name;  // without the prefix: "K__", "K_NAME", ...
  const char* description;
  uint32_t flags;
  std::vector<int32_t> components;
  bool auto_number;
};

// Declares table (prefix) with the fields of build, the keys and the memo of
// the table named by store_prefix: for an alias, the aliased table's
// names go to the store (see KeyInfo).
template <typename Fields>
void Declare(DictionaryTable& table, const std::string& prefix, const std::string& store_prefix,
             data::FileDriver& driver, data::TextVariable name, data::TextVariable owner,
             Fields fields, const std::vector<KeyDeclaration>& keys, const char* memo,
             const std::vector<std::string>& descriptions = {}) {
  table.prefix = prefix;
  data::RecordDeclarationBuilder builder;
  fields(builder, prefix, store_prefix);
  table.declaration = builder.Build();
  // The buffer gets its final size before the control block takes its data() pointer; resizing it
  // later would leave file.record dangling.
  table.record.assign(table.declaration.record_length, '\0');
  data::FileControlBlock& file = table.file;
  file.driver = &driver;
  file.name = name;
  file.owner = owner;
  file.attributes = kTableAttributes;
  file.declaration = &table.declaration;
  file.record = table.record.data();
  file.record_length = table.declaration.record_length;
  // Each key goes onto the control block under the store's name and into KeyInfo under the
  // program's. A description at the same index in descriptions replaces the declared one, which is
  // how an alias gets its own descriptions.
  for (size_t i = 0; i < keys.size(); ++i) {
    const KeyDeclaration& declared = keys[i];
    data::KeyControlBlock& key =
        file.AddKey(store_prefix + ":" + declared.name, declared.flags, declared.components);
    table.keys.push_back(KeyInfo{&key, prefix + ":" + declared.name,
                                 i < descriptions.size() ? descriptions[i] : declared.description,
                                 declared.auto_number});
  }
  // Only a table given a memo name gets a memo, and it is labelled with the store's prefix.
  if (memo != nullptr) file.AddMemo(store_prefix + ":" + memo, 8000);
  // Replaces the zero fill with the cleared form: zero numbers, blank strings.
  table.ClearBuffer();
}

// Declares fields as prefix:name for the program; for an alias the store
// sees the aliased table's names (store_prefix:name) through NAME.
struct FieldNames {
  data::RecordDeclarationBuilder& b;
  const std::string& prefix;
  const std::string& store_prefix;

  std::string Label(const char* name) const { return prefix + ":" + name; }
  void Aliased(const char* name) const {
    if (prefix != store_prefix) b.Named(store_prefix + ":" + name);
  }
  FieldNames& Long(const char* name) {
    b.Long(Label(name));
    Aliased(name);
    return *this;
  }
  FieldNames& String(const char* name, uint32_t length) {
    b.String(Label(name), length);
    Aliased(name);
    return *this;
  }
};

// The field order fixes the 1-based numbers that ProductKeys uses: SYSID 1, VENSYSID 2, TYPSYSID
// 3, NAME 4, so K_VENNAME {2, 4} is vendor then name.
void ProductFields(data::RecordDeclarationBuilder& b, const std::string& p, const std::string& s) {
  FieldNames{b, p, s}
      .Long("SYSID")
      .Long("VENSYSID")
      .Long("TYPSYSID")
      .String("NAME", 60)
      .String("USERID", 255)
      .String("PASSWORD", 255)
      .Long("EXPIREDATE");
}

// SYSID 1, PARENTS 2, TYPETYPE 3, NAME 4: K_NAME {3, 4} orders by kind then name, and K_PARENTNAME
// {2, 4} by parent then name.
void TypeFields(data::RecordDeclarationBuilder& b, const std::string& p, const std::string& s) {
  FieldNames{b, p, s}
      .Long("SYSID")
      .Long("PARENTS")
      .Long("TYPETYPE")
      .String("NAME", 60)
      .String("DESCRIPTION", 100);
}

// SYSID 1 and NAME 2, the components of K__ and K_NAME.
void VendorFields(data::RecordDeclarationBuilder& b, const std::string& p, const std::string& s) {
  FieldNames{b, p, s}
      .Long("SYSID")
      .String("NAME", 60)
      .String("ADDRESS", 500)
      .String("PHONE", 60)
      .String("FAX", 60)
      .String("EMAIL", 60)
      .String("URL", 100);
}

void DummyFields(data::RecordDeclarationBuilder& b, const std::string& p, const std::string& s) {
  FieldNames{b, p, s}.Long("SYSID").String("NAME", 60);
}

// Built once on first use; only K__ is primary and auto-numbered, and the other keys allow
// duplicates.
const std::vector<KeyDeclaration>& ProductKeys() {
  static const std::vector<KeyDeclaration> keys = {
      {"K__", "Primary Key", kPrimary | kNoCase | kOpt, {1}, true},
      {"K_VENNAME", "PRO:K_VENName", kDup | kNoCase | kOpt, {2, 4}, false},
      {"K_TYPNAME", "PRO:K_TYPName", kDup | kNoCase | kOpt, {3, 4}, false},
      {"K_NAME", "PRO:K_Name", kDup | kNoCase | kOpt, {4}, false},
  };
  return keys;
}

const std::vector<KeyDeclaration>& TypeKeys() {
  // K_NAME lacks kDup, so the store refuses a second category with the same kind and name as
  // compared under kNoCase.
  static const std::vector<KeyDeclaration> keys = {
      {"K__", "TYP:K__", kPrimary | kNoCase | kOpt, {1}, true},
      {"K_NAME", "By Name", kNoCase | kOpt, {3, 4}, false},
      {"K_PARENTNAME", "By Parent SysID, Name", kDup | kNoCase | kOpt, {2, 4}, false},
  };
  return keys;
}

const std::vector<KeyDeclaration>& VendorKeys() {
  static const std::vector<KeyDeclaration> keys = {
      {"K__", "Primary Key", kPrimary | kNoCase | kOpt, {1}, true},
      {"K_NAME", "VEN:K_Name", kDup | kNoCase | kOpt, {2}, false},
  };
  return keys;
}

const std::vector<KeyDeclaration>& DummyKeys() {
  static const std::vector<KeyDeclaration> keys = {
      {"K__", "Primary Key", kPrimary | kNoCase | kOpt, {1}, true},
  };
  return keys;
}

}  // namespace

std::string_view CategoryKindName(int32_t kind) {
  return kind == kCategoryKind ? "Product Categories" : "";
}

DictionaryTable::~DictionaryTable() = default;

// Linear search of the declaration's fields; an unknown label throws instead of returning a stray
// field.
const data::FieldDescriptor& DictionaryTable::Field(std::string_view label) const {
  for (const data::FieldDescriptor& field : declaration.fields) {
    if (SameLabel(field.label, label)) return field;
  }
  throw std::out_of_range("no field " + std::string(label));
}

data::KeyControlBlock& DictionaryTable::Key(std::string_view label) {
  for (const KeyInfo& info : keys) {
    // Accepts either the program's label or the control block's: on TYPA, both "TYPA:K_NAME" and
    // "TYP:K_NAME" find TYPA's own key, since only this table's keys are searched.
    if (SameLabel(info.label, label) || SameLabel(info.key->label, label)) return *info.key;
  }
  throw std::out_of_range("no key " + std::string(label));
}

data::MemoControlBlock& DictionaryTable::Memo(std::string_view label) {
  for (auto& memo : file.memos) {
    const std::string_view name = memo->label;
    const size_t colon = name.find(':');
    // Also matches the memo's label with its prefix replaced by this table's. On VENA, "VEN:NOTES"
    // becomes "VENA:NOTES", because substr(colon) keeps the colon.
    if (SameLabel(name, label) || (colon != std::string_view::npos &&
                                   SameLabel(prefix + std::string(name.substr(colon)), label))) {
      return *memo;
    }
  }
  throw std::out_of_range("no memo " + std::string(label));
}

int32_t DictionaryTable::GetLong(std::string_view label) const {
  int32_t value;
  // Copies 4 bytes in machine byte order with no check of the field's type; memcpy avoids
  // misaligned access into the record.
  std::memcpy(&value, record.data() + Field(label).offset, 4);
  return value;
}

void DictionaryTable::SetLong(std::string_view label, int32_t value) {
  std::memcpy(record.data() + Field(label).offset, &value, 4);
}

std::string DictionaryTable::GetText(std::string_view label) const {
  const data::FieldDescriptor& field = Field(label);
  return std::string(
      data::TrimRight(std::string_view(record.data() + field.offset, field.element_size)));
}

void DictionaryTable::SetText(std::string_view label, std::string_view text) {
  const data::FieldDescriptor& field = Field(label);
  char* at = record.data() + field.offset;
  // Blanks the whole field, then copies at most element_size bytes, so 70 characters into the
  // 60-byte NAME keep the first 60.
  std::memset(at, ' ', field.element_size);
  std::memcpy(at, text.data(), std::min<size_t>(text.size(), field.element_size));
}

void DictionaryTable::ClearBuffer() {
  data::ClearRecord(declaration, record.data(), 0);
  // Memos are blanked with spaces, matching the blank strings that ClearRecord leaves.
  for (auto& memo : file.memos) std::fill(memo->buffer.begin(), memo->buffer.end(), ' ');
}

DictionaryGlobals::DictionaryGlobals() {
  // Every text global starts as spaces, the form that TrimRight reads back as empty.
  std::fill(master_password.begin(), master_password.end(), ' ');
  password_file_name.fill(' ');
  products_table_name.fill(' ');
  types_table_name.fill(' ');
  vendors_table_name.fill(' ');
  dummy_table_name.fill(' ');
}

DataDictionary::DataDictionary(data::FileDriver& driver) {
  // One owner variable, the locked master password, is shared by all six tables.
  const data::TextVariable owner = Bound(globals.master_password);
  Declare(pro, "PRO", "PRO", driver, Bound(globals.products_table_name), owner, ProductFields,
          ProductKeys(), "NOTES");
  Declare(typ, "TYP", "TYP", driver, Bound(globals.types_table_name), owner, TypeFields, TypeKeys(),
          nullptr);
  Declare(ven, "VEN", "VEN", driver, Bound(globals.vendors_table_name), owner, VendorFields,
          VendorKeys(), "NOTES");
  Declare(dum, "DUM", "DUM", driver, Bound(globals.dummy_table_name), owner, DummyFields,
          DummyKeys(), nullptr);
  // TYPA and VENA share their aliased tables' name variables and store prefix, so they open the
  // same store tables under their own program labels.
  Declare(typa, "TYPA", "TYP", driver, Bound(globals.types_table_name), owner, TypeFields,
          TypeKeys(), nullptr, {"TYPa:K__", "By Name", "By Parent SysID, Name"});
  Declare(vena, "VENA", "VEN", driver, Bound(globals.vendors_table_name), owner, VendorFields,
          VendorKeys(), "NOTES", {"Primary Key", "VENa:K_Name"});
  typa.aliased = &typ;
  vena.aliased = &ven;
}

DataDictionary::~DataDictionary() {
  // Runs before globals, and so the locked memory, is destroyed, so the password is wiped while
  // the memory is still held.
  platform::WipeMemory(globals.master_password.data(), globals.master_password.size());
}

std::string_view DataDictionary::MasterPassword() const {
  // A view into the locked buffer, valid until the next SetMasterPassword or the dictionary's end.
  return data::TrimRight(
      std::string_view(globals.master_password.data(), globals.master_password.size()));
}

void DataDictionary::SetMasterPassword(std::string_view password) {
  Bound(globals.master_password).Write(password);
}

void DataDictionary::SetPasswordFile(std::string_view path) {
  Bound(globals.password_file_name).Write(std::string(path));
  SetTableNames(path);
}

void DataDictionary::SetTableNames(std::string_view path) {
  const std::string full(path);
  // Each table name is the file's path, a backslash, "!" and the store table name.
  Bound(globals.products_table_name).Write(full + "\\!" + std::string(kProductsTable));
  Bound(globals.types_table_name).Write(full + "\\!" + std::string(kTypesTable));
  Bound(globals.vendors_table_name).Write(full + "\\!" + std::string(kVendorsTable));
}

std::array<DictionaryTable*, 6> DataDictionary::Tables() {
  // DUM, PRO, VEN, TYP, VENA, TYPA: the order the program sets the tables up.
  return {&dum, &pro, &ven, &typ, &vena, &typa};
}

bool DataDictionary::BindCategoryKind() {
  // A one-byte field over globals.category_kind, so expressions read the live byte; the result is
  // Bind's.
  data::FieldDescriptor kind;
  kind.type = data::FieldType::kByte;
  kind.size = kind.element_size = 1;
  return data::Bind(kCategoryKindName, data::ExpressionVariable::Field(
                                           kind, reinterpret_cast<char*>(&globals.category_kind)));
}

void DataDictionary::DestroyStates() {
  for (DictionaryTable* table : Tables()) {
    // Only tables whose driver has given them a state are destroyed.
    if (table->file.state() != nullptr) data::Destroy(table->file);
  }
}

}  // namespace vaultara::app
