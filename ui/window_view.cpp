// What a window shows, read back for drawing and for tests.
#include <string>

#include "ui/window.h"

namespace vaultara::ui {

// Control 0 reads back the window title; an id that Find does not resolve gives an empty string.
std::string Window::Shows(int control) const {
  if (control == 0) return title_;
  const Control* c = Find(control);
  if (!c) return {};
  switch (c->kind) {
    case ControlKind::kEntry:
    case ControlKind::kCombo:
    case ControlKind::kTextBox:
      // Masked controls yield one asterisk per character of the screen text, so the length shows
      // but not the content.
      return c->Masked() ? std::string(c->screen.size(), '*') : c->screen;
    case ControlKind::kVariableString:
      return c->use.Displayed(c->picture.valid() ? &c->picture : nullptr);
    case ControlKind::kList: {
      std::string shown;
      for (const ListRowView& row : c->list->VisibleRows()) {
        // Only highlighted visible rows count; each one's cells are joined by tabs, and rows are
        // appended with no separator.
        if (!row.highlighted) continue;
        for (size_t i = 0; i < row.cells.size(); ++i) {
          shown += (i ? "\t" : "") + row.cells[i].text;
        }
      }
      return shown;
    }
    case ControlKind::kSheet: {
      // A sheet shows its selected tab's caption, empty when that tab is not found.
      const Control* tab = Find(c->selected_tab);
      return tab ? CaptionOf(tab->text) : std::string();
    }
    case ControlKind::kRegion:
      return {};
    default:
      return CaptionOf(c->text);
  }
}

std::vector<ListRowView> Window::Rows(int control) const {
  // Empty when the id names no list.
  const ListControl* list = List(control);
  return list ? list->VisibleRows() : std::vector<ListRowView>();
}

}  // namespace vaultara::ui
