#include "data/views/view.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_analysis.h"
#include "data/expressions/expression_compiler.h"
#include "data/expressions/expression_evaluator.h"
#include "data/files/state_bits.h"
#include "data/files/statements.h"
#include "data/text/character_tables.h"
#include "data/values/field_value.h"
#include "data/views/view_join.h"
#include "data/views/view_key_range.h"

namespace vaultara::data {

namespace {

// A value of an order item, kept with the row it was taken from.
struct ItemValue {
  ValueClass value_class = ValueClass::kInteger;
  int64_t integer = 0;
  double real = 0.0;
  std::string text;

  ExpressionValue AsValue() const {
    ExpressionValue v;
    v.value_class = value_class;
    v.integer = integer;
    v.real = real;
    v.text = text;
    return v;
  }
};

ItemValue TakeValue(const Expression& expression) {
  ExpressionValue v = EvaluateNode(expression.Root());
  ItemValue out;
  out.value_class = v.value_class;
  out.integer = v.integer;
  out.real = v.real;
  if (v.IsText()) out.text.assign(v.text);
  return out;
}

}  // namespace

// One row of the view: each table's record image and position, and the
// values of the order items taken while the row was in the buffers.
struct View::Row {
  std::vector<std::string> images;
  std::vector<std::string> positions;
  std::vector<ItemValue> values;
  bool deleted = false;  // its primary record was deleted through the view
};

// What a read needs, built from the declaration, the filter and the order.
struct View::Tree {
  std::vector<const ViewTable*> tables;
  std::unique_ptr<Expression> filter;
  ParsedOrder order;
  KeyControlBlock* key = nullptr;  // the primary key read; nullptr: record order
  bool key_forward = true;         // the view's forward is the key's forward
  size_t served = 0;               // order items the key delivers
  std::optional<KeyRange> range;   // on key, from the filter
  ViewJoins joins;

  // The group of rows in memory, sorted in the view's order, and where the
  // view stands in it: before row `index` when `before` is set (the next
  // read in either direction returns it), else on row `index`; index may be
  // -1 or group.size() to stand outside the group's ends.
  std::vector<Row> group;
  int64_t index = -1;
  bool before = false;
  bool at_start = true;  // before the first row: nothing read since Set

  // Set with n, waiting for the next read.
  int32_t pending_n = 0;
  std::vector<ItemValue> pending_values;

  // Where the primary table's own sequence stands: after the edge of the
  // group in memory, read in that direction, with the row that ended the
  // group held back (the next group starts with it).
  enum class Stream { kLost, kForward, kBackward } stream = Stream::kLost;
  std::optional<Row> lookahead;
  bool exhausted = false;
  // The rows of the primary record read last that are still to come, in the
  // direction of reading; after a reset, the row to resume at.
  std::deque<Row> pending_rows;
  std::optional<std::vector<std::string>> resume;

  // The primary key stands where Set with n put it; the next start of the
  // stream reads from there.
  bool sought = false;

  bool Sorting() const { return served < order.items.size(); }
};

View::View(const ViewDeclaration& declaration, ScopeStack& scopes)
    : declaration_(declaration), scopes_(scopes) {}

View::~View() = default;

int32_t View::Fail(int32_t code) {
  PostError(code);
  return code;
}

int32_t View::Open() {
  FileControlBlock* primary = declaration_.primary.file;
  if (primary == nullptr || primary->state() == nullptr ||
      (primary->state()->bits & state::kOpen) == 0) {
    return Fail(err::kFileNotOpen);
  }
  if (open_) return Fail(err::kFileAlreadyOpen);
  open_ = true;
  tree_.reset();
  ClearErrors();
  return 0;
}

int32_t View::Close() {
  if (!open_) return Fail(err::kFileNotOpen);
  open_ = false;
  tree_.reset();
  ClearErrors();
  return 0;
}

void View::SetFilter(const std::string& text) {
  filter_text_ = text;
  tree_.reset();
}

void View::SetOrder(const std::string& text) {
  order_text_ = text;
  tree_.reset();
}

std::string View::OrderItemText(int32_t i) {
  ParsedOrder order = ParseOrder(order_text_, scopes_);
  if (i < 1 || static_cast<size_t>(i) > order.items.size()) return {};
  const OrderItem& item = order.items[static_cast<size_t>(i) - 1];
  return order_text_.substr(item.start, item.length);
}

int32_t View::BuildIfNeeded() {
  if (!open_) return Fail(err::kFileNotOpen);
  if (tree_ != nullptr) return 0;
  auto tree = std::make_unique<Tree>();
  tree->tables = declaration_.Tables();
  if (const int32_t error = tree->joins.Build(tree->tables, scopes_); error != 0) {
    return Fail(error);
  }
  if (!filter_text_.empty()) {
    tree->filter = CompileExpression(filter_text_, scopes_);
    if (tree->filter == nullptr) {
      return ErrorCode() != 0 ? ErrorCode() : Fail(err::kInvalidExpression);
    }
    // Each part is tested as soon as the deepest table it names is read.
    std::vector<const ExpressionNode*> parts;
    SplitAtAnd(tree->filter->Root(), &parts);
    const std::vector<const ViewTable*>& tables = tree->tables;
    const LevelResolver level_of = [&tables](const void* table) {
      for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i]->file == table) return static_cast<int>(i);
      }
      return 0;
    };
    std::vector<std::vector<const ExpressionNode*>> tests(tables.size());
    for (const ExpressionNode* part : parts) {
      tests[static_cast<size_t>(DependsOn(*part, level_of))].push_back(part);
    }
    tree->joins.SetTests(std::move(tests));
  }
  tree->order = ParseOrder(order_text_, scopes_);
  if (!tree->order.ok) return ErrorCode() != 0 ? ErrorCode() : Fail(err::kInvalidExpression);

  // The key for the order: the candidates left after the last item that one
  // of them still follows.
  FileControlBlock& primary = *declaration_.primary.file;
  std::vector<const FileControlBlock*> files;
  for (const ViewTable* table : tree->tables) files.push_back(table->file);
  const std::vector<KeyControlBlock*> usable = UsableKeys(tree->filter.get(), files);
  std::vector<KeyControlBlock*> candidates = usable;
  const bool upper_sorts_as_lower = UpperSortsAsLower(CurrentCharacterTables());
  bool key_forward = true;
  size_t served = 0;
  for (size_t i = 0; i < tree->order.items.size(); ++i) {
    const OrderItem& item = tree->order.items[i];
    std::vector<KeyControlBlock*> left;
    for (KeyControlBlock* key : candidates) {
      if (i >= key->components.size()) continue;
      const int32_t component = key->components[i];
      const bool no_case = (key->flags & key_flag::kNoCase) != 0;
      Fold fold = Fold::kNone;
      const int32_t field = NamedField(item.expression->Root(), primary, &fold);
      if (field < 0 || field + 1 != std::abs(component)) continue;
      const bool text = IsTextType(primary.declaration->fields[static_cast<size_t>(field)].type);
      if (!text || !no_case) {
        if (fold != Fold::kNone) continue;
      } else if (fold == Fold::kNone || (fold == Fold::kUpper && !upper_sorts_as_lower)) {
        continue;
      }
      // Item 1 fixes the reading direction: the first key that follows it
      // decides, and only keys read the same way stay candidates.
      const bool forward = item.descending == (component < 0);
      if (i == 0 && left.empty()) key_forward = forward;
      if (forward != key_forward) continue;
      left.push_back(key);
    }
    if (left.empty()) break;
    candidates = std::move(left);
    served = i + 1;
  }
  // Of the keys that serve the order (any key when none does), the one the
  // filter bounds most closely.
  if (served == 0) {
    candidates = usable;
    key_forward = true;
  }
  KeyControlBlock* chosen = served > 0 ? candidates.front() : nullptr;
  if (tree->filter != nullptr) {
    int32_t best = 0;
    for (KeyControlBlock* key : candidates) {
      KeyRange range = KeyRange::Derive(tree->filter->Root(), *key, files);
      if (range.Score() > best) {
        best = range.Score();
        chosen = key;
        tree->range = std::move(range);
      }
    }
  }
  if (chosen != nullptr) {
    tree->key = chosen;
    tree->key_forward = key_forward;
    tree->served = served;
  }
  tree_ = std::move(tree);
  return 0;
}

// The keys of the primary table a view may read. A key that leaves out
// records whose components are all zero or blank serves only when the table
// holds none of them (the key has an entry for every record) or the filter's
// range on it keeps them out, so that no row of the view is missed. What the
// range keeps out is judged by the values its limits have now.
std::vector<KeyControlBlock*> View::UsableKeys(const Expression* filter,
                                               const std::vector<const FileControlBlock*>& files) {
  FileControlBlock& primary = *declaration_.primary.file;
  std::vector<KeyControlBlock*> usable;
  for (const auto& key : primary.keys) {
    if (key->components.empty() || (key->flags & key_flag::kIndex) != 0) continue;
    if ((key->flags & key_flag::kOpt) != 0) {
      bool kept_out = false;
      if (filter != nullptr) {
        kept_out = KeyRange::Derive(filter->Root(), *key, files).KeepsOutBlank();
      }
      if (!kept_out) {
        const int32_t keyed = RecordsKey(*key);
        const int32_t all = RecordsFile(primary);
        ClearErrors();
        if (keyed < 0 || keyed != all) continue;
      }
    }
    usable.push_back(key.get());
  }
  return usable;
}

const KeyControlBlock* View::OrderKey() { return BuildIfNeeded() == 0 ? tree_->key : nullptr; }

int32_t View::ServedItems() {
  return BuildIfNeeded() == 0 ? static_cast<int32_t>(tree_->served) : 0;
}

void View::Invalidate() {
  if (tree_ == nullptr) return;
  tree_->stream = Tree::Stream::kLost;
  tree_->lookahead.reset();
  tree_->pending_rows.clear();
  tree_->resume.reset();
  tree_->exhausted = false;
}

int32_t View::Set() { return Set(0); }

int32_t View::Set(int32_t n) {
  if (!open_) return Fail(err::kFileNotOpen);
  if (tree_ == nullptr) {
    if (const int32_t error = BuildIfNeeded(); error != 0) {
      // The error is reported by the read that builds the tree.
      (void)error;
      tree_.reset();
      ClearErrors();
      return 0;
    }
  }
  tree_->group.clear();
  tree_->index = -1;
  tree_->before = false;
  tree_->at_start = true;
  Invalidate();
  tree_->pending_n =
      std::min<int32_t>(std::max(n, 0), static_cast<int32_t>(tree_->order.items.size()));
  tree_->pending_values.clear();
  for (int32_t i = 0; i < tree_->pending_n; ++i) {
    tree_->pending_values.push_back(
        TakeValue(*tree_->order.items[static_cast<size_t>(i)].expression));
  }
  ClearErrors();
  return 0;
}

namespace {

constexpr char kPositionTag[] = "VW1";

void AppendLength(std::string* out, size_t length) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out->push_back(static_cast<char>((length >> shift) & 0xFF));
  }
}

std::string EncodePosition(const std::vector<std::string>& positions) {
  std::string out = kPositionTag;
  AppendLength(&out, positions.size());
  for (const std::string& p : positions) {
    AppendLength(&out, p.size());
    out += p;
  }
  return out;
}

bool ReadLength(const std::string& text, size_t* at, size_t* length) {
  if (*at + 4 > text.size()) return false;
  size_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(text[*at + i]);
  *at += 4;
  *length = v;
  return true;
}

bool DecodePosition(const std::string& text, size_t levels, std::vector<std::string>* out) {
  const size_t tag = sizeof(kPositionTag) - 1;
  if (text.compare(0, tag, kPositionTag) != 0) return false;
  size_t at = tag;
  size_t count = 0;
  if (!ReadLength(text, &at, &count) || count != levels) return false;
  out->clear();
  for (size_t i = 0; i < count; ++i) {
    size_t length = 0;
    if (!ReadLength(text, &at, &length) || at + length > text.size()) return false;
    out->push_back(text.substr(at, length));
    at += length;
  }
  return at == text.size();
}

}  // namespace

int32_t View::StartStream(bool forward) {
  FileControlBlock& primary = *declaration_.primary.file;
  tree_->pending_rows.clear();
  tree_->resume.reset();
  if (tree_->sought) {
    tree_->sought = false;
    return 0;
  }
  if (tree_->range) return tree_->range->Start(forward == tree_->key_forward);
  return tree_->key != nullptr ? SetKey(*tree_->key) : SetFile(primary);
}

int32_t View::ResetStream(const std::vector<std::string>& positions) {
  FileControlBlock& primary = *declaration_.primary.file;
  tree_->pending_rows.clear();
  tree_->resume = positions;
  // The range still bounds the reads from a saved position, which may lie
  // outside it once the filter has changed.
  if (tree_->range) tree_->range->Prepare();
  return tree_->key != nullptr ? ResetKey(*tree_->key, positions[0])
                               : ResetFile(primary, positions[0]);
}

void View::CaptureRow(Row* row) {
  row->images.clear();
  for (const ViewTable* table : tree_->tables) {
    row->images.emplace_back(table->file->record, table->file->record_length);
  }
  row->positions.assign(1, primary_position_);
  for (size_t level = 1; level < tree_->tables.size(); ++level) {
    row->positions.push_back(tree_->joins.Position(level));
  }
  row->values.clear();
  for (const OrderItem& item : tree_->order.items) {
    row->values.push_back(TakeValue(*item.expression));
  }
}

namespace {

// The record buffers of a view's tables, saved and put back.
std::vector<std::string> SaveBuffers(const std::vector<const ViewTable*>& tables) {
  std::vector<std::string> saved;
  saved.reserve(tables.size());
  for (const ViewTable* table : tables) {
    saved.emplace_back(table->file->record, table->file->record_length);
  }
  return saved;
}

void RestoreBuffers(const std::vector<const ViewTable*>& tables,
                    const std::vector<std::string>& saved) {
  for (size_t i = 0; i < tables.size(); ++i) {
    std::memcpy(tables[i]->file->record, saved[i].data(), saved[i].size());
  }
}

// Copies the fields table projects (its whole record when it names none)
// from one record image to another.
void CopyProjected(const ViewTable& table, const char* from, char* to) {
  const FileControlBlock& file = *table.file;
  if (table.fields.empty()) {
    std::memcpy(to, from, file.record_length);
    return;
  }
  const auto& fields = file.declaration->fields;
  for (const int32_t number : table.fields) {
    if (number < 1 || static_cast<size_t>(number) > fields.size()) continue;
    const FieldDescriptor& field = fields[static_cast<size_t>(number) - 1];
    std::memcpy(to + field.offset, from + field.offset, field.size);
  }
}

}  // namespace

void View::ShowRow(const Row& row) {
  for (size_t i = 0; i < row.images.size() && i < tree_->tables.size(); ++i) {
    CopyProjected(*tree_->tables[i], row.images[i].data(), tree_->tables[i]->file->record);
  }
}

// Reads the next row in the view's direction (forward) or against it from
// the primary table's sequence, skipping the records the filter refuses.
int32_t View::ReadRow(bool forward, Row* row) {
  Tree& t = *tree_;
  FileControlBlock& primary = *declaration_.primary.file;
  const bool key_forward = forward == t.key_forward;
  bool moved_to_range = false;
  while (t.pending_rows.empty()) {
    const int32_t error = key_forward ? data::Next(primary) : data::Previous(primary);
    if (error != 0) return error;
    if (t.range) {
      const int side = t.range->Side(key_forward);
      if (side > 0) return err::kRecordNotAvailable;
      // Resumed at a position before the range: no record up to its start
      // can pass the filter, so the read goes on from there.
      if (side < 0 && t.resume && !moved_to_range) {
        moved_to_range = true;
        if (const int32_t started = t.range->Start(key_forward); started != 0) return started;
        continue;
      }
    }
    if (!t.joins.Accepts(0)) continue;
    primary_position_ = t.key != nullptr ? PositionKey(*t.key) : PositionFile(primary);
    if (t.tables.size() == 1) {
      CaptureRow(row);
      t.resume.reset();
      return 0;
    }
    std::vector<Row> rows;
    const int32_t expanded = t.joins.Expand([&] {
      rows.emplace_back();
      CaptureRow(&rows.back());
    });
    if (expanded != 0) return expanded;
    if (!forward) std::reverse(rows.begin(), rows.end());
    size_t from = 0;
    if (t.resume) {
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].positions == *t.resume) from = i;
      }
      t.resume.reset();
    }
    t.pending_rows.assign(std::make_move_iterator(rows.begin() + static_cast<ptrdiff_t>(from)),
                          std::make_move_iterator(rows.end()));
  }
  *row = std::move(t.pending_rows.front());
  t.pending_rows.pop_front();
  return 0;
}

namespace {

int CompareItems(const std::vector<ItemValue>& a, const std::vector<ItemValue>& b,
                 const std::vector<OrderItem>& items, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    int c = CompareValues(a[i].AsValue(), b[i].AsValue());
    if (items[i].descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace

// Loads the group of rows that follows edge in direction forward (the first
// group from the start when edge is nullptr) into *group, sorted.
int32_t View::LoadGroup(bool forward, const Row* edge, std::vector<Row>* group) {
  Tree& t = *tree_;
  const auto direction = forward ? Tree::Stream::kForward : Tree::Stream::kBackward;
  Row first;
  int32_t error = 0;
  if (edge == nullptr) {
    t.lookahead.reset();
    error = StartStream(forward);
    if (error == 0) error = ReadRow(forward, &first);
  } else if (t.stream == direction) {
    if (t.lookahead) {
      first = std::move(*t.lookahead);
      t.lookahead.reset();
    } else if (t.exhausted) {
      error = err::kRecordNotAvailable;
    } else {
      error = ReadRow(forward, &first);
    }
  } else {
    // Back to the edge row, then past the rest of its group: a sorted group
    // is not in key order, so its edge row need not be the group's last in
    // the stream.
    t.lookahead.reset();
    error = ResetStream(edge->positions);
    while (error == 0) {
      error = ReadRow(forward, &first);
      if (error != 0) break;
      const bool same =
          t.Sorting() ? CompareItems(first.values, edge->values, t.order.items, 0, t.served) == 0
                      : first.positions == edge->positions;
      if (!same) break;
    }
  }
  t.stream = direction;
  t.exhausted = error == err::kRecordNotAvailable;
  if (error != 0) {
    t.lookahead.reset();
    return error;
  }
  group->clear();
  group->push_back(std::move(first));
  if (!t.Sorting()) return 0;
  for (;;) {
    Row row;
    error = ReadRow(forward, &row);
    if (error == err::kRecordNotAvailable) {
      t.exhausted = true;
      break;
    }
    if (error != 0) {
      t.stream = Tree::Stream::kLost;
      return error;
    }
    if (CompareItems(row.values, group->front().values, t.order.items, 0, t.served) != 0) {
      t.lookahead = std::move(row);
      break;
    }
    group->push_back(std::move(row));
  }
  if (!forward) std::reverse(group->begin(), group->end());
  std::stable_sort(group->begin(), group->end(), [&](const Row& a, const Row& b) {
    return CompareItems(a.values, b.values, t.order.items, t.served, t.order.items.size()) < 0;
  });
  return 0;
}

// Loads the group holding the row at position (or, when it is gone or
// filtered out, the row after it) and gives that row's index in it.
int32_t View::LoadGroupAround(const std::vector<std::string>& position, size_t* index) {
  Tree& t = *tree_;
  Invalidate();
  int32_t error = ResetStream(position);
  Row anchor;
  if (error == 0) error = ReadRow(true, &anchor);
  if (error != 0) return error;
  std::vector<Row> group;
  group.push_back(anchor);
  if (t.Sorting()) {
    for (;;) {
      Row row;
      error = ReadRow(true, &row);
      if (error == err::kRecordNotAvailable) break;
      if (error != 0) return error;
      if (CompareItems(row.values, anchor.values, t.order.items, 0, t.served) != 0) break;
      group.push_back(std::move(row));
    }
    error = ResetStream(anchor.positions);
    std::vector<Row> before;
    for (bool first = true; error == 0;) {
      Row row;
      error = ReadRow(false, &row);
      if (error == err::kRecordNotAvailable) {
        error = 0;
        break;
      }
      if (error != 0) break;
      if (first && row.positions == anchor.positions) {
        first = false;
        continue;
      }
      first = false;
      if (CompareItems(row.values, anchor.values, t.order.items, 0, t.served) != 0) break;
      before.push_back(std::move(row));
    }
    if (error != 0) return error;
    std::reverse(before.begin(), before.end());
    before.insert(before.end(), std::make_move_iterator(group.begin()),
                  std::make_move_iterator(group.end()));
    group = std::move(before);
    std::stable_sort(group.begin(), group.end(), [&](const Row& a, const Row& b) {
      return CompareItems(a.values, b.values, t.order.items, t.served, t.order.items.size()) < 0;
    });
    Invalidate();
  } else {
    t.stream = Tree::Stream::kForward;
  }
  for (size_t i = 0; i < group.size(); ++i) {
    if (group[i].positions == anchor.positions) *index = i;
  }
  t.group = std::move(group);
  return 0;
}

// Positions the primary key at the first record whose served items among the
// first n are at or after the values Set took, inside the filter's range.
// False when the key cannot be put there (the stream then starts as usual):
// a value the field cannot hold exactly, or values outside the range's equal
// part or on a component the range limits.
bool View::SeekKey(size_t n) {
  Tree& t = *tree_;
  const size_t m = std::min(n, t.served);
  if (t.key == nullptr || m == 0) return false;
  KeyControlBlock& key = *t.key;
  FileControlBlock& primary = *declaration_.primary.file;
  const RecordDeclaration& declaration = *primary.declaration;
  std::string target(primary.record, primary.record_length);
  std::string lowest(primary.record_length, '\0');
  std::string highest(primary.record_length, '\0');
  ClearRecord(declaration, lowest.data(), -1);
  ClearRecord(declaration, highest.data(), 1);
  for (size_t j = 0; j < key.components.size(); ++j) {
    const int32_t component = key.components[j];
    const FieldDescriptor& field = declaration.fields[static_cast<size_t>(std::abs(component) - 1)];
    if (j < m) {
      int relation = 0;
      if (!WriteFieldValue(field, target.data(), t.pending_values[j].AsValue(), &relation)) {
        return false;
      }
    } else {
      const bool want_low = t.key_forward == (component > 0);
      std::memcpy(target.data() + field.offset, (want_low ? lowest : highest).data() + field.offset,
                  field.size);
    }
  }
  if (t.range) {
    if (t.range->Start(t.key_forward) != 0) return false;
    if (t.range->Active()) {
      if (t.range->HasLimits() || t.range->EqualCount() > m) return false;
      for (size_t j = 0; j < t.range->EqualCount(); ++j) {
        if (!t.range->EqualHolds(j, target.data())) return false;
      }
    }
  }
  const std::string saved(primary.record, primary.record_length);
  std::memcpy(primary.record, target.data(), target.size());
  const int32_t error = SetKeyKey(key, key);
  std::memcpy(primary.record, saved.data(), saved.size());
  t.sought = error == 0;
  return t.sought;
}

// Finds the first row whose first pending_n items are at or after the values
// taken by Set, and stands before it.
int32_t View::SeekPending() {
  Tree& t = *tree_;
  const size_t n = static_cast<size_t>(t.pending_n);
  t.pending_n = 0;
  SeekKey(n);
  std::vector<Row> group;
  const Row* edge = nullptr;
  for (;;) {
    std::vector<Row> next;
    const int32_t error = LoadGroup(true, edge, &next);
    if (error != 0) {
      t.at_start = false;
      t.index = static_cast<int64_t>(t.group.size());
      t.before = false;
      return error;
    }
    t.group = std::move(next);
    edge = &t.group.back();
    for (size_t i = 0; i < t.group.size(); ++i) {
      if (CompareItems(t.group[i].values, t.pending_values, t.order.items, 0, n) >= 0) {
        t.at_start = false;
        t.index = static_cast<int64_t>(i);
        t.before = true;
        return 0;
      }
    }
  }
}

int32_t View::Move(bool forward) {
  if (const int32_t error = BuildIfNeeded(); error != 0) {
    tree_.reset();
    return error;
  }
  Tree& t = *tree_;
  // Reading the tables' sequences fills their whole buffers; the fields the
  // view does not project keep the program's values.
  std::vector<std::string> kept;
  for (const ViewTable* table : t.tables) {
    if (!table->fields.empty()) {
      kept = SaveBuffers(t.tables);
      break;
    }
  }
  const auto show = [&](const Row& shown) {
    if (!kept.empty()) RestoreBuffers(t.tables, kept);
    ShowRow(shown);
  };
  if (t.at_start) {
    if (t.pending_n > 0) {
      if (const int32_t error = SeekPending(); error != 0) {
        if (!t.group.empty()) show(t.group.back());
        return Fail(error);
      }
    } else {
      std::vector<Row> group;
      if (const int32_t error = LoadGroup(forward, nullptr, &group); error != 0) {
        return Fail(error);
      }
      t.group = std::move(group);
      t.at_start = false;
      t.index = forward ? 0 : static_cast<int64_t>(t.group.size()) - 1;
      t.before = true;
    }
  }
  // Rows deleted through the view are passed over.
  do {
    if (!t.before) t.index += forward ? 1 : -1;
    t.before = false;
    const auto size = static_cast<int64_t>(t.group.size());
    if (t.index < 0 || t.index >= size) {
      std::vector<Row> group;
      const Row* edge = size == 0 ? nullptr : forward ? &t.group.back() : &t.group.front();
      const int32_t error = LoadGroup(forward, edge, &group);
      if (error != 0) {
        t.index = forward ? size : -1;
        if (size > 0) show(forward ? t.group.back() : t.group.front());
        return Fail(error);
      }
      t.group = std::move(group);
      t.index = forward ? 0 : static_cast<int64_t>(t.group.size()) - 1;
    }
  } while (t.group[static_cast<size_t>(t.index)].deleted);
  Row& row = t.group[static_cast<size_t>(t.index)];
  show(row);
  if (watch_) {
    // The primary record is read again under the driver's watch: it becomes
    // the table's current record, and a write of it fails with 89 when
    // another station has changed it since.
    watch_ = false;
    FileControlBlock& primary = *declaration_.primary.file;
    int32_t error = data::Watch(primary);
    if (error == 0) {
      error = t.key != nullptr ? RegetKey(*t.key, row.positions[0])
                               : RegetFile(primary, row.positions[0]);
    }
    Invalidate();
    if (error != 0) return error;
    row.images[0].assign(primary.record, primary.record_length);
    show(row);
  }
  ClearErrors();
  return 0;
}

int32_t View::Next() { return Move(true); }
int32_t View::Previous() { return Move(false); }

int32_t View::Skip(int32_t n) {
  if (!open_) return Fail(err::kFileNotOpen);
  for (; n > 0; --n) {
    if (const int32_t error = Move(true); error != 0) return error;
  }
  for (; n < 0; ++n) {
    if (const int32_t error = Move(false); error != 0) return error;
  }
  return 0;
}

std::string View::Position() {
  if (!open_) {
    Fail(err::kFileNotOpen);
    return {};
  }
  if (tree_ == nullptr || tree_->at_start || tree_->before || tree_->index < 0 ||
      tree_->index >= static_cast<int64_t>(tree_->group.size())) {
    Fail(err::kRecordNotAvailable);
    return {};
  }
  return EncodePosition(tree_->group[static_cast<size_t>(tree_->index)].positions);
}

int32_t View::Reset(const std::string& position) {
  if (const int32_t error = BuildIfNeeded(); error != 0) {
    tree_.reset();
    return error;
  }
  std::vector<std::string> positions;
  if (!DecodePosition(position, tree_->tables.size(), &positions)) {
    return Fail(err::kUnknownErrorPosted);
  }
  const std::vector<std::string> saved = SaveBuffers(tree_->tables);
  size_t index = 0;
  const int32_t error = LoadGroupAround(positions, &index);
  RestoreBuffers(tree_->tables, saved);
  if (error != 0) return Fail(error);
  tree_->at_start = false;
  tree_->pending_n = 0;
  tree_->index = static_cast<int64_t>(index);
  tree_->before = true;
  ClearErrors();
  return 0;
}

int32_t View::Reget(const std::string& position) {
  if (const int32_t error = Reset(position); error != 0) return error;
  return Move(true);
}

int32_t View::ResetToPrimaryRecord() {
  if (const int32_t error = BuildIfNeeded(); error != 0) {
    tree_.reset();
    return error;
  }
  FileControlBlock& primary = *declaration_.primary.file;
  const std::string position =
      tree_->key != nullptr ? PositionKey(*tree_->key) : PositionFile(primary);
  if (ErrorCode() != 0) return ErrorCode();
  std::vector<std::string> positions(tree_->tables.size());
  positions[0] = position;
  return Reset(EncodePosition(positions));
}

int32_t View::Records() {
  if (const int32_t error = BuildIfNeeded(); error != 0) {
    tree_.reset();
    return -1;
  }
  const std::vector<std::string> saved = SaveBuffers(tree_->tables);
  Invalidate();
  int32_t count = 0;
  int32_t error = StartStream(true);
  while (error == 0) {
    Row row;
    error = ReadRow(true, &row);
    if (error == 0) ++count;
  }
  Invalidate();
  RestoreBuffers(tree_->tables, saved);
  if (error != err::kRecordNotAvailable) {
    Fail(error);
    return -1;
  }
  ClearErrors();
  return count;
}

int32_t View::Watch() {
  if (!open_) return Fail(err::kFileNotOpen);
  watch_ = true;
  return 0;
}

int32_t View::Flush() {
  if (!open_) return Fail(err::kFileNotOpen);
  tree_.reset();
  return 0;
}

// Makes the current row's primary record the primary table's current record
// without changing what the program put in its buffer.
int32_t View::CurrentPrimaryRecord() {
  if (!open_) return Fail(err::kFileNotOpen);
  if (tree_ == nullptr || tree_->at_start || tree_->before || tree_->index < 0 ||
      tree_->index >= static_cast<int64_t>(tree_->group.size())) {
    return Fail(err::kRecordNotAvailable);
  }
  FileControlBlock& primary = *declaration_.primary.file;
  const Row& row = tree_->group[static_cast<size_t>(tree_->index)];
  if (row.deleted) return Fail(err::kRecordNotAvailable);
  // A record read under watch stays current as it was read, so that a write
  // finds out whether another station changed it.
  const DriverState* state = primary.state();
  if (state != nullptr && (state->bits & state::kWatched) != 0 &&
      (tree_->key != nullptr ? PositionKey(*tree_->key) : PositionFile(primary)) ==
          row.positions[0]) {
    std::string merged = row.images[0];
    CopyProjected(declaration_.primary, primary.record, merged.data());
    std::memcpy(primary.record, merged.data(), merged.size());
    return 0;
  }
  const std::string buffer(primary.record, primary.record_length);
  Invalidate();
  const int32_t error = tree_->key != nullptr ? RegetKey(*tree_->key, row.positions[0])
                                              : RegetFile(primary, row.positions[0]);
  // The fields the view does not read keep their values on file: the
  // buffer's are not this record's.
  if (error == 0) {
    CopyProjected(declaration_.primary, buffer.data(), primary.record);
  } else {
    std::memcpy(primary.record, buffer.data(), buffer.size());
  }
  return error;
}

int32_t View::Put() {
  if (const int32_t error = CurrentPrimaryRecord(); error != 0) return error;
  FileControlBlock& primary = *declaration_.primary.file;
  const int32_t error = data::Put(primary);
  if (error == 0) {
    Row& row = tree_->group[static_cast<size_t>(tree_->index)];
    row.images[0].assign(primary.record, primary.record_length);
  }
  return error;
}

int32_t View::Delete() {
  if (const int32_t error = CurrentPrimaryRecord(); error != 0) return error;
  const int32_t error = data::Delete(*declaration_.primary.file);
  if (error == 0) {
    // Every row of the record goes, in the group in memory too.
    const std::string deleted = tree_->group[static_cast<size_t>(tree_->index)].positions[0];
    for (Row& row : tree_->group) {
      if (row.positions[0] == deleted) row.deleted = true;
    }
  }
  return error;
}

int32_t View::Hold() {
  if (const int32_t error = CurrentPrimaryRecord(); error != 0) return error;
  return HoldFile(*declaration_.primary.file);
}

int32_t View::Release() {
  if (!open_) return Fail(err::kFileNotOpen);
  return data::Release(*declaration_.primary.file);
}

}  // namespace vaultara::data
