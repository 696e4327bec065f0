#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vaultara::ui {

// One entry of a context menu as the program writes it: items end at "|",
// "{" opens a submenu of the items after it and "}" closes it; an item's
// text may begin with "~" (disabled), "+" or "-" (check mark on or off) and
// an icon in "[...]"; the text "-" is a separator.
struct PopupEntry {
  int depth = 1;
  std::string text;  // the caption, "&" marking its hot key
  bool separator = false;
  bool heading = false;  // opens the submenu of the deeper entries after it
  bool disabled = false;
  int check = 0;   // 0 no mark, 1 check mark on, 2 check mark off
  int number = 0;  // the choice it gives, from 1; 0 for separators and headings
};

std::vector<PopupEntry> ParsePopupMenu(std::string_view text);

// One item's text as written, markers included, and its depth.
struct PopupPiece {
  int depth = 1;
  std::string text;
};

// Splits a menu text into its items' texts: "|" ends an item, "{" ends one
// and makes the next deeper, "}" ends one and returns a level up (never
// above the first); empty texts make no item. The first item is at depth.
std::vector<PopupPiece> SplitPopupMenu(std::string_view text, int depth = 1);

}  // namespace vaultara::ui
