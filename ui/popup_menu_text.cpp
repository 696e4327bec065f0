/*
 * Turns a context-menu text into entries. SplitPopupMenu cuts the text into item texts with
 * depths, EntryOf strips each item's leading markers, and ParsePopupMenu then marks headings and
 * numbers the choices.
 */
#include "ui/popup_menu_text.h"

namespace vaultara::ui {

namespace {

PopupEntry EntryOf(std::string text, int depth) {
  PopupEntry e;
  e.depth = depth;
  // Only the exact text "-" is a separator; "-Save" is an item with its check mark off.
  if (text == "-") {
    e.separator = true;
    e.text = text;
    return e;
  }
  size_t at = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '~') {
      e.disabled = true;
    } else if (text[at] == '+') {
      e.check = 1;
    } else if (text[at] == '-') {
      e.check = 2;
    } else {
      break;
    }
  }
  if (at < text.size() && text[at] == '[') {
    size_t close = text.find(']', at);
    // An unclosed "[" is kept as part of the caption.
    if (close != std::string::npos) at = close + 1;
  }
  e.text = text.substr(at);
  return e;
}

}  // namespace

std::vector<PopupPiece> SplitPopupMenu(std::string_view text, int depth) {
  std::vector<PopupPiece> pieces;
  const int top = depth;
  std::string item;
  auto end_item = [&] {
    if (!item.empty()) pieces.push_back({depth, item});
    item.clear();
  };
  for (char c : text) {
    switch (c) {
      case '|':
        end_item();
        break;
      case '{':
        end_item();
        ++depth;
        break;
      case '}':
        end_item();
        // A surplus "}" is ignored rather than going above the starting depth.
        if (depth > top) --depth;
        break;
      default:
        item += c;
        break;
    }
  }
  end_item();
  return pieces;
}

std::vector<PopupEntry> ParsePopupMenu(std::string_view text) {
  std::vector<PopupEntry> entries;
  for (PopupPiece& piece : SplitPopupMenu(text))
    entries.push_back(EntryOf(piece.text, piece.depth));
  int number = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    PopupEntry& e = entries[i];
    // For example, "File{Open|Close}|Exit" makes File a heading, then numbers Open 1, Close 2 and
    // Exit 3.
    e.heading = !e.separator && i + 1 < entries.size() && entries[i + 1].depth > e.depth;
    if (!e.separator && !e.heading) e.number = ++number;
  }
  return entries;
}

}  // namespace vaultara::ui
