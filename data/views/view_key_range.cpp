/*
 * Turns filter comparisons into a bounded stretch of one key. Derive matches comparisons between a
 * key component and values that name none of the given tables: equalities bind the leading
 * components, and the first component without one takes limits. Score ranks the resulting ranges
 * so that keys can be compared. Evaluate turns those values into field images at read time. Start
 * positions the key at the range's near end, and Side or KeepsOutBlank test records against the
 * images. Derive must come first, and Start or Prepare must run Evaluate before Side is asked.
 */
#include "data/views/view_key_range.h"

#include <cstdlib>
#include <cstring>

#include "data/expressions/expression_evaluator.h"
#include "data/files/statements.h"
#include "data/text/character_tables.h"
#include "data/values/field_value.h"
#include "data/values/record_declaration.h"

namespace vaultara::data {

// Flattens a tree of ANDs into its conjuncts from left to right: a AND (b AND c) gives a, b, c.
// Any other node, an OR included, stays one part.
void SplitAtAnd(const ExpressionNode& node, std::vector<const ExpressionNode*>* parts) {
  if (node.kind == NodeKind::kBinary && node.op == ExpressionOperator::kAnd) {
    SplitAtAnd(*node.children[0], parts);
    SplitAtAnd(*node.children[1], parts);
    return;
  }
  parts->push_back(&node);
}

// Returns the 0-based index of the field of table that node names, or -1, and reports through fold
// whether node wraps it in UPPER or LOWER. The variable node must have no children and must point
// into table's own record buffer at a field's offset. The field must have the same element size
// and type, and no dimensions.
int32_t NamedField(const ExpressionNode& node, const FileControlBlock& table, Fold* fold) {
  const ExpressionNode* n = &node;
  *fold = Fold::kNone;
  if (n->kind == NodeKind::kCall &&
      (n->function == BuiltIn::kUpper || n->function == BuiltIn::kLower) && !n->children.empty() &&
      n->children[0] != nullptr) {
    *fold = n->function == BuiltIn::kUpper ? Fold::kUpper : Fold::kLower;
    n = n->children[0].get();
  }
  if (n->kind != NodeKind::kVariable || !n->children.empty()) return -1;
  if (n->variable.table != &table || table.declaration == nullptr) return -1;
  const auto& fields = table.declaration->fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (table.record + fields[i].offset == n->variable.address &&
        fields[i].element_size == n->variable.element_size && fields[i].type == n->variable.type &&
        fields[i].dimensions.empty()) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

namespace {

// Tests every pair of character codes 1 to 255. One ordering maps lower-case letters to their
// upper partners, the other maps upper-case letters to their lower partners. The answer is false
// if any pair orders differently under the two. A character outside the class, or one without a
// partner, stays as it is.
bool CheckUpperSortsAsLower(const CharacterTables& tables) {
  auto partner = [&](int c, uint8_t of_class) {
    return (tables.char_class[c] & of_class) && tables.case_partner[c] != 0 ? tables.case_partner[c]
                                                                            : c;
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (int a = 1; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      const int by_upper = sign(tables.collation[partner(a, kClassLower)] -
                                tables.collation[partner(b, kClassLower)]);
      const int by_lower = sign(tables.collation[partner(a, kClassUpper)] -
                                tables.collation[partner(b, kClassUpper)]);
      if (by_upper != by_lower) return false;
    }
  }
  return true;
}

}  // namespace

bool UpperSortsAsLower(const CharacterTables& tables) {
  // Worked out again only when the tables change (at start-up).
  static CharacterTables checked = CharacterTables::Plain();
  static bool answer = CheckUpperSortsAsLower(checked);
  if (tables.collation != checked.collation || tables.case_partner != checked.case_partner ||
      tables.char_class != checked.char_class) {
    checked = tables;
    answer = CheckUpperSortsAsLower(tables);
  }
  return answer;
}

namespace {

// True when no variable in node's subtree belongs to one of tables; a null node names nothing.
bool NamesNoTable(const ExpressionNode* node, const std::vector<const FileControlBlock*>& tables) {
  if (node == nullptr) return true;
  if (node->kind == NodeKind::kVariable && node->variable.table != nullptr) {
    for (const FileControlBlock* t : tables) {
      if (t == node->variable.table) return false;
    }
  }
  for (const auto& child : node->children) {
    if (!NamesNoTable(child.get(), tables)) return false;
  }
  return true;
}

bool IsComparison(ExpressionOperator op) {
  // Not-equal is left out because it bounds no stretch of a key.
  return op == ExpressionOperator::kEqual || op == ExpressionOperator::kLess ||
         op == ExpressionOperator::kLessEqual || op == ExpressionOperator::kGreater ||
         op == ExpressionOperator::kGreaterEqual;
}

// The prefix form SUB(field, start, length) or field[start : end] (or of UPPER
// or LOWER of the field): the field named, -1 when node is not one.
int32_t PrefixField(const ExpressionNode& node, const FileControlBlock& table, Fold* fold,
                    const std::vector<const FileControlBlock*>& tables) {
  const bool sub = node.kind == NodeKind::kCall && node.function == BuiltIn::kSub;
  if (!sub && node.kind != NodeKind::kSlice) return -1;
  if (node.children.size() < 3 || node.children[0] == nullptr || node.children[1] == nullptr ||
      node.children[2] == nullptr) {
    return -1;
  }
  // Evaluate computes the start and length once per range, so they must not name the tables being
  // read.
  if (!NamesNoTable(node.children[1].get(), tables) ||
      !NamesNoTable(node.children[2].get(), tables)) {
    return -1;
  }
  return NamedField(*node.children[0], table, fold);
}

bool Rangeable(const FieldDescriptor& field) {
  // A component passes only if it is a scalar text field or of a type that VisitNumberType
  // accepts. Any other type stops Derive at that component.
  return field.dimensions.empty() &&
         (field.type == FieldType::kString || VisitNumberType(field.type, [](auto) {}));
}

}  // namespace

// Writes value into field inside record, then reads it back. relation tells how the held value
// compares with the given one: below zero when the field holds less, 0 when exact, above zero when
// more. Returns whether the write was exact. Integer values go in as integers. Reals go into real
// fields as reals, and into other fields through IntegerFromReal.
bool WriteFieldValue(const FieldDescriptor& field, char* record, const ExpressionValue& value,
                     int* relation) {
  char* at = record + field.offset;
  std::string scratch;
  if (field.type == FieldType::kString) {
    WriteTextElement(field.type, at, field.size, TextOf(value, &scratch));
  } else if (value.value_class == ValueClass::kInteger) {
    WriteIntegerElement(field.type, at, value.integer);
  } else if (field.type == FieldType::kSReal || field.type == FieldType::kReal) {
    WriteRealElement(field.type, at, RealOf(value));
  } else {
    WriteIntegerElement(field.type, at, IntegerFromReal(RealOf(value)));
  }
  const ExpressionValue held = ReadElement(field.type, at, field.size, field.decimal_places);
  *relation = CompareValues(held, value);
  return *relation == 0;
}

KeyRange KeyRange::Derive(const ExpressionNode& filter, KeyControlBlock& key,
                          const std::vector<const FileControlBlock*>& view_tables) {
  std::vector<const ExpressionNode*> parts;
  SplitAtAnd(filter, &parts);
  return Derive(parts, key, view_tables);
}

KeyRange KeyRange::Derive(const std::vector<const ExpressionNode*>& and_parts, KeyControlBlock& key,
                          const std::vector<const FileControlBlock*>& view_tables) {
  KeyRange range;
  range.key_ = &key;
  const FileControlBlock& table = *key.file;
  // With no declaration the range has a key but binds nothing, so Score gives it 0.
  if (table.declaration == nullptr) return range;
  std::vector<const ExpressionNode*> parts;
  for (const ExpressionNode* part : and_parts) SplitAtAnd(*part, &parts);
  const bool no_case = (key.flags & key_flag::kNoCase) != 0;
  const bool upper_ok = UpperSortsAsLower(CurrentCharacterTables());
  // Components are taken in key order: an equality extends the range, and the first component
  // without one takes its limits and ends it. For key (a, b, c), a = 5 AND b > 2 AND c = 7 binds
  // a, limits b and ignores c.
  for (const int32_t component : key.components) {
    const size_t field = static_cast<size_t>(std::abs(component) - 1);
    if (field >= table.declaration->fields.size()) break;
    const FieldDescriptor& descriptor = table.declaration->fields[field];
    if (!Rangeable(descriptor)) break;
    const bool folded = no_case && descriptor.type == FieldType::kString;
    const ExpressionNode* equal = nullptr;
    std::vector<Limit> limits;
    for (const ExpressionNode* part : parts) {
      if (part->kind != NodeKind::kBinary || !IsComparison(part->op)) continue;
      for (int side = 0; side < 2; ++side) {
        const ExpressionNode& mine = *part->children[side];
        const ExpressionNode& other = *part->children[1 - side];
        // A value that names a table being read would shift while the key is read, so it cannot
        // bound the key.
        if (!NamesNoTable(&other, view_tables)) continue;
        Fold fold = Fold::kNone;
        if (NamedField(mine, table, &fold) == static_cast<int32_t>(field)) {
          ExpressionOperator op = part->op;
          if (side == 1 && op != ExpressionOperator::kEqual) {
            // other op field: turn it round.
            op = op == ExpressionOperator::kLess        ? ExpressionOperator::kGreater
                 : op == ExpressionOperator::kLessEqual ? ExpressionOperator::kGreaterEqual
                 : op == ExpressionOperator::kGreater   ? ExpressionOperator::kLess
                                                        : ExpressionOperator::kLessEqual;
          }
          if (op == ExpressionOperator::kEqual) {
            // An equality under UPPER or LOWER binds only a key that ignores case, where Evaluate
            // lowers the value anyway. The first usable equality wins.
            if (fold == Fold::kNone || folded) {
              if (equal == nullptr) equal = &other;
            }
            continue;
          }
          // A key that ignores case compares lowered texts. There a limit serves on LOWER(field),
          // or on UPPER(field) if both folds order alike. On any other key only an unfolded field
          // serves.
          const bool usable = folded ? (fold == Fold::kLower || (fold == Fold::kUpper && upper_ok))
                                     : fold == Fold::kNone;
          if (!usable) continue;
          Limit limit;
          limit.value = &other;
          limit.fold = fold;
          limit.lower =
              op == ExpressionOperator::kGreater || op == ExpressionOperator::kGreaterEqual;
          limit.upper = !limit.lower;
          limit.strict = op == ExpressionOperator::kGreater || op == ExpressionOperator::kLess;
          limits.push_back(limit);
          continue;
        }
        // SUB(field, ...) = text on a text component becomes a prefix limit on both sides.
        // Evaluate later checks that the prefix starts at 1 and spans the whole text.
        if (part->op == ExpressionOperator::kEqual && descriptor.type == FieldType::kString &&
            PrefixField(mine, table, &fold, view_tables) == static_cast<int32_t>(field) &&
            (fold == Fold::kNone || folded)) {
          Limit limit;
          limit.value = &other;
          limit.prefix_test = &mine;
          limit.lower = limit.upper = true;
          limits.push_back(limit);
        }
      }
    }
    if (equal != nullptr) {
      range.equal_.push_back(equal);
      continue;
    }
    // Only the first component without an equality keeps limits; limits found on equality-bound
    // components were dropped.
    range.limits_ = std::move(limits);
    break;
  }
  return range;
}

int32_t KeyRange::Score() const {
  if (key_ == nullptr) return 0;
  // Each equality counts 2 and any limits count 1 together. On key (a, b), a = x AND b > y scores
  // 3: more than limits alone (1), less than two equalities (4).
  return static_cast<int32_t>(2 * equal_.size()) + (limits_.empty() ? 0 : 1);
}

// The field of component j.
namespace {
const FieldDescriptor& ComponentField(const KeyControlBlock& key, size_t j) {
  return key.file->declaration->fields[static_cast<size_t>(std::abs(key.components[j]) - 1)];
}
}  // namespace

bool KeyRange::Evaluate() {
  FileControlBlock& table = *key_->file;
  const bool no_case = (key_->flags & key_flag::kNoCase) != 0;
  // Images are built in a copy of the record, so the table's buffer keeps its content.
  std::string scratch(table.record, table.record_length);
  equal_images_.clear();
  low_image_.clear();
  high_image_.clear();
  low_exclusive_ = false;
  high_exclusive_ = false;
  std::string text;
  for (size_t j = 0; j < equal_.size(); ++j) {
    const FieldDescriptor& field = ComponentField(*key_, j);
    ExpressionValue value = EvaluateNode(*equal_[j]);
    if (no_case && field.type == FieldType::kString) {
      // The value is lowered to match CompareImage, which lowers the record's text on such a key.
      text = ToLower(TextOf(value, &text));
      value = ExpressionValue::Text(text);
    }
    int relation = 0;
    if (!WriteFieldValue(field, scratch.data(), value, &relation)) {
      // No record holds that value: the range is empty, but only the filter
      // decides; read the whole key.
      equal_images_.clear();
      return false;
    }
    equal_images_.emplace_back(scratch.data() + field.offset, field.size);
  }
  if (equal_.size() >= key_->components.size()) return true;
  const FieldDescriptor& field = ComponentField(*key_, equal_.size());
  const bool folded = no_case && field.type == FieldType::kString;
  // Only the first usable lower and the first usable upper image are kept.
  for (const Limit& limit : limits_) {
    ExpressionValue value = EvaluateNode(*limit.value);
    int relation = 0;
    if (limit.prefix_test != nullptr) {
      const ExpressionNode& test = *limit.prefix_test;
      const int64_t start = EvaluateInteger(*test.children[1]);
      int64_t length = EvaluateInteger(*test.children[2]);
      if (test.kind == NodeKind::kSlice) length = length - start + 1;
      std::string prefix(TextOf(value, &text));
      // Only a prefix read from position 1 for exactly the text's length bounds the key. SUB(name,
      // 1, 3) = "Smi" does; SUB(name, 2, 3) = "mit" does not. A slice name[1 : 3] has length 3 - 1
      // + 1 = 3.
      if (start != 1 || length != static_cast<int64_t>(prefix.size()) || prefix.empty() ||
          prefix.size() > field.size) {
        continue;
      }
      if (folded) prefix = ToLower(prefix);
      if (low_image_.empty()) {
        WriteFieldValue(field, scratch.data(), ExpressionValue::Text(prefix), &relation);
        low_image_.assign(scratch.data() + field.offset, field.size);
      }
      // A blank that ends the prefix is one of its characters, not padding:
      // the names it begins go on past the padded text's next value, so the
      // range has no upper end.
      std::string next = prefix;
      if (high_image_.empty() && prefix.back() != ' ' &&
          NextInCollation(next.data(), next.size()) && (!folded || ToLower(next) == next)) {
        WriteFieldValue(field, scratch.data(), ExpressionValue::Text(next), &relation);
        high_image_.assign(scratch.data() + field.offset, field.size);
        high_exclusive_ = true;
      }
      continue;
    }
    if (folded) {
      // LOWER(field) op text holds in the key's terms only for a text the
      // fold leaves alone.
      const std::string as_text(TextOf(value, &text));
      const std::string key_text = ToLower(as_text);
      const std::string own_fold = limit.fold == Fold::kUpper ? ToUpper(as_text) : key_text;
      // For example, LOWER(name) >= "Abc" is skipped, since lowering "Abc" changes it.
      if (own_fold != as_text) continue;
      text = key_text;
      value = ExpressionValue::Text(text);
    }
    WriteFieldValue(field, scratch.data(), value, &relation);
    // A limit the field cannot hold exactly may only widen the range.
    if (limit.lower && relation <= 0 && low_image_.empty()) {
      low_image_.assign(scratch.data() + field.offset, field.size);
      // Take f >= 2.5 on an integer field: if the field holds 2, relation is below zero and 2
      // becomes an inclusive low end; if it holds 3, the limit is dropped. Exclusive ends need an
      // exact value, so f > 2 holding 2 excludes 2.
      low_exclusive_ = limit.strict && relation == 0;
    }
    if (limit.upper && relation >= 0 && high_image_.empty()) {
      high_image_.assign(scratch.data() + field.offset, field.size);
      high_exclusive_ = limit.strict && relation == 0;
    }
  }
  return true;
}

namespace {

// How a field's value in image compares with bound, an image the range made
// (a text of a key that ignores case already folded).
int CompareImage(const FieldDescriptor& field, bool no_case, const char* image,
                 const std::string& bound) {
  // Texts compare blank-padded, with the row lowered on a key that ignores case. Other types are
  // read from both images and compared as values.
  if (field.type == FieldType::kString) {
    std::string_view row(image, field.size);
    if (no_case) return CompareBlankPadded(ToLower(row), bound);
    return CompareBlankPadded(row, bound);
  }
  return CompareValues(ReadElement(field.type, image, field.size, field.decimal_places),
                       ReadElement(field.type, bound.data(), field.size, field.decimal_places));
}

}  // namespace

// component counts key components from 0 and is read from the table's current record.
int KeyRange::Compare(int32_t component, const std::string& bound) const {
  const FieldDescriptor& field = ComponentField(*key_, static_cast<size_t>(component));
  return CompareImage(field, (key_->flags & key_flag::kNoCase) != 0,
                      key_->file->record + field.offset, bound);
}

bool KeyRange::EqualHolds(size_t j, const char* image) const {
  const FieldDescriptor& field = ComponentField(*key_, j);
  return CompareImage(field, (key_->flags & key_flag::kNoCase) != 0, image + field.offset,
                      equal_images_[j]) == 0;
}

bool KeyRange::KeepsOutBlank() {
  // A range that cannot be used is not known to keep anything out.
  if (key_ == nullptr || !Evaluate()) return false;
  const FileControlBlock& table = *key_->file;
  const bool no_case = (key_->flags & key_flag::kNoCase) != 0;
  std::string blank(table.record_length, '\0');
  ClearRecord(*table.declaration, blank.data(), 0);
  for (size_t j = 0; j < equal_images_.size(); ++j) {
    const FieldDescriptor& field = ComponentField(*key_, j);
    // Any equality a blank record fails keeps it out; name = "Smith" excludes a blank name.
    if (CompareImage(field, no_case, blank.data() + field.offset, equal_images_[j]) != 0) {
      return true;
    }
  }
  const size_t j = equal_images_.size();
  // When every component is bound by an equality that the blank record meets, blank records fall
  // inside.
  if (j >= key_->components.size()) return false;
  const FieldDescriptor& field = ComponentField(*key_, j);
  const char* at = blank.data() + field.offset;
  if (!low_image_.empty()) {
    const int c = CompareImage(field, no_case, at, low_image_);
    if (c < 0 || (c == 0 && low_exclusive_)) return true;
  }
  if (!high_image_.empty()) {
    const int c = CompareImage(field, no_case, at, high_image_);
    if (c > 0 || (c == 0 && high_exclusive_)) return true;
  }
  return false;
}

// Positions the key at the end of the range from which reading in key_forward's direction starts.
// A range that cannot be used positions at the key's start through SetKey.
int32_t KeyRange::Start(bool key_forward) {
  active_ = Evaluate();
  if (!active_) return SetKey(*key_);
  FileControlBlock& table = *key_->file;
  const std::string saved(table.record, table.record_length);
  std::string lowest(table.record_length, '\0');
  std::string highest(table.record_length, '\0');
  ClearRecord(*table.declaration, lowest.data(), -1);
  ClearRecord(*table.declaration, highest.data(), 1);
  for (size_t j = 0; j < key_->components.size(); ++j) {
    const FieldDescriptor& field = ComponentField(*key_, j);
    char* at = table.record + field.offset;
    const bool ascending = key_->components[j] > 0;
    // A descending component read forward starts from its high image; so does an ascending one
    // read backward.
    const bool want_low = key_forward == ascending;
    const std::string* image = nullptr;
    if (j < equal_images_.size()) {
      image = &equal_images_[j];
    } else if (j == equal_images_.size()) {
      const std::string& bound = want_low ? low_image_ : high_image_;
      if (!bound.empty()) image = &bound;
    }
    if (image != nullptr) {
      std::memcpy(at, image->data(), field.size);
    } else {
      // Components after the bounded one take the lowest or highest cleared values, so the
      // position falls before every record of the range.
      std::memcpy(at, (want_low ? lowest : highest).data() + field.offset, field.size);
    }
  }
  const int32_t error = SetKeyKey(*key_, *key_);
  // Positioning reads no record, so the buffer gets its content back.
  std::memcpy(table.record, saved.data(), saved.size());
  return error;
}

bool KeyRange::Prepare() {
  // Computes the images for Side without positioning the key.
  active_ = Evaluate();
  return active_;
}

int KeyRange::Side(bool key_forward) const {
  // An inactive range bounds nothing, so every record counts as inside.
  if (!active_) return 0;
  // Reading towards higher values of a component: a record above the range
  // lies beyond its end, one below it before its start.
  auto side = [&](size_t component, bool above) {
    const bool rising = key_forward == (key_->components[component] > 0);
    return above == rising ? 1 : -1;
  };
  // The first equality component that differs decides the side. For an ascending a = 5 read
  // forward, a = 7 gives 1 (past the end) and a = 3 gives -1.
  for (size_t j = 0; j < equal_images_.size(); ++j) {
    const int c = Compare(static_cast<int32_t>(j), equal_images_[j]);
    if (c != 0) return side(j, c > 0);
  }
  const size_t j = equal_images_.size();
  if (j >= key_->components.size()) return 0;
  if (!high_image_.empty()) {
    const int c = Compare(static_cast<int32_t>(j), high_image_);
    if (c > 0 || (c == 0 && high_exclusive_)) return side(j, true);
  }
  if (!low_image_.empty()) {
    const int c = Compare(static_cast<int32_t>(j), low_image_);
    if (c < 0 || (c == 0 && low_exclusive_)) return side(j, false);
  }
  return 0;
}

}  // namespace vaultara::data
