#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/pictures/picture_template.h"
#include "ui/event_codes.h"
#include "ui/list_format.h"
#include "ui/list_source.h"
#include "ui/use_variable.h"

namespace vaultara::data {
class RecordQueue;
}

namespace vaultara::ui {

// How a list reports to its window. Posted events are queued and the list
// goes on; sent events are handled by the program before the list goes on,
// and the answer comes back.
class ListEvents {
 public:
  virtual ~ListEvents() = default;
  virtual void Post(int code) = 0;
  virtual EventAnswer Send(int code) = 0;
  // The drop-down list of a combo reports a highlight moved to row (from 1)
  // here instead of posting; chosen says the user picked it with the mouse.
  virtual void ComboRow(int32_t row, bool chosen) = 0;
};

// What the vertical scroll bar was asked to do.
enum class ScrollAction : uint8_t {
  kLineUp,
  kLineDown,
  kPageUp,
  kPageDown,
  kTop,
  kBottom,
  kThumbReleased,  // at a position
  kThumbDragged,   // at a position
};

// One cell as a list shows it: the field formatted by the column's picture
// and what the column's extra fields say about it.
struct ListCell {
  std::string text;  // formatted, without leading or trailing blanks
  std::array<int64_t, 4> colours{-1, -1, -1, -1};
  int64_t icon = 0;
  int64_t tree_level = 0;
  int64_t style = 0;
  std::string tip;
};

// One visible row: its number in the source (from 1) and its cells, one per
// visible column.
struct ListRowView {
  int32_t row = 0;
  bool highlighted = false;
  bool marked = false;
  std::vector<ListCell> cells;
};

// The list control: rows of a source laid out in columns by a format string,
// one highlighted row, scrolling, search by typed characters, marks and
// resizable columns. It keeps its state in dialog units and rows; a backend
// draws what VisibleRows and the layout accessors report and turns input into
// the calls below. In immediate mode the list never moves by itself: keys and
// the scroll bar send scroll events that the program answers by reloading.
class ListControl {
 public:
  ListControl();

  // Parses format; an empty or invalid one gives one column per field of
  // the source. Reading Format gives the columns written back.
  void SetFormat(std::string_view format);
  std::string Format() const;
  const ListFormat& Layout() const { return layout_; }
  bool UsesDefaultLayout() const { return !parsed_.has_value(); }

  // Binds the rows; the source must outlive the list or be replaced first.
  void SetSource(ListSource* source);
  ListSource* Source() const { return source_; }
  // Binds a queue of marks, one numeric flag in the first field per row.
  void SetMarks(data::RecordQueue* marks);
  void SetUse(UseVariable use) { use_ = use; }
  const UseVariable& Use() const { return use_; }

  // Size in dialog units; one row line is 8 units tall.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  bool immediate = false;
  bool hscroll = false;
  bool vscroll = false;
  // The drop-down part of a combo: selections go to the combo.
  bool dropdown = false;

  // Rows that fit below the header band.
  int Items() const;
  int32_t RowCount() const;
  // The highlighted row, from 1; 0 when none.
  int32_t Selected() const { return selected_ + 1; }
  // Sets the highlight as the program does: the Use variable follows and
  // nothing is posted; 0 or a row that does not exist removes it.
  void SetSelected(int32_t row);
  // The first visible row, from 1.
  int32_t Top() const { return top_ + 1; }
  void SetTop(int32_t row);
  // Whole columns scrolled off to the left.
  int HorizontalPosition() const { return hposition_; }
  // The last horizontal position: the columns that scroll, less one.
  int HorizontalMaximum() const;
  // The horizontal scroll bar moved to position (kept in range).
  void SetHorizontalPosition(int position);

  // The vertical scroll bar: its range and the thumb's position. In
  // immediate mode the range is 0 to 100 and the program places the thumb.
  int ScrollMaximum() const;
  int ScrollPosition() const;
  void SetThumb(int position) { thumb_ = position; }

  // Input. Each returns whether the list used it.
  bool PressKey(int key_code, ListEvents& events);
  bool TypeCharacter(char c, ListEvents& events);
  void ScrollBar(ScrollAction action, int position, ListEvents& events);
  // A mouse button pressed on visible row (from 0 at the top) and released.
  void MouseDown(int visible_row);
  void MouseUp(ListEvents& events);
  // The visible row (from 1 at the top) last pressed on, 0 when the press
  // was on no row.
  int32_t MouseRow() const { return mouse_row_; }

  // Tree columns. A row's tree level (its field of the tree column) is
  // negative for a contracted node; a positive level is a leaf, or an
  // expanded node when the next row is deeper. Expanding a contracted node
  // or contracting an expanded one sends expanding (22) or contracting (23)
  // and, unless the program skips it, posts expanded (24) or contracted
  // (25); the program then changes the rows. Right and Left on a node do the
  // same from the keyboard. Returns whether the row was a node.
  bool ToggleNode(int32_t row, ListEvents& events);
  // The tree level of row (from 1); 0 without a tree column.
  int64_t TreeLevel(int32_t row) const;

  // The column whose right edge is within three pixels of x (pixels from
  // the list's left edge, widths converted at pixels_per_unit), or -1.
  int ColumnEdgeAt(int x, int pixels_per_unit) const;
  // The user dragged the right edge of a resizable column to width pixels:
  // it becomes at least 15 pixels wide and column resize is posted.
  void ResizeColumn(int column, int width, int pixels_per_unit, ListEvents& events);

  // What the list shows: the visible rows with the visible columns.
  std::vector<ListRowView> VisibleRows() const;
  // The columns shown, in order (fixed ones and those not scrolled off).
  std::vector<size_t> VisibleColumns() const;
  // The text of field n of row (from 1), as stored, without trailing blanks.
  std::string FieldText(int32_t row, int32_t n) const;

 private:
  void Relayout();
  void Clamp();
  // Moves the highlight as the user does and reports it when it changed.
  void MoveTo(int32_t row, ListEvents& events);
  void ScrollIntoView();
  void Report(bool by_mouse, ListEvents& events);
  void StoreUse();
  bool Search(char c, ListEvents& events);
  void ToggleMark();
  bool NormalKey(int key_code, ListEvents& events);
  int TreeColumn() const;
  int PageRows() const;
  int32_t LastTop() const;

  std::string format_text_;
  std::optional<ListFormat> parsed_;
  ListFormat layout_;
  ListSource* source_ = nullptr;
  data::RecordQueue* marks_ = nullptr;
  UseVariable use_;
  std::vector<data::PictureTemplate> pictures_;  // one per column
  int width_ = 0;
  int height_ = 80;
  int32_t selected_ = -1;  // from 0
  int32_t top_ = 0;        // from 0
  int hposition_ = 0;
  int thumb_ = 0;
  int32_t mouse_row_ = 0;
  bool pressed_ = false;
};

}  // namespace vaultara::ui
