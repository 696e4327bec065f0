#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "store/pages/page_node.h"
#include "store/pages/store_entry.h"

namespace vaultara::store {

// A callable that is shown entries in key order, in place (an EntryView,
// valid only during the call), and answers whether it wants the next one.
// It refers to the callable it was made from, which must outlive it (a
// lambda passed straight to a scan does).
class EntryVisitor {
 public:
  template <typename F,
            typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, EntryVisitor>>>
  EntryVisitor(F&& f)  // NOLINT(google-explicit-constructor): made from lambdas in place
      : object_(static_cast<void*>(&f)), call_([](void* object, EntryView entry) {
          return (*static_cast<std::remove_reference_t<F>*>(object))(entry);
        }) {}
  bool operator()(EntryView entry) const { return call_(object_, entry); }

 private:
  void* object_;
  bool (*call_)(void*, EntryView);
};

// The single ordered tree of entries that holds everything in a store file.
//
// Leaf pages (level 0) hold whole entries in key order; an index page holds,
// for each child, a separator: a copy of the key of the child's first entry
// (no data) with the child's number. A search takes, in each index page, the
// last separator not greater than the key (the first child when there is
// none). Insertion never changes a separator, so on the leftmost path a
// page's first separator may lie above keys that arrived later in its child,
// even above the separators after it; the first separator therefore never
// steers a search, nor a parent lookup. Pages split when they grow too large
// and are never merged; a page that becomes empty is freed and its separator
// removed.
class EntryTree {
 public:
  explicit EntryTree(PageSource& pages) : pages_(pages) {}

  // The entry whose key equals key.
  std::optional<StoreEntry> Find(std::string_view key);
  // The first entry whose key is not less than key.
  std::optional<StoreEntry> Ceiling(std::string_view key);
  // The first entry whose key is greater than key.
  std::optional<StoreEntry> Successor(std::string_view key);
  // The last entry whose key is less than key.
  std::optional<StoreEntry> Predecessor(std::string_view key);
  // Shows visit the entries whose key is not less than from, in key order and
  // in place (no copies), until it answers false or the entries end. visit
  // must not use the tree or its file; the page it looks at stays in memory
  // meanwhile. status::kEntriesOutOfOrder (1603) when the entries met are not
  // in ascending order (a damaged tree), so a scan always ends.
  void Scan(std::string_view from, EntryVisitor visit);
  // Shows visit the entry whose key equals key, in place, as Scan does;
  // false when there is none.
  bool Peek(std::string_view key, EntryVisitor visit);
  std::optional<StoreEntry> First();
  std::optional<StoreEntry> Last();

  // Inserts an entry whose key is not yet present; status::kDuplicateKey (706)
  // otherwise. status::kEntryTooLong (824) for an entry longer than 15093
  // bytes, status::kPageTooLarge (1364) when a page of one entry is still too
  // large (entries longer than 15076 bytes).
  void Insert(StoreEntry entry);
  // Inserts an entry unless one with its key is present: then that one is
  // copied to *existing and the tree stays as it was. True when inserted.
  bool InsertIfAbsent(StoreEntry entry, std::optional<StoreEntry>* existing);
  // Inserts an entry, or puts it in the place of the entry with its key.
  void Replace(StoreEntry entry);
  // Deletes the entry with this key; false when there is none.
  bool Delete(std::string_view key);

  // The index page and slot whose child pointer names page (found by
  // descending with the key of an entry stored under the page).
  // status::kMovedPageEmpty (1891) for a page without entries,
  // status::kParentNotFound (1894) when the descent reaches a leaf without
  // meeting it.
  struct ParentSlot {
    PageNode* parent;
    size_t slot;
  };
  ParentSlot FindParent(const PageNode& page);

  // Changes a page's number and the one pointer naming it (in its parent, or
  // the header's root number through set_root).
  template <typename SetRoot>
  void Renumber(PageNode& page, int32_t number, bool is_root, SetRoot set_root);

  // True when a page must be split: its budget exceeds 15094, or 4096 while it
  // holds more than 20 entries.
  static bool TooLarge(const PageNode& page);
  static bool TooLarge(uint32_t budget, size_t entries);

  // Counts every change to the tree; cursors use it to tell whether their
  // remembered position still holds.
  uint64_t version() const { return version_; }
  // Records a change the tree cannot see (pages freed or dropped from the
  // cache): forgets the remembered leaves.
  void Touch() {
    ++version_;
    fingers_ = {};
  }

 private:
  struct Step {
    PagePin page;
    size_t slot;  // position of page among its parent's children
  };
  using Path = std::vector<Step>;

  // A leaf met by a recent search. Reads in key order, and reads that go
  // back and forth between a few regions of the file (a key, its records,
  // their memos), find their entry in one of these leaves without descending
  // from the root. A remembered leaf is trusted only while the cache still
  // holds that node under that number as a leaf, and only for keys between
  // its first and last entry: every entry in that range lies in it, since
  // the leaves hold the entries in order. Splits and inserts keep that true;
  // anything that frees, renumbers or drops pages forgets them all.
  //
  // A finger keeps copies of its leaf's first and last key, taken at the
  // tree's version: while no change is made, most searches are told that a
  // leaf does not answer them without touching the leaf at all.
  struct Finger {
    int32_t number = 0;
    PageNode* node = nullptr;
    uint64_t removals = 0;  // the source's count when node was last known alive
    uint64_t version = 0;   // the tree's version when first and last were taken
    bool bounded = false;   // first and last hold; false for a non-leaf or empty page
    std::string first;
    std::string last;
  };
  static constexpr size_t kFingers = 4;
  // Where a search needs key to lie in a leaf for the leaf to answer it.
  enum class Reach { kFind, kSuccessor, kPredecessor };
  // A remembered leaf that answers a search for key, else the leaf key
  // descends to (remembered from now on) when that one answers it, else
  // nullptr.
  PageNode* LeafFor(std::string_view key, Reach reach);
  // A remembered leaf that answers a search for key, or nullptr.
  PageNode* RememberedLeaf(std::string_view key, Reach reach);
  // Remembers a leaf (in place of the oldest remembered one).
  void Remember(PageNode* leaf);
  static bool Covers(const PageNode& leaf, std::string_view key, Reach reach);
  // Whether a leaf whose keys run from first to last answers the search.
  static bool Encloses(std::string_view first, std::string_view last, std::string_view key,
                       Reach reach);
  // Takes a finger's bounds afresh from its leaf.
  void Bound(Finger& finger) const;

  // Loads child slot of an index page. A child lies exactly one level below
  // its parent; any other level is a damaged page, status::kEntriesMisfit
  // (1602), and following it could go round for ever (a page naming itself or
  // an ancestor).
  PageNode* LoadChild(const PageNode& parent, size_t slot);
  // The key of an entry stored under page (which has entries).
  std::string KeyUnder(const PageNode& page);
  // Descends to the leaf where key belongs, recording the path.
  void Descend(std::string_view key, Path& path);
  // What storing an entry does when its key is present already.
  enum class WhenPresent { kFault, kKeep, kReplace };
  // Insert, InsertIfAbsent and Replace in one descent; true when inserted.
  bool Store(StoreEntry entry, WhenPresent when_present, std::optional<StoreEntry>* existing);
  std::optional<StoreEntry> Neighbour(std::string_view key, bool forward);
  std::optional<StoreEntry> Edge(bool last);
  void Split(Path& path, size_t depth);
  void SplitAt(PageNode* parent, size_t slot, PageNode* page);
  void RaiseRoot(Path& path);
  PageNode* CutInHalf(PageNode* page);

  PageSource& pages_;
  uint64_t version_ = 0;
  std::array<Finger, kFingers> fingers_{};
  size_t next_finger_ = 0;
};

template <typename SetRoot>
void EntryTree::Renumber(PageNode& page, int32_t number, bool is_root, SetRoot set_root) {
  if (is_root) {
    set_root(number);
  } else {
    ParentSlot where = FindParent(page);
    where.parent->content.children[where.slot] = number;
    pages_.Relinked(where.parent);
  }
  page.number = number;
  Touch();
}

}  // namespace vaultara::store
