/*
 * Checks text capacity, truncating writes and read-back for the text field types.
 */
#include "data/values/field_value.h"

#include <gtest/gtest.h>

#include <string>

namespace vaultara::data {
namespace {

TEST(FieldValueTest, TextElementsHoldWhatTheirCapacitySays) {
  struct Case {
    FieldType type;
    uint32_t size;
    uint32_t capacity;
  };
  // Capacity is the whole size for kString and one less for kCString and kPString, with kPString
  // never above 255. A zero size holds nothing, so the write and read-back are skipped for it.
  for (const Case& c : {Case{FieldType::kString, 5, 5}, Case{FieldType::kCString, 5, 4},
                        Case{FieldType::kPString, 5, 4}, Case{FieldType::kPString, 300, 255},
                        Case{FieldType::kString, 0, 0}, Case{FieldType::kPString, 0, 0}}) {
    EXPECT_EQ(TextCapacity(c.type, c.size), c.capacity)
        << static_cast<int>(c.type) << " " << c.size;
    if (c.size == 0) continue;
    // A text one longer than the capacity is cut to it, and reads back so.
    std::string element(c.size, '?');
    WriteTextElement(c.type, element.data(), c.size, std::string(c.capacity + 1, 'a'));
    EXPECT_EQ(ElementText(c.type, element.data(), c.size), std::string(c.capacity, 'a'));
    EXPECT_TRUE(IsTextType(c.type));
  }
  EXPECT_FALSE(IsTextType(FieldType::kGroup));
  EXPECT_FALSE(IsTextType(FieldType::kDecimal));
}

}  // namespace
}  // namespace vaultara::data
