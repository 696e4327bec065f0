#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaultara::ui {

// Where a cell's text sits in its column.
enum class Alignment : uint8_t { kLeft, kRight, kCentre, kDecimal };

// The options of a tree column.
struct TreeOptions {
  bool no_lines = false;
  bool no_boxes = false;
  bool no_indent = false;
  bool no_root_lines = false;
  bool offset_by_one = false;
};

// Settings that columns and groups share.
struct ListBand {
  int width = 0;  // dialog units; 0 or less gives no width
  bool right_border = false;
  bool underline = false;
  bool fixed = false;
  bool resizable = false;
  bool scroll = false;  // its own horizontal scroll bar
  int scroll_width = 100;
  bool scroll_width_given = false;
  bool h_flag = false;  // "H": kept and written back, otherwise without effect
  bool has_header = false;
  std::string header;  // "|" breaks it into lines
  bool header_alignment_given = false;
  Alignment header_alignment = Alignment::kLeft;
  int header_indent = 0;
  bool header_indent_given = false;

  // Lines of the header (1 for a header without breaks, 0 for none).
  int HeaderLines() const;
};

// One column of a list: how it shows a field of each row, and the extra
// fields it takes from the row (numbered from 1; 0 when the column has none).
struct ListColumn : ListBand {
  Alignment alignment = Alignment::kLeft;
  int indent = 0;
  std::string picture;  // with its leading "@"; empty for none
  int field = 0;
  bool field_given = false;
  bool colours = false;   // "*": four colour fields
  bool icon = false;      // "I"
  bool icon_alt = false;  // "J": icon in the alternative style
  bool tree = false;      // "T"
  TreeOptions tree_options;
  bool style = false;     // "Y"
  bool tip = false;       // "P"
  bool new_line = false;  // "/"
  bool locator = false;   // "?"
  bool has_default_tip = false;
  std::string default_tip;
  bool has_default_style = false;
  int default_style = 0;
  bool has_default_colours = false;
  std::array<int32_t, 4> default_colours{-1, -1, -1, -1};
  int default_colours_given = 0;  // how many of the four the format wrote
  int group = -1;                 // index into ListFormat::groups, -1 outside any group

  int colour_field = 0;  // the first of four
  int icon_field = 0;
  int tree_field = 0;
  int style_field = 0;
  int tip_field = 0;

  // The last field of the row this column uses.
  int LastField() const;
};

// Columns enclosed in "[" "]": a band of its own above them.
struct ListGroup : ListBand {
  size_t first_column = 0;
  size_t column_count = 0;
  bool width_given = false;
};

// A list's layout, parsed from its format string or made by default.
struct ListFormat {
  std::vector<ListColumn> columns;
  std::vector<ListGroup> groups;

  // The column searched by typed characters: the one marked "?", else the
  // first (0 when there are no columns).
  size_t LocatorColumn() const;
  // The largest number of header lines of any column or group.
  int HeaderLines() const;
  // Lines one row takes: 1, plus one for each column that ends a line.
  int LinesPerRow() const;
};

// Parses a format string. Nullopt when it is empty or breaks the grammar
// anywhere; then the list uses DefaultListFormat.
std::optional<ListFormat> ParseListFormat(std::string_view format);

// One left-aligned column per field, showing the field of its own number,
// the width shared out evenly from left to right, never below 20 units.
ListFormat DefaultListFormat(int field_count, int list_width);

// The format string that gives these columns and groups: per column the width,
// the alignment, the indent when not 0, then the settings that are set, and a
// field number only where it is not the one that would follow.
std::string WriteListFormat(const ListFormat& format);

}  // namespace vaultara::ui
