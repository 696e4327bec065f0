#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "store/pages/page_node.h"

namespace vaultara::store {

// The pages of one file held in memory: found by number, clean pages kept in
// a ring roughly from least to most recently used, changed pages in a list of
// their own (in the order they changed) that is never evicted.
//
// A use only stamps the page; the ring is put in order lazily, when Trim
// meets a page at its old end that was used since it took its place there
// and sends it to the recent end instead of evicting it. Every search touches
// several pages, so keeping the ring in exact order at each use cost more
// than the search itself.
class PageCache {
 public:
  // The clean pages kept in memory cost at most about this many bytes
  // (entries, their bookkeeping and the page node), but at least
  // kTrimFloor pages stay.
  static constexpr size_t kCleanCacheBytes = size_t{16} << 20;
  static constexpr size_t kTrimFloor = 20;

  // The cached page with this number, or nullptr. Does not count as a use.
  PageNode* Find(int32_t number) const;
  // Counts a use: advances the access clock and stamps the page.
  void Use(PageNode* page);
  // Takes a new page (clean) into the cache.
  PageNode* Add(std::unique_ptr<PageNode> page);
  // Evicts before a load: while the ring holds 20 pages or more and its
  // pages cost more than the clean cache's share of memory, the page at its
  // old end goes, unless it was used since it took its place there (then it
  // moves to the recent end). A pinned page stops it.
  void Trim();
  // A node for a page about to be loaded: the last one Trim evicted, whose
  // entry storage the load may reuse, or a new one. Its fields are reset.
  std::unique_ptr<PageNode> TakeSpare();
  // The clean cache's share of memory (kCleanCacheBytes unless set;
  // tests set it small to make pages come and go).
  void set_clean_limit(size_t bytes) { clean_limit_ = bytes; }

  void MarkChanged(PageNode* page);
  // Changes the number a page is found by (page->number is already the new one).
  void Rekey(PageNode* page, int32_t old_number);
  // Removes a page; the node is destroyed.
  void Remove(PageNode* page);
  // Removes every changed page (after a failed or abandoned commit).
  void DropChanged();
  // Makes every changed page clean again, once it stands at home on disk as
  // it is in memory (after a commit), then trims the ring.
  void KeepChanged();
  void Clear();

  const std::vector<PageNode*>& changed() const { return changed_; }
  size_t size() const { return pages_.size(); }
  // Counts the pages removed or renumbered.
  uint64_t removals() const { return removals_; }

 private:
  void LeaveRing(PageNode* page);
  // Takes a page out of the cache and hands its node over.
  std::unique_ptr<PageNode> Detach(PageNode* page);

  // Forgets the remembered lookup of a number.
  void Forget(int32_t number) { recent_[Slot(number)].node = nullptr; }
  static size_t Slot(int32_t number) { return static_cast<uint32_t>(number) % kRecentSlots; }
  // Takes a page into the ring at its recent end.
  void Enqueue(PageNode* page);

  std::unordered_map<int32_t, std::unique_ptr<PageNode>> pages_;
  // The last page found under each number modulo kRecentSlots, with its
  // number, so that a hit is told without touching the node: a search looks
  // up the same pages again and again. A slot is cleared whenever its page
  // leaves the map, so it never names a dead node.
  struct Recent {
    int32_t number = 0;
    PageNode* node = nullptr;
  };
  static constexpr size_t kRecentSlots = 4096;
  mutable std::array<Recent, kRecentSlots> recent_{};
  std::list<PageNode*> ring_;        // front: least recently used
  std::unique_ptr<PageNode> spare_;  // the last page Trim evicted
  std::vector<PageNode*> changed_;
  uint64_t clock_ = 0;
  size_t clean_bytes_ = 0;
  uint64_t removals_ = 0;
  size_t clean_limit_ = kCleanCacheBytes;
};

}  // namespace vaultara::store
