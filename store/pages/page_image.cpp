/*
 * Converts a page's content to and from its on-disk image. Build writes a zeroed header and child
 * area, appends the entries with each one sharing a prefix with the entry before it, and keeps the
 * run-length packed form only when it saves a unit. It then pads the image to its size class and
 * fills in the header, while the home offset and child numbers are set afterwards. ReadInto checks
 * the header lengths against the class size, reads the child numbers, unpacks into scratch when
 * the page is packed, and decodes the entries in two passes.
 */
#include "store/pages/page_image.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "store/pages/byte_order.h"
#include "store/pages/format.h"
#include "store/pages/page_packing.h"
#include "store/pages/status_numbers.h"
#include "store/pages/store_fault.h"

namespace vaultara::store {

namespace {

// The shared count is capped so it fits in the flag byte's low bits. For example, "apple" and
// "apply" share 4 bytes.
size_t SharedPrefix(std::string_view a, std::string_view b) {
  const size_t limit = std::min({a.size(), b.size(), format::kMaxShared});
  size_t n = 0;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// With 256-byte units, 300 rounds to 512 and 512 stays 512.
size_t RoundUp(size_t n) {
  return (n + format::kUnitSize - 1) / format::kUnitSize * format::kUnitSize;
}

// Appends the entry encoding of entries to out.
void EncodeEntries(const PageEntries& entries, std::vector<uint8_t>& out) {
  for (size_t n = 0; n < entries.size(); ++n) {
    const EntryView entry = entries[n];
    uint8_t flag = 0;
    size_t shared = 0;
    // Nothing carries over into the first entry, so it states both lengths, and NextEncoded
    // rejects a first entry that does not.
    if (n == 0) {
      flag = format::kFlagLengthFollows | format::kFlagKeyLengthFollows;
    } else {
      const EntryView previous = entries[n - 1];
      if (entry.size() != previous.size()) flag |= format::kFlagLengthFollows;
      if (entry.key_length != previous.key_length) flag |= format::kFlagKeyLengthFollows;
      // Sharing compares whole entries, so the prefix may reach past the key into the value.
      shared = SharedPrefix(entry.bytes, previous.bytes);
    }
    out.push_back(static_cast<uint8_t>(flag | shared));
    uint8_t number[2];
    if (flag & format::kFlagLengthFollows) {
      StoreU16(number, static_cast<uint16_t>(entry.size()));
      out.insert(out.end(), number, number + 2);
    }
    if (flag & format::kFlagKeyLengthFollows) {
      StoreU16(number, entry.key_length);
      out.insert(out.end(), number, number + 2);
    }
    const auto* rest = reinterpret_cast<const uint8_t*>(entry.bytes.data()) + shared;
    out.insert(out.end(), rest, rest + (entry.size() - shared));
  }
}

// One entry's encoding as the decoder meets it.
struct EncodedEntry {
  size_t length = 0;
  size_t key_length = 0;
  size_t shared = 0;
  size_t bytes_at = 0;  // where the bytes after the shared prefix start
};

// Reads the encoding of entry n at *at (the lengths carry over from the
// previous entry) and moves *at past it. status::kEntriesMisfit when it does
// not fit in size bytes or is inconsistent.
void NextEncoded(const uint8_t* in, size_t size, size_t n, size_t* at, EncodedEntry* entry) {
  // Lengths left out of an encoding keep the values from the previous call, so one EncodedEntry
  // must serve the whole pass.
  if (*at >= size) Fault(status::kEntriesMisfit);
  const uint8_t flag = in[(*at)++];
  const size_t previous_length = entry->length;
  entry->shared = flag & format::kSharedMask;
  const bool first = n == 0;
  if (first && (flag & 0xC0) != 0xC0) Fault(status::kEntriesMisfit);
  if (flag & format::kFlagLengthFollows) {
    // The check at the top guarantees *at <= size, so this subtraction cannot wrap.
    if (size - *at < 2) Fault(status::kEntriesMisfit);
    entry->length = LoadU16(in + *at);
    *at += 2;
  }
  if (flag & format::kFlagKeyLengthFollows) {
    if (size - *at < 2) Fault(status::kEntriesMisfit);
    entry->key_length = LoadU16(in + *at);
    *at += 2;
  }
  if (entry->key_length > entry->length || entry->length > format::kMaxEntryLength) {
    Fault(status::kEntriesMisfit);
  }
  // Shared bytes are copied from the previous entry, so they cannot exceed its length, and the
  // first entry has nothing to share.
  if (entry->shared > entry->length ||
      (first ? entry->shared != 0 : entry->shared > previous_length)) {
    Fault(status::kEntriesMisfit);
  }
  const size_t rest = entry->length - entry->shared;
  if (size - *at < rest) Fault(status::kEntriesMisfit);
  entry->bytes_at = *at;
  *at += rest;
}

// Decodes count entries into entries: a first pass checks the encoding and
// sums the lengths, so that the buffer is sized once; the second expands
// each entry's shared prefix from the entry before it.
void DecodeEntries(const uint8_t* in, size_t size, size_t count, PageEntries& entries) {
  size_t at = 0;
  size_t total = 0;
  EncodedEntry encoded;
  for (size_t n = 0; n < count; ++n) {
    NextEncoded(in, size, n, &at, &encoded);
    total += encoded.length;
  }
  // The entries must end exactly at the unpacked length, with no trailing bytes.
  if (at != size) Fault(status::kEntriesMisfit);

  // Pass one gave the exact total, so Add never reallocates the buffer, which keeps previous
  // pointing at valid bytes.
  entries.Start(count, total);
  at = 0;
  // The reset makes the lengths carry over just as they did in pass one.
  encoded = EncodedEntry{};
  const char* previous = nullptr;
  for (size_t n = 0; n < count; ++n) {
    NextEncoded(in, size, n, &at, &encoded);
    char* bytes = entries.Add(encoded.length, static_cast<uint16_t>(encoded.key_length));
    // Expands the prefix from the previous entry's already decoded bytes.
    if (encoded.shared != 0) std::memcpy(bytes, previous, encoded.shared);
    if (encoded.length != encoded.shared) {
      std::memcpy(bytes + encoded.shared, in + encoded.bytes_at, encoded.length - encoded.shared);
    }
    previous = bytes;
  }
}

}  // namespace

// For example, a leaf with entries of 10 and 20 bytes costs the empty-page base plus 15 plus 25.
uint32_t BudgetOf(const PageContent& content) {
  uint32_t budget = format::kEmptyPageBudget;
  for (const EntryView entry : content.entries) budget += EntryCost(entry.size(), content.level);
  return budget;
}

PageImage PageImage::Build(const PageContent& content, uint32_t budget) {
  const size_t k = content.entries.size();
  // The child numbers stay zero here and are filled by SetChildren, and they always stay outside
  // the packed bytes.
  const size_t prefix = format::kPageHeaderSize + (content.level != 0 ? format::kChildSize * k : 0);
  std::vector<uint8_t> unpacked(prefix, 0);
  unpacked.reserve(budget);
  EncodeEntries(content.entries, unpacked);
  // The budget bounds the unpacked size, including the header and the child numbers.
  if (unpacked.size() > budget) Fault(status::kImageOverBudget);

  std::vector<uint8_t> stored;
  const size_t entry_bytes = unpacked.size() - prefix;
  std::optional<std::vector<uint8_t>> packed = Pack(unpacked.data() + prefix, entry_bytes);
  // Packing must lower the rounded size. For example, an unpacked 600 bytes rounds to 768; packing
  // to 500 in total (512) is kept, while 560 (768) is not.
  if (packed && RoundUp(prefix + packed->size()) < RoundUp(unpacked.size())) {
    stored.assign(unpacked.begin(), unpacked.begin() + static_cast<ptrdiff_t>(prefix));
    stored.insert(stored.end(), packed->begin(), packed->end());
  } else {
    stored = std::move(unpacked);
  }
  const size_t stored_length = stored.size();
  if (stored_length > format::kMaxPageSize) Fault(status::kImageTooLarge);

  PageImage image;
  image.size_class_ = static_cast<int>(RoundUp(stored_length) / format::kUnitSize);
  // The stored length is taken before padding, so the filler is not counted in it.
  stored.resize(RoundUp(stored_length), format::kFiller);
  uint8_t* bytes = stored.data();
  StoreU16(bytes + format::kPageStoredLength, static_cast<uint16_t>(stored_length));
  // This equals the stored length exactly when the image is unpacked, which is what packed()
  // tests.
  StoreU16(bytes + format::kPageUnpackedLength, static_cast<uint16_t>(prefix + entry_bytes));
  StoreU16(bytes + format::kPageBudget, static_cast<uint16_t>(budget));
  StoreU16(bytes + format::kPageEntryCount, static_cast<uint16_t>(k));
  bytes[format::kPageLevel] = content.level;
  image.bytes_ = std::move(stored);
  if (content.level != 0) image.SetChildren(content.children);
  return image;
}

// Build packs only when the rounded size shrinks, so a packed image always has a shorter stored
// length.
bool PageImage::packed() const { return stored_length() != unpacked_length(); }
uint16_t PageImage::stored_length() const {
  return LoadU16(bytes_.data() + format::kPageStoredLength);
}
uint16_t PageImage::unpacked_length() const {
  return LoadU16(bytes_.data() + format::kPageUnpackedLength);
}

void PageImage::SetHome(uint32_t offset) {
  StoreU32(bytes_.data() + format::kPageOwnOffset, offset);
}

void PageImage::SetChildren(const std::vector<int32_t>& children) {
  for (size_t i = 0; i < children.size(); ++i) {
    StoreU32(bytes_.data() + format::kPageHeaderSize + format::kChildSize * i,
             static_cast<uint32_t>(children[i]));
  }
}

PageContent PageImage::Read(const uint8_t* bytes, size_t class_size) {
  PageContent content;
  std::vector<uint8_t> scratch;
  ReadInto(bytes, class_size, &content, &scratch);
  return content;
}

void PageImage::ReadInto(const uint8_t* bytes, size_t class_size, PageContent* content,
                         std::vector<uint8_t>* scratch) {
  const size_t stored_length = LoadU16(bytes + format::kPageStoredLength);
  const size_t unpacked_length = LoadU16(bytes + format::kPageUnpackedLength);
  // The page's class comes from its number, so an image rounding to a different size is rejected
  // before anything else is read.
  if (RoundUp(stored_length) != class_size) Fault(status::kPageSizeMismatch);
  content->level = bytes[format::kPageLevel];
  const size_t k = LoadU16(bytes + format::kPageEntryCount);
  const size_t prefix =
      format::kPageHeaderSize + (content->level != 0 ? format::kChildSize * k : 0);
  // Both lengths must cover the header and the child area, and packing never makes the stored form
  // longer.
  if (stored_length < prefix || unpacked_length < prefix || stored_length > unpacked_length) {
    Fault(status::kEntriesMisfit);
  }
  // Children are cleared because a content being reused may hold a previous page's numbers.
  content->children.clear();
  if (content->level != 0) {
    content->children.resize(k);
    for (size_t i = 0; i < k; ++i) {
      content->children[i] =
          static_cast<int32_t>(LoadU32(bytes + format::kPageHeaderSize + format::kChildSize * i));
    }
  }
  // A shorter stored form means the entry bytes were packed, so they are first expanded into
  // scratch.
  if (stored_length < unpacked_length) {
    UnpackInto(bytes + prefix, stored_length - prefix, unpacked_length - prefix, scratch);
    DecodeEntries(scratch->data(), scratch->size(), k, content->entries);
  } else {
    DecodeEntries(bytes + prefix, unpacked_length - prefix, k, content->entries);
  }
}

}  // namespace vaultara::store
