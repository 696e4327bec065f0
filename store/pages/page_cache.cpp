/*
 * Keeps every cached page in a map that owns its node, and each clean page also in the ring, at a
 * position stored in the node so that it can be unlinked in constant time. clean_bytes_ sums the
 * cost of ring pages only, and that sum is what Trim weighs against the limit. Each removal or
 * renumbering bumps the removal counter.
 */
#include "store/pages/page_cache.h"

#include <algorithm>

namespace vaultara::store {

namespace {

// What a clean page occupies: its entries' buffer and slots as allocated,
// its child numbers and the node.
size_t CostOf(const PageNode& page) {
  return page.content.entries.MemoryBytes() + page.content.children.capacity() * sizeof(int32_t) +
         sizeof(PageNode);
}

}  // namespace

PageNode* PageCache::Find(int32_t number) const {
  Recent& recent = recent_[Slot(number)];
  // A hit in the direct-mapped slot skips the hash lookup; a miss that finds the page overwrites
  // that slot.
  if (recent.node != nullptr && recent.number == number) return recent.node;
  auto it = pages_.find(number);
  if (it == pages_.end()) return nullptr;
  recent = {number, it->second.get()};
  return recent.node;
}

void PageCache::Use(PageNode* page) { page->last_use = ++clock_; }

void PageCache::Enqueue(PageNode* page) {
  page->queued = page->last_use;
  page->ring_position = ring_.insert(ring_.end(), page);
}

PageNode* PageCache::Add(std::unique_ptr<PageNode> page) {
  PageNode* node = page.get();
  node->created = node->last_use = ++clock_;
  node->changed = false;
  Enqueue(node);
  node->cost = CostOf(*node);
  clean_bytes_ += node->cost;
  // Clears the remembered lookup so it cannot return a node that this one replaces.
  Forget(node->number);
  std::unique_ptr<PageNode>& slot = pages_[node->number];
  if (slot) ++removals_;  // a page it replaces is gone
  slot = std::move(page);
  return node;
}

void PageCache::Trim() {
  while (ring_.size() >= kTrimFloor && clean_bytes_ > clean_limit_) {
    PageNode* oldest = ring_.front();
    // queued holds the stamp the page had when it entered the ring, and any later use raises
    // last_use past it.
    if (oldest->last_use != oldest->queued) {
      // Used since it was queued: it goes to the recent end, once per pass,
      // since nothing uses pages while this runs.
      ring_.splice(ring_.end(), ring_, ring_.begin());
      oldest->queued = oldest->last_use;
      continue;
    }
    // A pinned page at the old end stops the whole trim, even when later pages could go.
    if (oldest->pins > 0) return;
    // Nothing points at an evicted page but what checks removals() first, so
    // its node may serve the next load.
    spare_ = Detach(oldest);
  }
}

std::unique_ptr<PageNode> PageCache::TakeSpare() {
  if (!spare_) return std::make_unique<PageNode>();
  std::unique_ptr<PageNode> node = std::move(spare_);
  // The content carries over, so its entry storage is reused while every other field is reset.
  PageContent kept = std::move(node->content);
  *node = PageNode{};
  node->content = std::move(kept);
  return node;
}

void PageCache::LeaveRing(PageNode* page) {
  ring_.erase(page->ring_position);
  clean_bytes_ -= page->cost;
}

void PageCache::MarkChanged(PageNode* page) {
  if (page->changed) return;
  // Out of the ring, a changed page cannot be evicted and its cost leaves the clean total.
  LeaveRing(page);
  page->changed = true;
  changed_.push_back(page);
}

void PageCache::Rekey(PageNode* page, int32_t old_number) {
  Forget(old_number);
  Forget(page->number);
  // old_number must be in the map.
  auto it = pages_.find(old_number);
  std::unique_ptr<PageNode> node = std::move(it->second);
  pages_.erase(it);
  pages_[page->number] = std::move(node);
  ++removals_;
}

void PageCache::Remove(PageNode* page) { Detach(page); }

std::unique_ptr<PageNode> PageCache::Detach(PageNode* page) {
  if (page->changed) {
    // Changed pages are not in the ring, so a linear search of the changed list finds them.
    changed_.erase(std::find(changed_.begin(), changed_.end(), page));
  } else {
    LeaveRing(page);
  }
  Forget(page->number);
  auto it = pages_.find(page->number);
  std::unique_ptr<PageNode> node = std::move(it->second);
  pages_.erase(it);
  ++removals_;
  return node;
}

void PageCache::DropChanged() {
  for (PageNode* page : changed_) {
    Forget(page->number);
    pages_.erase(page->number);
  }
  changed_.clear();
  ++removals_;
}

void PageCache::KeepChanged() {
  for (PageNode* page : changed_) {
    page->changed = false;
    page->image.reset();
    page->content.entries.Shrink();
    page->created = page->last_use = ++clock_;
    Enqueue(page);
    // Measured after Shrink, so the cost matches what the page now holds.
    page->cost = CostOf(*page);
    clean_bytes_ += page->cost;
  }
  changed_.clear();
  Trim();
}

void PageCache::Clear() {
  ring_.clear();
  clean_bytes_ = 0;
  changed_.clear();
  recent_.fill({});
  pages_.clear();
  ++removals_;
}

}  // namespace vaultara::store
