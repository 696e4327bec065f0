#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/platform.h"
#include "store/pages/ciphered_file.h"
#include "store/pages/store_header.h"

namespace vaultara::store {

// The journal of a store file, as a reader and a recovering writer meet it.
//
// A commit (StoreFile::CommitJournal) writes a copy of every changed page
// that has a home inside the old page area beyond that area, then a copy of
// the new header, flushes, and only then points the header at offset 0 at
// that run of copies: from that moment the commit is durable. Every copy
// names its home offset in its own-offset field; the header copy names 0.
// Copying the pages home and resetting the header's journal pointers ends
// the commit; a crash before that leaves the journal pending, and the next
// writer to validate the file copies it home again (which may be repeated,
// since the journal lies beyond every page it copies).
//
// Journal keeps where each copy lies, so that a reader can read through a
// pending journal without writing the file.
class Journal {
 public:
  // Reads the journal that disk_header points at in a file of file_size
  // bytes. Returns false when it is damaged: it does not lie between the
  // header and the end of the file, a copy cannot be read, has no length or
  // one beyond the largest page, runs past the journal's end or names a home
  // that is no page offset, or the header copy lacks the signature, has
  // impossible regions (StoreHeader::RegionProblem), a page area reaching
  // into the journal, or leaves a copy's home
  // outside its page area. Such a journal was never made durable and is
  // discarded. *image gets the header copy, when there is one. Time and
  // memory are bounded by the journal's length.
  bool Read(CipheredFile& file, const StoreHeader& disk_header, uint64_t file_size,
            std::optional<StoreHeader>* image);
  // Where the page whose home offset is home stands now: its copy in the
  // journal, else its home.
  uint64_t Locate(uint32_t home) const {
    auto copy = copies_.find(home);
    return copy == copies_.end() ? home : copy->second;
  }
  // Copies every page home (not the header copy), without flushing.
  // Returns the first system error of a write; a copy that cannot be read is
  // a fault.
  platform::SysError CopyHome(CipheredFile& file) const;
  void Clear() { copies_.clear(); }

 private:
  std::unordered_map<uint32_t, uint32_t> copies_;  // home offset -> journal offset
};

}  // namespace vaultara::store
