#include "store/pages/page_packing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/pages/status_numbers.h"
#include "tests/store/fault_of.h"

namespace vaultara::store {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(RunLengthTest, KnownPackings) {
  struct Case {
    std::string data;
    Bytes packed;
  };
  const Case cases[] = {
      // The run's first byte closes the literals; 6 more 'd' follow.
      {"abcdddddddxy", {4, 'a', 'b', 'c', 'd', 6, 2, 'x', 'y'}},
      // Data ending with a run still carries a final literal count of 0.
      {"zzzzz", {1, 'z', 4, 0}},
      {"aaaabbbb", {1, 'a', 3, 1, 'b', 3, 0}},
      // Counts of 128 and more take two bytes, low 7 bits first.
      {std::string(301, 'q'), {1, 'q', 0xAC, 0x02, 0}},
  };
  for (const Case& c : cases) {
    auto packed = Pack(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
    ASSERT_TRUE(packed.has_value()) << c.data;
    EXPECT_EQ(*packed, c.packed) << c.data;
    EXPECT_EQ(Unpack(packed->data(), packed->size(), c.data.size()), B(c.data));
  }
  // Runs of three are not worth a group.
  EXPECT_FALSE(Pack(reinterpret_cast<const uint8_t*>("aaabbbccc"), 9).has_value());
}

// The packing as the format defines it, a byte at a time: scan run by run,
// and let every run of four or more close a group.
std::optional<Bytes> PackByteByByte(const Bytes& data) {
  Bytes out;
  auto count = [&](size_t n) {
    for (; n >= 0x80; n >>= 7) out.push_back(static_cast<uint8_t>(n | 0x80));
    out.push_back(static_cast<uint8_t>(n));
  };
  bool any = false;
  size_t literal = 0;
  for (size_t i = 0; i < data.size();) {
    size_t run = 1;
    while (i + run < data.size() && data[i + run] == data[i]) ++run;
    if (run >= 4) {
      any = true;
      count(i - literal + 1);
      out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(literal),
                 data.begin() + static_cast<ptrdiff_t>(i + 1));
      count(run - 1);
      literal = i + run;
    }
    i += run;
  }
  if (!any) return std::nullopt;
  count(data.size() - literal);
  out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(literal), data.end());
  return out;
}

// Random data with runs of every length at every alignment packs exactly as
// the byte-by-byte definition says (the packer tests eight positions at a
// time) and unpacks to itself.
TEST(RunLengthTest, RandomDataPacksAsDefinedAndRoundTrips) {
  std::mt19937 random(11);
  for (int round = 0; round < 600; ++round) {
    Bytes data;
    const size_t size = random() % 2000 + 1;
    while (data.size() < size) {
      const auto b = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random() % 256);
      data.insert(data.end(), random() % 4 == 0 ? 1 + random() % 9 : 1, b);
    }
    auto packed = Pack(data.data(), data.size());
    ASSERT_EQ(packed, PackByteByByte(data));
    if (!packed) continue;
    EXPECT_EQ(Unpack(packed->data(), packed->size(), data.size()), data);
  }
}

TEST(RunLengthTest, OverrunsAreFaults) {
  const Bytes literal = {5, 'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(FaultOf([&] { Unpack(literal.data(), literal.size(), 3); }), status::kLiteralOverrun);
  const Bytes repeat = {1, 'a', 9, 0};
  EXPECT_EQ(FaultOf([&] { Unpack(repeat.data(), repeat.size(), 5); }), status::kRepeatOverrun);
  const Bytes cut = {1, 'a'};
  EXPECT_EQ(FaultOf([&] { Unpack(cut.data(), cut.size(), 5); }), status::kRepeatOverrun);
}

}  // namespace
}  // namespace vaultara::store
