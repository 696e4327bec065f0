#include "ui/list_format.h"

#include <gtest/gtest.h>

namespace vaultara::ui {
namespace {

TEST(ListFormatTest, Placeholder) { EXPECT_TRUE(ParseListFormat("20L(2)")); }

}  // namespace
}  // namespace vaultara::ui
