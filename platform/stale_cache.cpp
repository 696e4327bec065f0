/*
 * Wraps each file opened through the base platform in a file that answers reads from its own map
 * of 4 KiB pages. Pages are filled from the base on first touch and never refreshed by other
 * opens' writes. Writes go to the base and are copied into pages this open already holds. SetEnd
 * and a dropped cache empty the map. The Settings object is shared by the StaleCache and every
 * file it opens, so a switch made after an open still applies to that file.
 */
#include "platform/stale_cache.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/fresh_reads.h"

namespace vaultara::platform {

// The defaults give a mount whose cache can be dropped and whose locks are followed by a refresh;
// each flag leaves its default only through the StaleCache's setters.
struct StaleCache::Settings {
  bool drops_ignored = false;
  bool refresh_after_lock = true;
};

namespace {

constexpr uint64_t kPageSize = 4096;

class StaleCacheFile : public ForwardingFile, private CachedReads {
 public:
  StaleCacheFile(std::unique_ptr<File> base, std::shared_ptr<StaleCache::Settings> settings)
      : ForwardingFile(std::move(base)), settings_(std::move(settings)) {}

  SysError ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    return ReadCached(offset, buffer, n, got);
  }

  SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) override {
    const SysError error = base().WriteAt(offset, buffer, n, written);
    // The writer's own pages show what it wrote, as a page cache's do.
    const auto* in = static_cast<const uint8_t*>(buffer);
    // Splits the written range at page borders, using only the bytes the base accepted. For
    // example, offset 4090 with 10 bytes written puts 6 bytes into page 0 at 4090, then 4 into
    // page 1 at 0. Only pages already cached are patched.
    for (uint64_t at = offset; at < offset + *written;) {
      const uint64_t index = at / kPageSize;
      const uint64_t within = at % kPageSize;
      const size_t part = static_cast<size_t>(std::min(kPageSize - within, offset + *written - at));
      auto cached = pages_.find(index);
      if (cached != pages_.end()) {
        std::vector<uint8_t>& page = cached->second;
        // A short last page is lengthened to cover the write, with zeros between its old end and
        // `within`, so this open reads back what it wrote past its cached end.
        if (page.size() < within + part) page.resize(within + part);
        std::memcpy(page.data() + within, in + (at - offset), part);
      }
      at += part;
    }
    return error;
  }

  SysError SetEnd(uint64_t length) override {
    // A new size may make any page wrong, including a short last page, so the map is emptied
    // before the base size is set.
    pages_.clear();
    return base().SetEnd(length);
  }

  SysError Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    SysError error = base().Lock(offset, length, exclusive);
    if (error != syserr::kOk || !settings_->refresh_after_lock) return error;
    // The refresh reaches this file's pages through its CachedReads overrides below.
    error = RefreshAfterLock(*this);
    // If the refresh fails, the lock just taken is released, so a failed call leaves no lock held.
    if (error != syserr::kOk) base().Unlock(offset, length);
    return error;
  }

 private:
  SysError DropReadCache() override {
    // With drops ignored, the pages stay and later reads still come from them.
    if (!settings_->drops_ignored) pages_.clear();
    return syserr::kOk;
  }

  // A missing page is read whole from the base at its page boundary and kept, even when short.
  // Reading 100 bytes at 4000 copies 96 bytes from page 0, then 4 from page 1. A page shorter than
  // 4096 is the end of the file as this open saw it, so *got may end below n.
  SysError ReadCached(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    *got = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (*got < n) {
      const uint64_t at = offset + *got;
      const uint64_t index = at / kPageSize;
      auto cached = pages_.find(index);
      if (cached == pages_.end()) {
        std::vector<uint8_t> page(kPageSize);
        size_t read = 0;
        const SysError error = base().ReadAt(index * kPageSize, page.data(), page.size(), &read);
        // On a base error, *got keeps the count already copied.
        if (error != syserr::kOk) return error;
        page.resize(read);
        cached = pages_.emplace(index, std::move(page)).first;
      }
      const std::vector<uint8_t>& page = cached->second;
      const uint64_t within = at % kPageSize;
      if (within >= page.size()) break;  // the end of the file, as cached
      const size_t part = std::min<size_t>(page.size() - within, n - *got);
      std::memcpy(out + *got, page.data() + within, part);
      *got += part;
      if (page.size() < kPageSize) break;
    }
    return syserr::kOk;
  }

  // Goes straight to the base, past the pages.
  SysError ReadUncached(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    return base().ReadAt(offset, buffer, n, got);
  }

  std::shared_ptr<StaleCache::Settings> settings_;
  std::map<uint64_t, std::vector<uint8_t>> pages_;  // by page number; short at the end
};

}  // namespace

StaleCache::StaleCache(Platform& base)
    : ForwardingPlatform(base), settings_(std::make_shared<Settings>()) {}

StaleCache::~StaleCache() = default;

void StaleCache::IgnoreCacheDrops() { settings_->drops_ignored = true; }

void StaleCache::SkipLockRefresh() { settings_->refresh_after_lock = false; }

SysError StaleCache::Open(const std::string& path, OpenMode mode, Disposition disposition,
                          std::unique_ptr<File>* file) {
  std::unique_ptr<File> base_file;
  const SysError error = base().Open(path, mode, disposition, &base_file);
  if (error != syserr::kOk) return error;
  *file = std::make_unique<StaleCacheFile>(std::move(base_file), settings_);
  return syserr::kOk;
}

}  // namespace vaultara::platform
