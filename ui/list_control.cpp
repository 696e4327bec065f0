/*
 * Keeps the list's state in 0-based rows (selected_, top_), while the public methods take and
 * return rows from 1 and convert at each boundary. Relayout rebuilds layout_ from the parsed
 * format or a default one, plus one compiled picture per column; it runs whenever the format,
 * source or size changes. Clamp then pulls selected_ and top_ back into range. Moves the user
 * makes go through MoveTo and are reported through ListEvents, while SetSelected changes the
 * highlight and updates only the Use variable. In immediate mode, navigation keys and the scroll
 * bar send scroll events instead of moving top_.
 */
#include "ui/list_control.h"

#include <algorithm>

#include "data/pictures/picture_compiler.h"
#include "data/queues/record_queue.h"
#include "platform/text_rules.h"
#include "ui/key_codes.h"

namespace vaultara::ui {

namespace {

constexpr int kLineUnits = 8;  // one line of the window's font, in dialog units
constexpr int kEdgePixels = 3;
// The narrowest a dragged column can become, in pixels, before it is converted to units.
constexpr int kMinColumnPixels = 15;

}  // namespace

ListControl::ListControl() = default;

void ListControl::SetFormat(std::string_view format) {
  format_text_ = std::string(format);
  // A nullopt result makes Relayout fall back to DefaultListFormat.
  parsed_ = ParseListFormat(format);
  Relayout();
}

// Format is written from layout_, so widths changed by ResizeColumn appear in it.
std::string ListControl::Format() const { return WriteListFormat(layout_); }

void ListControl::SetSource(ListSource* source) {
  // Relayout runs first, because the default layout depends on the source's field count; Clamp
  // follows because the row count may have changed.
  source_ = source;
  Relayout();
  Clamp();
}

void ListControl::SetMarks(data::RecordQueue* marks) {
  marks_ = marks;
  // With marks bound, a non-empty list that has no highlight gets its first row highlighted.
  if (marks_ && selected_ < 0 && RowCount() > 0) selected_ = 0;
}

void ListControl::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  Relayout();
  Clamp();
}

void ListControl::Relayout() {
  if (parsed_) {
    layout_ = *parsed_;
  } else {
    layout_ = DefaultListFormat(source_ ? source_->FieldCount() : 0, width_);
  }
  pictures_.clear();
  for (const ListColumn& c : layout_.columns) {
    // A column with no picture gets a default template, which keeps pictures_ indexed like the
    // columns.
    pictures_.push_back(c.picture.empty() ? data::PictureTemplate{}
                                          : data::CompilePicture(c.picture));
  }
  // Keeps hposition_ at no more than the last column index, and at 0 when there are no columns.
  hposition_ = std::min(hposition_, std::max(0, static_cast<int>(layout_.columns.size()) - 1));
}

int ListControl::Items() const {
  // Example: a height of 80 with one header line and one line per row gives (80 - 8) / 8 = 9 rows.
  int height = height_ - layout_.HeaderLines() * kLineUnits;
  return std::max(0, height / (kLineUnits * layout_.LinesPerRow()));
}

int32_t ListControl::RowCount() const { return source_ ? source_->RowCount() : 0; }

// Example: 20 rows with 9 visible gives 11, so the last page is full; with fewer rows than fit, it
// gives 0.
int32_t ListControl::LastTop() const { return std::max(0, RowCount() - Items()); }

// One row fewer than fit, so a page move keeps one row in view; never less than 1.
int ListControl::PageRows() const { return std::max(1, Items() - 1); }

void ListControl::Clamp() {
  int32_t count = RowCount();
  // A highlight past the end moves to the last row; with no rows it becomes -1 (none).
  if (selected_ >= count) selected_ = count - 1;
  top_ = std::clamp(top_, 0, LastTop());
}

void ListControl::SetTop(int32_t row) {
  top_ = row - 1;
  Clamp();
}

void ListControl::ScrollIntoView() {
  if (selected_ < 0) return;
  // At least 1, so even a list too short to show a row still moves top_ to the highlight.
  int items = std::max(1, Items());
  if (selected_ < top_) top_ = selected_;
  // Example: 9 visible rows, selected_ 15 and top_ 0 give top_ 7.
  if (selected_ >= top_ + items) top_ = selected_ - items + 1;
  Clamp();
}

void ListControl::SetSelected(int32_t row) {
  Clamp();
  // Clamp runs first, so top_ is in range before ScrollIntoView works from it.
  selected_ = (row < 1 || row > RowCount()) ? -1 : row - 1;
  ScrollIntoView();
  StoreUse();
}

int ListControl::ScrollMaximum() const { return immediate ? 100 : LastTop(); }

int ListControl::ScrollPosition() const { return immediate ? thumb_ : top_; }

std::string ListControl::FieldText(int32_t row, int32_t n) const {
  std::string text;
  // The text stays empty without a source, or if ReadRow never calls back.
  if (source_) source_->ReadRow(row, [&](const ListRow& r) { text = r.Field(n).Text(); });
  return text;
}

void ListControl::StoreUse() {
  // Needs a bound Use variable, a highlight and at least one column; it stores the locator
  // column's field of the highlighted row.
  if (!use_.bound() || selected_ < 0 || layout_.columns.empty()) return;
  const ListColumn& locator = layout_.columns[layout_.LocatorColumn()];
  use_.StoreText(FieldText(selected_ + 1, locator.field));
}

void ListControl::Report(bool by_mouse, ListEvents& events) {
  // A combo's drop-down passes the row to the combo and neither posts nor stores the Use variable.
  if (dropdown) {
    events.ComboRow(Selected(), by_mouse);
    return;
  }
  // The order is fixed: new selection is posted, then the Use variable is stored, then accepted is
  // posted.
  events.Post(event::kNewSelection);
  StoreUse();
  events.Post(event::kAccepted);
}

void ListControl::MoveTo(int32_t row, ListEvents& events) {
  int32_t count = RowCount();
  if (count == 0) return;
  // The target is clamped to existing rows, so Down on the last row leaves the highlight where it
  // is and reports nothing.
  row = std::clamp(row, 0, count - 1);
  if (row == selected_) return;
  selected_ = row;
  ScrollIntoView();
  Report(false, events);
}

bool ListControl::Search(char c, ListEvents& events) {
  int32_t count = RowCount();
  if (count == 0 || layout_.columns.empty()) return true;
  // The locator column's own field is searched, whatever extra fields the
  // columns before it take.
  int32_t field = layout_.columns[layout_.LocatorColumn()].field;
  char wanted = platform::ToUpper(c);
  // The search starts after the highlight, or at row 0 when there is none. Example: with 5 rows
  // and selected_ 3 it checks rows 4, 0, 1, 2, 3, ending back on the highlight.
  int32_t start = selected_ + 1;
  for (int32_t i = 0; i < count; ++i) {
    int32_t row = (start + i) % count;
    std::string text = FieldText(row + 1, field);
    if (!text.empty() && platform::ToUpper(text[0]) == wanted) {
      MoveTo(row, events);
      // MoveTo returns early when the match is the row already highlighted, so this call still
      // brings that row into view.
      ScrollIntoView();
      return true;
    }
  }
  // Returns true even when nothing matches, so the typed character counts as used.
  return true;
}

void ListControl::ToggleMark() {
  if (!marks_ || selected_ < 0) return;
  QueueListSource marks(marks_);
  int64_t flag = 0;
  // The first read only fetches the row's current flag; any nonzero value counts as marked.
  marks.ReadRow(selected_ + 1, [&](const ListRow& r) { flag = r.Field(1).Number(); });
  // The mark row is written through the queue's buffer, which is put back
  // afterwards like any read.
  marks.ReadRow(selected_ + 1, [&](const ListRow& r) {
    r.Field(1).StoreNumber(flag ? "0" : "1");
    marks_->Rewrite();
  });
}

int ListControl::TreeColumn() const {
  // The first column flagged as a tree column wins.
  for (size_t i = 0; i < layout_.columns.size(); ++i) {
    if (layout_.columns[i].tree) return static_cast<int>(i);
  }
  return -1;
}

int64_t ListControl::TreeLevel(int32_t row) const {
  int column = TreeColumn();
  if (column < 0 || !source_) return 0;
  int64_t level = 0;
  source_->ReadRow(
      row, [&](const ListRow& r) { level = r.Field(layout_.columns[column].tree_field).Number(); });
  return level;
}

bool ListControl::ToggleNode(int32_t row, ListEvents& events) {
  if (row < 1 || row > RowCount()) return false;
  int64_t level = TreeLevel(row);
  // After the last row the next level counts as 0, so the last row can never be an expanded node.
  int64_t next = row < RowCount() ? TreeLevel(row + 1) : 0;
  if (level < 0) {
    // Only an answer of continue lets expanded be posted; the method reports a node either way.
    if (events.Send(event::kExpanding) == EventAnswer::kContinue) events.Post(event::kExpanded);
    return true;
  }
  // The next level is taken as an absolute value because the deeper row may itself be contracted
  // (negative). Example: level 2 followed by -3 is an expanded node; level 0 is never a node.
  if (level > 0 && std::abs(next) > level) {
    if (events.Send(event::kContracting) == EventAnswer::kContinue) {
      events.Post(event::kContracted);
    }
    return true;
  }
  return false;
}

int ListControl::HorizontalMaximum() const {
  int nonfixed = 0;
  // Fixed columns never scroll. Example: 4 scrolling columns give a maximum of 3; none or one
  // gives 0.
  for (const ListColumn& c : layout_.columns) nonfixed += c.fixed ? 0 : 1;
  return std::max(0, nonfixed - 1);
}

void ListControl::SetHorizontalPosition(int position) {
  hposition_ = std::clamp(position, 0, HorizontalMaximum());
}

bool ListControl::NormalKey(int key_code, ListEvents& events) {
  bool ctrl = key_code & key::kCtrl;
  int32_t count = RowCount();
  switch (key::Base(key_code)) {
    case key::kUp:
      // Up with no highlight goes to the first row; Up on row 0 leaves it unchanged and reports
      // nothing.
      MoveTo(selected_ < 0 ? 0 : selected_ - 1, events);
      return true;
    case key::kDown:
      // Down with no highlight (-1) goes to row 0.
      MoveTo(selected_ + 1, events);
      return true;
    case key::kPageUp:
      MoveTo(std::max(0, selected_ - PageRows()), events);
      return true;
    case key::kPageDown:
      MoveTo(selected_ + PageRows(), events);
      return true;
    case key::kHome:
      // top_ is reset before MoveTo so the view jumps even when the highlight is already on row 0
      // and MoveTo reports nothing.
      top_ = 0;
      MoveTo(0, events);
      return true;
    case key::kEnd:
      top_ = LastTop();
      MoveTo(count - 1, events);
      return true;
    case key::kLeft:
      // Left without Ctrl on an expanded node contracts it. On a leaf, ToggleNode returns false
      // and the columns scroll instead; Ctrl+Left jumps to the first column position.
      if (!ctrl && TreeLevel(Selected()) > 0 && ToggleNode(Selected(), events)) return true;
      SetHorizontalPosition(ctrl ? 0 : hposition_ - 1);
      return true;
    case key::kRight:
      // Right without Ctrl on a contracted node (negative level) expands it; otherwise the columns
      // scroll one step, or to the end with Ctrl.
      if (!ctrl && TreeLevel(Selected()) < 0 && ToggleNode(Selected(), events)) return true;
      SetHorizontalPosition(ctrl ? HorizontalMaximum() : hposition_ + 1);
      return true;
    case key::kSpace:
      // Without a marks queue, Space is left unused so the window can handle it.
      if (!marks_) return false;
      ToggleMark();
      return true;
    default:
      return false;
  }
}

bool ListControl::PressKey(int key_code, ListEvents& events) {
  // Clamp runs first because the source may have gained or lost rows since the last call.
  Clamp();
  if (immediate) {
    bool ctrl = key_code & key::kCtrl;
    int code = 0;
    switch (key::Base(key_code)) {
      case key::kUp:
        code = event::kScrollUp;
        break;
      case key::kDown:
        code = event::kScrollDown;
        break;
      case key::kPageUp:
        code = ctrl ? event::kScrollTop : event::kPageUp;
        break;
      case key::kPageDown:
        code = ctrl ? event::kScrollBottom : event::kPageDown;
        break;
      case key::kHome:
        code = event::kScrollTop;
        break;
      case key::kEnd:
        code = event::kScrollBottom;
        break;
      default:
        break;
    }
    // Keys with no immediate mapping, such as Left, Right and Space, fall through to NormalKey
    // even in immediate mode.
    if (code) {
      events.Send(code);
      return true;
    }
  }
  return NormalKey(key_code, events);
}

bool ListControl::TypeCharacter(char c, ListEvents& events) {
  unsigned char u = static_cast<unsigned char>(c);
  // Control characters, the blank and bytes of 128 and above are not searched and are reported
  // unused.
  if (u <= ' ' || u >= 128) return false;
  Clamp();
  // In immediate mode alert key is sent first; any answer other than continue uses the character
  // without searching.
  if (immediate && events.Send(event::kAlertKey) != EventAnswer::kContinue) return true;
  return Search(c, events);
}

void ListControl::ScrollBar(ScrollAction action, int position, ListEvents& events) {
  Clamp();
  if (immediate) {
    // Indexed by the ScrollAction value, so the order here must follow the enum: a released thumb
    // maps to kScrollDrag and a dragged thumb to kScrollTrack.
    static constexpr int kCodes[] = {event::kScrollUp,   event::kScrollDown, event::kPageUp,
                                     event::kPageDown,   event::kScrollTop,  event::kScrollBottom,
                                     event::kScrollDrag, event::kScrollTrack};
    if (action == ScrollAction::kThumbReleased || action == ScrollAction::kThumbDragged) {
      // Thumb positions are kept within 0 to 100 before the event is sent.
      thumb_ = std::clamp(position, 0, 100);
    }
    events.Send(kCodes[static_cast<int>(action)]);
    return;
  }
  switch (action) {
    case ScrollAction::kLineUp:
      // These steps may leave top_ out of range; the Clamp at the end pulls it back.
      top_ -= 1;
      break;
    case ScrollAction::kLineDown:
      top_ += 1;
      break;
    case ScrollAction::kPageUp:
      top_ -= PageRows();
      break;
    case ScrollAction::kPageDown:
      top_ += PageRows();
      break;
    case ScrollAction::kTop:
      top_ = 0;
      break;
    case ScrollAction::kBottom:
      top_ = LastTop();
      break;
    case ScrollAction::kThumbReleased:
    case ScrollAction::kThumbDragged:
      // Outside immediate mode the thumb position is taken as a 0-based top row.
      top_ = position;
      break;
  }
  Clamp();
}

void ListControl::MouseDown(int visible_row) {
  Clamp();
  // pressed_ lets MouseUp report only after a press on this list.
  pressed_ = true;
  int32_t row = top_ + visible_row;
  // A press on a real row moves the highlight without reporting yet; a press below the rows or
  // outside the list leaves the highlight and sets mouse_row_ to 0.
  if (visible_row >= 0 && visible_row < Items() && row < RowCount()) {
    selected_ = row;
    mouse_row_ = visible_row + 1;
  } else {
    mouse_row_ = 0;
  }
}

void ListControl::MouseUp(ListEvents& events) {
  if (!pressed_) return;
  pressed_ = false;
  // Release reports by mouse even when the highlight did not change.
  if (selected_ >= 0) Report(true, events);
}

std::vector<size_t> ListControl::VisibleColumns() const {
  std::vector<size_t> shown;
  int skipped = 0;
  for (size_t i = 0; i < layout_.columns.size(); ++i) {
    // The first hposition_ scrolling columns are skipped and fixed ones are always kept. Example:
    // fixed A, then B and C with hposition_ 1, shows A and C.
    if (!layout_.columns[i].fixed && skipped < hposition_) {
      ++skipped;
      continue;
    }
    shown.push_back(i);
  }
  return shown;
}

int ListControl::ColumnEdgeAt(int x, int pixels_per_unit) const {
  int edge = 0;
  for (size_t i : VisibleColumns()) {
    const ListColumn& c = layout_.columns[i];
    // Edges accumulate across visible columns, with negative widths counted as 0; columns that are
    // not resizable still push the edge. Example: widths 10 and 20 at 2 pixels per unit give edges
    // at 20 and 60, so an x of 58 finds the second column.
    edge += std::max(c.width, 0) * pixels_per_unit;
    if (c.resizable && std::abs(x - edge) <= kEdgePixels) return static_cast<int>(i);
  }
  return -1;
}

void ListControl::ResizeColumn(int column, int width, int pixels_per_unit, ListEvents& events) {
  if (column < 0 || column >= static_cast<int>(layout_.columns.size())) return;
  if (!layout_.columns[column].resizable || pixels_per_unit <= 0) return;
  int pixels = std::max(width, kMinColumnPixels);
  // The width is rounded up to whole units: 31 pixels at 4 pixels per unit gives 8 units.
  int units = (pixels + pixels_per_unit - 1) / pixels_per_unit;
  layout_.columns[column].width = units;
  // The width goes into parsed_ as well, because the Relayout that follows copies parsed_ over
  // layout_.
  if (parsed_) parsed_->columns[column].width = units;
  Relayout();
  events.Post(event::kColumnResize);
}

std::vector<ListRowView> ListControl::VisibleRows() const {
  std::vector<ListRowView> rows;
  if (!source_) return rows;
  // Stops at whichever ends first: the rows that fit or the rows the source has.
  int32_t end = std::min<int32_t>(top_ + Items(), RowCount());
  std::vector<size_t> columns = VisibleColumns();
  for (int32_t r = top_; r < end; ++r) {
    ListRowView view;
    view.row = r + 1;
    view.highlighted = r == selected_;
    source_->ReadRow(r + 1, [&](const ListRow& row) {
      for (size_t i : columns) {
        const ListColumn& c = layout_.columns[i];
        // Index i is valid in pictures_ because Relayout builds it in column order.
        const data::PictureTemplate* picture = c.picture.empty() ? nullptr : &pictures_[i];
        ListCell cell;
        cell.text = row.Field(c.field).Displayed(picture);
        for (int k = 0; k < 4; ++k) {
          // A colour field names the first of four consecutive fields; 0 means the column's
          // defaults apply.
          cell.colours[k] =
              c.colour_field ? row.Field(c.colour_field + k).Number() : c.default_colours[k];
        }
        if (c.icon_field) cell.icon = row.Field(c.icon_field).Number();
        if (c.tree_field) cell.tree_level = row.Field(c.tree_field).Number();
        cell.style = c.style_field ? row.Field(c.style_field).Number() : 0;
        // A style of 0, whether read or absent, falls back to the column's default; an empty tip
        // does the same below.
        if (cell.style == 0) cell.style = c.default_style;
        if (c.tip_field) cell.tip = row.Field(c.tip_field).Text();
        if (cell.tip.empty()) cell.tip = c.default_tip;
        view.cells.push_back(std::move(cell));
      }
    });
    if (marks_) {
      // The mark is read from the same row number of the marks queue; a nonzero first field counts
      // as marked.
      QueueListSource(marks_).ReadRow(
          r + 1, [&](const ListRow& row) { view.marked = row.Field(1).Number() != 0; });
    }
    rows.push_back(std::move(view));
  }
  return rows;
}

}  // namespace vaultara::ui
