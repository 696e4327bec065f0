/*
 * Parses a comma-separated list of field names into the components of a dynamic index. Each name
 * is matched against the table's fields without regard to ASCII case, and the matched field must
 * be able to serve as a key component.
 */
#include "store/tables/index_components.h"

#include "data/errors/error_texts.h"
#include "data/text/character_tables.h"
#include "data/text/text_variable.h"
#include "store/tables/key_component.h"

namespace vaultara::store {

int32_t ParseIndexComponents(std::string_view text, const TableDeclaration& table,
                             std::vector<StoredComponent>* components) {
  components->clear();
  // Trimming first means a text of only spaces is rejected as empty, and trailing spaces never
  // become part of the last name.
  text = data::TrimRight(text);
  if (text.empty()) return data::err::kInvalidIndexString;
  for (;;) {
    const size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    bool descending = false;
    if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
      descending = item.front() == '-';
      item.remove_prefix(1);
    }
    item = data::TrimRight(item);
    int32_t found = -1;
    // An empty item, as in "A,,B" or a lone "-", matches no field and fails. The first field whose
    // name matches wins.
    for (size_t i = 0; i < table.fields.size() && !item.empty(); ++i) {
      if (data::EqualsIgnoringAsciiCase(table.fields[i].name, item)) {
        found = static_cast<int32_t>(i);
        break;
      }
    }
    if (found < 0) return data::err::kInvalidIndexString;
    const StoredField& field = table.fields[static_cast<size_t>(found)];
    // Only a single-element field of a key type qualifies, as in KeyDescriptor::SetComponents.
    if (field.count != 1 || !IsKeyComponentType(static_cast<data::FieldType>(field.type))) {
      return data::err::kInvalidIndexString;
    }
    components->push_back(
        StoredComponent{static_cast<uint16_t>(found), static_cast<uint16_t>(descending ? 1 : 0)});
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return 0;
}

}  // namespace vaultara::store
