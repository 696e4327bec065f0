/*
 * Rebuilds a file control block from a table declaration as the store holds it, so that the file
 * statements can reach the table. Make feeds the stored fields through a record declaration
 * builder, sizes and clears the record buffer, adds the keys and memos, then reads the block back
 * as a declaration and refuses the layout unless it matches the stored one. Bare skips all of that
 * and keeps only the name, owner and attributes. The block's name and owner point into the
 * layout's own strings, and its state is destroyed with the layout.
 */
#include "shell/table_layout.h"

#include <algorithm>
#include <cctype>

#include "data/files/statements.h"
#include "data/text/character_tables.h"

namespace vaultara::app {

namespace {

using data::FieldType;

// Maps each stored key flag bit to its file statement counterpart; a stored bit outside these six
// is dropped.
uint32_t KeyFlagsOf(uint8_t stored) {
  namespace s = store::stored_key_flag;
  namespace k = data::key_flag;
  uint32_t flags = 0;
  if (stored & s::kDuplicates) flags |= k::kDup;
  if (stored & s::kOptional) flags |= k::kOpt;
  if (stored & s::kNoCase) flags |= k::kNoCase;
  if (stored & s::kCarried) flags |= k::kCarried;
  if (stored & s::kPrimary) flags |= k::kPrimary;
  if (stored & s::kIndex) flags |= k::kIndex;
  return flags;
}

// Declares the stored fields again, in order. A group's members are the
// fields that follow it inside its bytes; an overlay starts at the field
// declared before it at the same offset.
void DeclareFields(const std::vector<store::StoredField>& fields,
                   data::RecordDeclarationBuilder* builder) {
  // Byte end offsets of the groups still open, innermost last; a field starting at or past the
  // innermost end closes that group first, and several can close at once.
  std::vector<uint32_t> group_ends;
  for (size_t i = 0; i < fields.size(); ++i) {
    const store::StoredField& f = fields[i];
    while (!group_ends.empty() && f.offset >= group_ends.back()) {
      builder->EndGroup();
      group_ends.pop_back();
    }
    if (f.overlay) {
      // Walks back to the nearest earlier field at the same offset; when there is none, the field
      // is declared without OverIndex.
      for (size_t j = i; j-- > 0;) {
        if (fields[j].offset == f.offset) {
          builder->OverIndex(static_cast<int32_t>(j));
          break;
        }
      }
    }
    std::vector<uint32_t> dimensions;
    // Only a count above 1 becomes an array dimension; a count of 0 or 1 declares a single
    // element.
    if (f.count > 1) dimensions.push_back(f.count);
    const auto type = static_cast<FieldType>(f.type);
    switch (type) {
      case FieldType::kGroup:
        builder->BeginGroup(f.name, dimensions);
        // A group at offset 10 of size 6 records end 16, so the next field at offset 16 or more
        // falls outside it.
        group_ends.push_back(static_cast<uint32_t>(f.offset) + f.size);
        continue;
      case FieldType::kString:
      case FieldType::kCString:
      case FieldType::kPString:
        builder->Field(type, f.name, f.element_length, dimensions);
        if (!f.picture.empty()) builder->WithPicture(f.picture);
        break;
      case FieldType::kDecimal:
      case FieldType::kPDecimal:
        builder->Field(type, f.name, f.element_size, dimensions).Places(f.places);
        break;
      default: {
        // The element size of an array is its total size over its count, e.g. 40 bytes in 10
        // elements gives 4; a count of 0 takes the whole size and avoids dividing by zero.
        const uint32_t element = f.count == 0 ? f.size : f.size / f.count;
        builder->Field(type, f.name, element, dimensions);
        break;
      }
    }
  }
}

}  // namespace

TableLayout::TableLayout(data::FileDriver& driver, const std::string& name,
                         const std::string& owner)
    : name_(name), owner_(owner) {
  file_.driver = &driver;
  // The block holds pointers into name_ and owner_, which is why the layout cannot be copied.
  file_.name.data = name_.data();
  file_.name.length = static_cast<int32_t>(name_.size());
  file_.owner.data = owner_.data();
  file_.owner.length = static_cast<int32_t>(owner_.size());
  file_.attributes = data::attribute::kCreate;
  // ENCRYPT is set only with a non-empty owner password.
  if (!owner_.empty()) file_.attributes |= data::attribute::kEncrypt;
  file_.declaration = &record_;
}

TableLayout::~TableLayout() {
  // The block has state only once a statement has opened or created it; a layout never used has
  // nothing to destroy.
  if (file_.state() != nullptr) data::Destroy(file_);
}

std::unique_ptr<TableLayout> TableLayout::Bare(data::FileDriver& driver, const std::string& name,
                                               const std::string& owner) {
  return std::unique_ptr<TableLayout>(new TableLayout(driver, name, owner));
}

std::unique_ptr<TableLayout> TableLayout::Make(const store::TableDeclaration& declaration,
                                               data::FileDriver& driver, const std::string& name,
                                               const std::string& owner, std::string* error) {
  std::unique_ptr<TableLayout> layout(new TableLayout(driver, name, owner));
  layout->declaration_ = declaration;
  data::RecordDeclarationBuilder builder;
  DeclareFields(declaration.fields, &builder);
  layout->record_ = builder.Build();
  // The stored record length stands, even past the last field.
  layout->record_.record_length =
      std::max<uint32_t>(layout->record_.record_length, declaration.record_length);
  // The buffer takes the larger of the built and the stored length, so a stored length past the
  // last field still fits.
  layout->buffer_.assign(layout->record_.record_length, '\0');
  data::FileControlBlock& file = layout->file_;
  file.record = layout->buffer_.data();
  file.record_length = declaration.record_length;
  for (const store::StoredKey& key : declaration.keys) {
    std::vector<int32_t> components;
    for (const store::StoredComponent& c : key.components) {
      // Field numbers are 1-based and negated for descending order: field index 2 descending
      // becomes -3.
      const int32_t number = static_cast<int32_t>(c.field) + 1;
      components.push_back(c.descending ? -number : number);
    }
    file.AddKey(key.label, KeyFlagsOf(key.flags), components, key.name);
  }
  for (const store::StoredMemo& memo : declaration.memos) {
    uint8_t flags = 0;
    if (memo.binary()) flags |= data::memo_flag::kBinary;
    if (memo.blob()) flags |= data::memo_flag::kBlob;
    file.AddMemo(memo.label, memo.size, flags, memo.name);
  }
  data::ClearRecord(layout->record_, file.record, 0);
  // The round trip must give back the stored declaration exactly; otherwise the layout is dropped
  // and the caller gets nullptr with the error text.
  if (!store::Matches(declaration, store::TableDeclaration::FromControlBlock(file))) {
    *error = "the declaration cannot be declared again as it is stored";
    return nullptr;
  }
  return layout;
}

data::KeyControlBlock* TableLayout::FindKey(const std::string& name) {
  // Keys are tried in declaration order and the first whose label, or non-empty external name,
  // matches wins.
  for (auto& key : file_.keys) {
    if (data::EqualsIgnoringAsciiCase(key->label, name) ||
        (!key->external_name.empty() && data::EqualsIgnoringAsciiCase(key->external_name, name))) {
      return key.get();
    }
  }
  return nullptr;
}

}  // namespace vaultara::app
