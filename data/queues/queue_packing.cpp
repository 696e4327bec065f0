/*
 * Turns a byte buffer into the run-length code declared in the header and back. The encoder scans
 * for repeats and emits a fill run for each repeat of four or more, gathering the bytes between
 * them into literal runs. A CodeWriter bounds every write by the capacity and latches a failure,
 * so the caller gets 0. The decoder reads headers in turn and checks each count against both the
 * code left and the output room left.
 */
#include "data/queues/queue_packing.h"

#include <cstring>

namespace vaultara::data {

namespace {

constexpr uint8_t kLiteral = 0x80;
constexpr size_t kShortestFill = 4;

// After the first write that would pass the capacity, every later write is dropped, and Finish
// reports 0.
class CodeWriter {
 public:
  CodeWriter(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}

  // Example: a literal run of 300 bytes gets 0xC1 (0x80 | 0x40 | 1) and then 0x2C, since 300 is 1
  // × 256 + 44.
  void Header(uint8_t flag, size_t count) {
    if (count < 64) {
      Byte(static_cast<uint8_t>(flag | count));
    } else if (count < 8192) {
      Byte(static_cast<uint8_t>(flag | 0x40 | (count >> 8)));
      Byte(static_cast<uint8_t>(count & 0xFF));
    } else if (count < 65536) {
      Byte(flag | 0x7F);
      Little(count, 2);
    } else {
      Byte(flag | 0x70);
      Little(count, 4);
    }
  }
  void Bytes(const uint8_t* data, size_t n) {
    if (!Room(n)) return;
    std::memcpy(out_ + used_, data, n);
    used_ += n;
  }
  void Byte(uint8_t b) { Bytes(&b, 1); }
  size_t Finish() const { return failed_ ? 0 : used_; }

 private:
  void Little(size_t value, int width) {
    for (int i = 0; i < width; ++i) Byte(static_cast<uint8_t>(value >> (8 * i)));
  }
  bool Room(size_t n) {
    // used_ never exceeds capacity_, so the subtraction cannot wrap.
    if (failed_ || capacity_ - used_ < n) failed_ = true;
    return !failed_;
  }

  uint8_t* out_;
  size_t capacity_;
  size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace

size_t RunLengthEncode(const uint8_t* data, size_t size, uint8_t* out, size_t capacity) {
  CodeWriter writer(out, capacity);
  size_t literal_start = 0;
  size_t i = 0;
  auto flush_literal = [&](size_t end) {
    if (end == literal_start) return;
    writer.Header(kLiteral, end - literal_start);
    writer.Bytes(data + literal_start, end - literal_start);
  };
  while (i < size) {
    size_t j = i + 1;
    while (j < size && data[j] == data[i]) ++j;
    // For a shorter repeat literal_start stays put, so its bytes join the literal run that is
    // flushed before the next fill run or at the end.
    if (j - i >= kShortestFill) {
      flush_literal(i);
      writer.Header(0, j - i);
      writer.Byte(data[i]);
      literal_start = j;
    }
    i = j;
  }
  // With size 0 nothing is written, so Finish returns 0.
  flush_literal(size);
  return writer.Finish();
}

bool RunLengthDecode(const uint8_t* code, size_t code_size, uint8_t* out, size_t size) {
  size_t in = 0;
  size_t produced = 0;
  auto take = [&](size_t width, size_t* value) {
    if (code_size - in < width) return false;
    *value = 0;
    for (size_t k = 0; k < width; ++k) *value |= static_cast<size_t>(code[in + k]) << (8 * k);
    in += width;
    return true;
  };
  while (in < code_size) {
    const uint8_t header = code[in++];
    const bool literal = (header & kLiteral) != 0;
    const uint8_t low = header & 0x7F;
    size_t count = 0;
    // 0x40 to 0x5F carry five high count bits, as Header writes them. Headers 0x60 to 0x6F and
    // 0x71 to 0x7E are never written and are rejected.
    if (low < 0x40) {
      count = low;
    } else if (low < 0x60) {
      size_t second = 0;
      if (!take(1, &second)) return false;
      count = (static_cast<size_t>(low & 0x1F) << 8) | second;
    } else if (low == 0x7F) {
      if (!take(2, &count)) return false;
    } else if (low == 0x70) {
      if (!take(4, &count)) return false;
    } else {
      return false;
    }
    // Written as a subtraction so that a 32-bit count cannot overflow produced.
    if (size - produced < count) return false;
    if (literal) {
      if (code_size - in < count) return false;
      std::memcpy(out + produced, code + in, count);
      in += count;
    } else {
      if (in >= code_size) return false;
      std::memset(out + produced, code[in++], count);
    }
    produced += count;
  }
  return produced == size;
}

}  // namespace vaultara::data
