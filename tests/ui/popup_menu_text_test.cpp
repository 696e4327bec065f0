/*
 * Checks how ParsePopupMenu flattens a menu text into entries. "|" separates items, "-" alone
 * makes a separator, "~" disables an item, a leading "+" or "-" sets the check state, and braces
 * open a submenu one level deeper under a heading. A bracketed prefix is left out of the text.
 * Only items that can be chosen are numbered, counting from 1 across submenus, disabled ones
 * included.
 */
#include "ui/popup_menu_text.h"

#include <gtest/gtest.h>

namespace vaultara::ui {
namespace {

TEST(PopupMenuTextTest, ItemsSeparatorsSubmenusAndMarkers) {
  std::vector<PopupEntry> e =
      ParsePopupMenu("|&Insert|~&Change|-|+&Sorted|More{-&Flat|[31848(~x.ico)]&Icon}|&Delete");
  ASSERT_EQ(e.size(), 8u);
  struct Expected {
    const char* text;
    int depth;
    bool separator, heading, disabled;
    int check, number;
  } expected[] = {
      {"&Insert", 1, false, false, false, 0, 1}, {"&Change", 1, false, false, true, 0, 2},
      {"-", 1, true, false, false, 0, 0},        {"&Sorted", 1, false, false, false, 1, 3},
      {"More", 1, false, true, false, 0, 0},     {"&Flat", 2, false, false, false, 2, 4},
      {"&Icon", 2, false, false, false, 0, 5},   {"&Delete", 1, false, false, false, 0, 6},
  };
  for (size_t i = 0; i < e.size(); ++i) {
    const Expected& x = expected[i];
    EXPECT_EQ(e[i].text, x.text) << i;
    EXPECT_EQ(e[i].depth, x.depth) << i;
    EXPECT_EQ(e[i].separator, x.separator) << i;
    EXPECT_EQ(e[i].heading, x.heading) << i;
    EXPECT_EQ(e[i].disabled, x.disabled) << i;
    EXPECT_EQ(e[i].check, x.check) << i;
    EXPECT_EQ(e[i].number, x.number) << i;
  }
}

TEST(PopupMenuTextTest, EmptyTextsMakeNoItemsAndUnbalancedBracesStayInRange) {
  EXPECT_TRUE(ParsePopupMenu("").empty());
  EXPECT_TRUE(ParsePopupMenu("|||").empty());
  // Extra closing braces leave the depth at 1, and numbering still starts at 1, so B is 2.
  std::vector<PopupEntry> e = ParsePopupMenu("}}A|B");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].depth, 1);
  EXPECT_EQ(e[1].number, 2);
}

}  // namespace
}  // namespace vaultara::ui
