#include "store/diagnostics/integrity_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "data/text/character_tables.h"
#include "store/pages/byte_order.h"
#include "store/pages/page_image.h"
#include "store/tables/collation_block.h"
#include "store/tables/declaration_stream.h"
#include "store/tables/entry_kinds.h"
#include "store/tables/key_descriptor.h"
#include "store/tables/key_entry.h"
#include "store/tables/memo_segments.h"

namespace vaultara::store {

namespace {

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < 24; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  if (bytes.size() > 24) text += "...";
  return text;
}

// Walks the tree of pages from the root, collecting the leaf entries in
// order and reporting what is wrong with the structure. The walk keeps its
// own stack and descends only from a page to children one level lower, and
// never into a page twice: its depth is bounded by the root's level (at most
// 255) and its work by the pages of the file. It takes in the entries of
// pages within the largest size budget only, so what it holds is at most
// 59 times the file's size.
class PageWalk {
 public:
  PageWalk(StoreFile& file, std::vector<std::string>* problems)
      : file_(file), pages_(file.pages()), problems_(*problems) {}

  void Run() {
    Walk();
    CheckPlacement();
  }
  std::vector<StoreEntry>& entries() { return entries_; }

 private:
  // A page still to visit: separator is the key its parent keeps for it
  // when that must equal the page's first key (empty optional otherwise).
  struct Pending {
    int32_t number = 0;
    int level = -1;  // the level it must have; -1 for the root
    std::optional<std::string> separator;
  };

  void Problem(const std::string& text) { problems_.push_back(text); }

  // Loads a page; a fault is reported and gives nullptr.
  PageNode* Load(int32_t number, bool is_root) {
    try {
      return is_root ? pages_.Root() : pages_.Load(number);
    } catch (const StoreFault& fault) {
      Problem("page " + std::to_string(number) + ": damaged, cannot be read (status " +
              std::to_string(fault.number()) + ")");
    } catch (const Status& status) {
      Problem("page " + std::to_string(number) + ": cannot be read (status " +
              std::to_string(status.number()) + ")");
    }
    return nullptr;
  }

  void Walk() {
    std::vector<Pending> stack;
    stack.push_back(Pending{});
    while (!stack.empty()) {
      Pending next = std::move(stack.back());
      stack.pop_back();
      Visit(next, &stack);
    }
  }

  // Visits one page, pushing its children (last first, so that they are
  // visited in key order).
  void Visit(const Pending& at, std::vector<Pending>* stack) {
    const bool is_root = at.level < 0;
    PagePin page(Load(at.number, is_root));
    if (page.get() == nullptr) return;
    const std::string name = "page " + std::to_string(page->number);
    if (at.separator && !page->empty() && *at.separator != page->content.entries.front().key()) {
      Problem(name + ": its separator in the page above differs from its first key");
    }
    if (!seen_.insert(page->number).second) {
      Problem(name + ": reached twice in the tree");
      return;
    }
    if (!is_root && page->level() != at.level) {
      // Its entries and children cannot be placed in the tree: a walk below
      // it could go on for as long as the file is long.
      Problem(name + ": level " + std::to_string(page->level()) + " below a page of level " +
              std::to_string(at.level + 1));
      return;
    }
    if (!is_root && page->empty()) Problem(name + ": empty page below the root");
    if (BudgetOf(page->content) > format::kMaxBudget) {
      // No write leaves such a page; its entries (packed ones may claim up
      // to 256 times their stored bytes) are not taken in.
      Problem(name + ": its entries need " + std::to_string(BudgetOf(page->content)) +
              " bytes, more than a page holds");
      return;
    }
    if (page->number >= 0) CheckStoredHead(*page.get());
    if (page->level() == 0) {
      for (const EntryView entry : page->content.entries) {
        if (!entries_.empty() && CompareKeys(entries_.back().key(), entry.key()) >= 0) {
          Problem(name + ": entry " + Hex(entry.key()) + " out of order");
          continue;
        }
        entries_.emplace_back(entry);
      }
      return;
    }
    if (page->content.children.size() != page->size()) {
      Problem(name + ": " + std::to_string(page->size()) + " separators but " +
              std::to_string(page->content.children.size()) + " children");
      return;
    }
    const int child_level = page->level() - 1;
    for (size_t slot = page->content.children.size(); slot-- > 0;) {
      Pending child{page->content.children[slot], child_level, std::nullopt};
      if (slot > 0) child.separator = std::string(page->content.entries[slot].key());
      stack->push_back(std::move(child));
    }
  }

  // The fields of the stored page that a load does not keep: its own offset
  // names its home, its size budget is what its entries need.
  void CheckStoredHead(const PageNode& page) {
    std::array<uint8_t, format::kCipherBlockSize> head{};
    const std::string name = "page " + std::to_string(page.number);
    if (!file_.ReadPageHead(page.number, &head).ok()) {
      Problem(name + ": its stored header cannot be read");
      return;
    }
    const uint32_t own = LoadU32(head.data() + format::kPageOwnOffset);
    if (own != PageOffset(page.number)) {
      Problem(name + ": names offset " + std::to_string(own) + " as its own, it lies at " +
              std::to_string(PageOffset(page.number)));
    }
    const uint32_t budget = LoadU16(head.data() + format::kPageBudget);
    if (budget != BudgetOf(page.content)) {
      Problem(name + ": size budget " + std::to_string(budget) + ", its entries need " +
              std::to_string(BudgetOf(page.content)));
    }
  }

  // Every placed page on a slot of its region, every slot used once. The
  // regions were found possible when the header was read
  // (StoreHeader::RegionProblem), so they lie inside the file and the slots
  // number at most one per 256 bytes of it.
  void CheckPlacement() {
    const StoreHeader& header = file_.header();
    const uint64_t units = (header.EndOfPageArea() - format::kHeaderSize) / format::kUnitSize;
    std::vector<bool> slots(units, false);
    for (int c = format::kMinClass; c <= format::kMaxClass; ++c) {
      const uint64_t start = header.region_start[c];
      const uint64_t end = header.region_end[c];
      if (start >= end || end > units) continue;
      for (uint64_t n = start; n + c <= end; n += c) slots[n] = true;
    }
    for (int32_t page : seen_) {
      // A page not yet placed (the empty root of a new file) has no slot.
      if (page < 0) continue;
      if (static_cast<uint64_t>(page) >= units || !slots[static_cast<uint64_t>(page)]) {
        Problem("page " + std::to_string(page) + ": lies on no slot of its region");
      }
    }
    for (uint64_t slot = 0; slot < units; ++slot) {
      if (slots[slot] && seen_.count(static_cast<int32_t>(slot)) == 0) {
        Problem("page " + std::to_string(slot) + ": a slot that no page of the tree uses");
      }
    }
  }

  StoreFile& file_;
  PageSource& pages_;
  std::vector<std::string>& problems_;
  std::set<int32_t> seen_;
  std::vector<StoreEntry> entries_;
};

// Checks the entries of the tables against each other.
class TableWalk {
 public:
  TableWalk(const std::vector<StoreEntry>& entries, std::vector<std::string>* problems)
      : entries_(entries), problems_(*problems) {}

  void Run() {
    std::map<Identifier, std::string> names;
    for (const StoreEntry& entry : entries_) {
      if (EntryKey::Decode(entry.key()).kind != EntryKey::Kind::kTableName) continue;
      const std::string name(entry.key().substr(1));
      if (entry.data().size() < 4) {
        Problem("table " + name + ": its name entry holds no table number");
        continue;
      }
      const Identifier number = ReadBigEndian(entry.data());
      if (!names.emplace(number, name).second) {
        Problem("table " + name + ": table number " + std::to_string(number) +
                " also belongs to table " + names[number]);
      }
    }
    // The entries of each table number, as a range of the sorted entries.
    size_t i = 0;
    while (i < entries_.size()) {
      const std::string_view key = entries_[i].key();
      if (!OfATable(key)) {
        if (!OfNoTable(key)) {
          Problem("entry " + Hex(key) + ": too short for an entry of a table");
        }
        ++i;
        continue;
      }
      const Identifier number = EntryKey::Decode(key).table;
      size_t end = i;
      while (end < entries_.size() && OfATable(entries_[end].key()) &&
             EntryKey::Decode(entries_[end].key()).table == number) {
        ++end;
      }
      if (end == i) end = i + 1;
      auto named = names.find(number);
      if (named == names.end()) {
        Problem("table number " + std::to_string(number) + ": " + std::to_string(end - i) +
                " entries belong to no named table");
      } else {
        CheckTable(named->second, number, i, end);
        names.erase(named);
      }
      i = end;
    }
    for (const auto& [number, name] : names) {
      Problem("table " + name + ": has no declaration (no entries at all)");
    }
  }

 private:
  static bool OfNoTable(std::string_view key) {
    const EntryKey::Kind kind = EntryKey::Decode(key).kind;
    return kind == EntryKey::Kind::kTableName || kind == EntryKey::Kind::kTransactionMark;
  }
  static bool OfATable(std::string_view key) {
    return !OfNoTable(key) && key.size() > entry_kind::kTableNumberSize;
  }

  void Problem(const std::string& text) { problems_.push_back(text); }

  const StoreEntry* Find(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const StoreEntry& entry, std::string_view k) {
                                 return CompareKeys(entry.key(), k) < 0;
                               });
    return it != entries_.end() && it->key() == key ? &*it : nullptr;
  }

  void CheckTable(const std::string& name, Identifier table, size_t begin, size_t end) {
    const std::string where = "table " + name;
    std::string stream;
    std::map<Identifier, const StoreEntry*> records;
    std::map<uint8_t, Counter> counters;
    std::map<uint8_t, std::vector<const StoreEntry*>> key_entries;
    // The segments of each memo of each record, in key order.
    std::map<std::pair<Identifier, uint8_t>, std::vector<MemoSegment>> memo_segments;
    const StoreEntry* collation = nullptr;
    uint16_t next_block = 0;
    for (size_t i = begin; i < end; ++i) {
      const StoreEntry& entry = entries_[i];
      const EntryKey parts = EntryKey::Decode(entry.key());
      switch (parts.kind) {
        case EntryKey::Kind::kKeyEntry:
          key_entries[parts.key_number].push_back(&entry);
          break;
        case EntryKey::Kind::kDataRecord:
          records[parts.record] = &entry;
          break;
        case EntryKey::Kind::kCounter:
          counters[parts.counted] = Counter::Decode(entry.data());
          break;
        case EntryKey::Kind::kDeclaration:
          // Blocks sort by their low byte first; a stream of more than 256
          // blocks is not written, so order and completeness can be checked.
          if (parts.block != next_block) {
            Problem(where + ": declaration block " + std::to_string(parts.block) + " where block " +
                    std::to_string(next_block) + " should be");
          }
          next_block = static_cast<uint16_t>(parts.block + 1);
          stream.append(entry.data());
          stream.resize(static_cast<size_t>(next_block) * entry_kind::kDeclarationBlockSize, '\0');
          break;
        case EntryKey::Kind::kCollation:
          collation = &entry;
          break;
        case EntryKey::Kind::kMemoSegment:
          memo_segments[{parts.record, parts.memo}].push_back({entry.key(), entry.data()});
          break;
        default:
          Problem(where + ": entry " + Hex(entry.key()) + " of no known kind");
          break;
      }
    }
    if (stream.empty()) {
      Problem(where + ": has no declaration");
      return;
    }
    std::string unusable;
    const TableDeclaration declaration = DeclarationReader::Read(stream, &unusable);
    if (!unusable.empty()) {
      // Nothing of the table can be read or checked through it.
      Problem(where + ": its declaration cannot be used: " + unusable);
      return;
    }

    for (const auto& [record, entry] : records) {
      if (entry->data().size() != declaration.record_length) {
        Problem(where + ": record " + std::to_string(record) + " holds " +
                std::to_string(entry->data().size()) + " bytes, the declaration " +
                std::to_string(declaration.record_length));
      }
    }
    std::set<Identifier> orphans;
    for (const auto& [at, segments] : memo_segments) {
      const auto& [record, memo] = at;
      if (records.count(record) == 0) {
        if (orphans.insert(record).second) {
          Problem(where + ": memo of record " + std::to_string(record) + ", which does not exist");
        }
        continue;
      }
      const std::string which =
          where + ": memo " + std::to_string(memo + 1) + " of record " + std::to_string(record);
      if (memo >= declaration.memos.size()) {
        Problem(which + ": the table declares " + std::to_string(declaration.memos.size()) +
                " memos");
        continue;
      }
      std::string content;
      const std::string wrong = JoinMemoSegments(declaration.memos[memo], segments, &content);
      if (!wrong.empty()) Problem(which + ": " + wrong);
    }
    auto data_counter = counters.find(entry_kind::kDataCounter);
    if (data_counter == counters.end()) {
      Problem(where + ": has no data counter");
    } else if (data_counter->second.count != records.size()) {
      Problem(where + ": data counter says " + std::to_string(data_counter->second.count) +
              " records, the table holds " + std::to_string(records.size()));
    }

    std::optional<data::CharacterTables> stored_tables;
    const CollationBlock block =
        collation != nullptr ? CollationBlock::Decode(collation->data()) : CollationBlock{};
    if (!block.known) Problem(where + ": its collation block names a text encoding not known");
    if (block.locale) stored_tables = data::LoadLocale(*block.locale);
    const KeyCollation collate{stored_tables ? &*stored_tables : &data::CurrentCharacterTables(),
                               block.oem, false, block.utf8};

    for (const auto& [number, list] : key_entries) {
      if (number >= declaration.keys.size()) {
        Problem(where + ": " + std::to_string(list.size()) + " entries of key number " +
                std::to_string(number) + ", which is not declared");
      }
    }
    for (size_t k = 0; k < declaration.keys.size(); ++k) {
      KeyDescriptor key;
      const auto number = static_cast<uint8_t>(k);
      const std::string key_name =
          where + " key " +
          (declaration.keys[k].label.empty() ? std::to_string(k) : declaration.keys[k].label);
      if (!KeyDescriptor::Resolve(declaration, number, &key)) {
        Problem(key_name + ": its components name no usable field");
        continue;
      }
      // An index declared without components lives outside the file.
      if (key.dynamic()) continue;
      CheckKey(key_name, table, key, collate, declaration.record_length, records, counters,
               key_entries[number]);
    }
  }

  void CheckKey(const std::string& name, Identifier table, const KeyDescriptor& key,
                const KeyCollation& collate, uint32_t record_length,
                const std::map<Identifier, const StoreEntry*>& records,
                const std::map<uint8_t, Counter>& counters,
                const std::vector<const StoreEntry*>& entries) {
    Counter counter;
    auto found = counters.find(key.number);
    if (found == counters.end()) {
      Problem(name + ": has no counter");
    } else {
      counter = found->second;
    }
    const Identifier mark = counter.out_of_date_from;
    // OEM tables keep their texts converted on disk; their key values are
    // made from the program's form, so only references are checked there.
    const bool values = !collate.oem;
    for (const StoreEntry* entry : entries) {
      const Identifier record = RecordOfKeyEntry(*entry, key);
      // Beyond its out-of-date mark a key may still name records that were
      // deleted or changed since; the next build settles them.
      if (mark != 0 && record >= mark) continue;
      auto stored = records.find(record);
      if (stored == records.end()) {
        Problem(name + ": entry " + Hex(entry->key()) + " names record " + std::to_string(record) +
                ", which does not exist");
        continue;
      }
      if (!values || stored->second->data().size() != record_length) continue;
      const std::string image(stored->second->data());
      if (key.Excludes(image.data()) ||
          KeyEntryKey(table, key, key.Value(image.data(), collate), record) != entry->key()) {
        Problem(name + ": entry " + Hex(entry->key()) + " does not match record " +
                std::to_string(record));
      }
    }
    for (const auto& [record, stored] : records) {
      if (mark != 0 && record >= mark) continue;
      if (!values || stored->data().size() != record_length) continue;
      const std::string image(stored->data());
      if (key.Excludes(image.data())) continue;
      const StoreEntry* entry =
          Find(KeyEntryKey(table, key, key.Value(image.data(), collate), record));
      if (entry == nullptr || RecordOfKeyEntry(*entry, key) != record) {
        Problem(name + ": record " + std::to_string(record) + " has no entry");
      }
    }
    if (found != counters.end() && mark == 0 && counter.count != entries.size()) {
      Problem(name + ": counter says " + std::to_string(counter.count) +
              " entries, the key holds " + std::to_string(entries.size()));
    }
  }

  const std::vector<StoreEntry>& entries_;
  std::vector<std::string>& problems_;
};

}  // namespace

Status CheckIntegrity(StoreFile& file, std::vector<std::string>* problems) {
  problems->clear();
  Status status = file.Validate();
  if (!status.ok()) {
    file.EndOperation();
    return status;
  }
  if (file.header().IdentifiersExhausted()) {
    // The file is sound, but every insert fails (error 90). Pack keeps the
    // record numbers and a copy shifts them up; only records added anew
    // get small numbers again.
    const std::array<uint8_t, 4>& last = file.header().identifier;
    problems->push_back(
        "header: the identifier counter is used up (last issued " +
        Hex(std::string_view(reinterpret_cast<const char*>(last.data()), last.size())) +
        "), so no record or table can be added; dump each table and import it into a new "
        "file, which numbers its records anew (pack and copy keep the numbers)");
  }
  PageWalk pages(file, problems);
  pages.Run();
  TableWalk(pages.entries(), problems).Run();
  file.EndOperation();
  return Status::Ok();
}

}  // namespace vaultara::store
