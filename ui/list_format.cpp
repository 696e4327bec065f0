/*
 * Turns a list's format string into columns and groups and back again. ParseListFormat runs
 * FormatParser over the text, which fills ListColumn and ListGroup records item by item and
 * rejects the whole string at the first character the grammar does not allow. NumberFields then
 * gives every column its data field and the fields of its extras from left to right, so it runs
 * only once parsing has finished. WriteListFormat walks the columns in the same order, using
 * LastField to predict the field the parser would assign next, and writes "#n#" only where the
 * column's field differs.
 */
#include "ui/list_format.h"

#include <algorithm>
#include <cctype>

#include "data/text/character_tables.h"

namespace vaultara::ui {

int ListBand::HeaderLines() const {
  if (!has_header) return 0;
  // Each "|" adds a line to the first, so "Name|First" gives 2.
  return 1 + static_cast<int>(std::count(header.begin(), header.end(), '|'));
}

int ListColumn::LastField() const {
  // Colours take four fields, so the last is colour_field + 3; for example colour_field 2 uses 2
  // to 5. A 0 stays 0 rather than becoming 3.
  return std::max(
      {field, colour_field ? colour_field + 3 : 0, icon_field, tree_field, style_field, tip_field});
}

size_t ListFormat::LocatorColumn() const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].locator) return i;
  }
  // With no column marked, or no columns at all, the result is 0.
  return 0;
}

int ListFormat::HeaderLines() const {
  int lines = 0;
  for (const ListColumn& c : columns) lines = std::max(lines, c.HeaderLines());
  int group_lines = 0;
  for (const ListGroup& g : groups) group_lines = std::max(group_lines, g.HeaderLines());
  // The group band sits above the column headers, so the tallest column header and the tallest
  // group header are added together.
  return lines + group_lines;
}

int ListFormat::LinesPerRow() const {
  int lines = 1;
  // The "i + 1 <" bound skips the last column, so its "/" adds no line. It also keeps the loop
  // from running when there are no columns.
  for (size_t i = 0; i + 1 < columns.size(); ++i) {
    if (columns[i].new_line) ++lines;
  }
  return lines;
}

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool AlignmentOf(char c, Alignment* out) {
  switch (Upper(c)) {
    case 'L':
      *out = Alignment::kLeft;
      return true;
    case 'R':
      *out = Alignment::kRight;
      return true;
    case 'C':
      *out = Alignment::kCentre;
      return true;
    case 'D':
      *out = Alignment::kDecimal;
      return true;
    default:
      return false;
  }
}

char LetterOf(Alignment a) {
  switch (a) {
    case Alignment::kRight:
      return 'R';
    case Alignment::kCentre:
      return 'C';
    case Alignment::kDecimal:
      return 'D';
    default:
      return 'L';
  }
}

// Reads one format string left to right; every method returns false on the
// first thing the grammar does not allow.
class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : s_(text) {}

  // Empty text fails. Each item is either a group opened by "[" or a bare column.
  bool Parse(ListFormat* out) {
    if (s_.empty()) return false;
    while (!AtEnd()) {
      if (Peek() == '[') {
        // Group expects the "[" to be consumed already and starts at its first column.
        ++i_;
        if (!Group(out)) return false;
      } else {
        ListColumn column;
        if (!Column(&column)) return false;
        out->columns.push_back(std::move(column));
      }
    }
    return true;
  }

 private:
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }

  // Decimal digits with an optional leading "-".
  bool Number(int* out) {
    size_t start = i_;
    bool negative = Take('-');
    if (!data::IsAsciiDigit(Peek())) {
      // Rewinding on a lone "-" leaves it for the caller to see.
      i_ = start;
      return false;
    }
    long value = 0;
    while (data::IsAsciiDigit(Peek())) {
      // The value is capped at 1 << 30, so "99999999999" gives 1073741824 before the cast to int.
      value = std::min(value * 10 + (s_[i_++] - '0'), 1L << 30);
    }
    *out = static_cast<int>(negative ? -value : value);
    return true;
  }

  bool ParenNumber(int* out) { return Take('(') && Number(out) && Take(')'); }

  // A text up to the closing character, which is consumed.
  bool Delimited(char close, std::string* out) {
    // The text has no escapes: it runs up to the first close character. Without one the call fails
    // and the position stays where it was.
    size_t end = s_.find(close, i_);
    if (end == std::string_view::npos) return false;
    *out = std::string(s_.substr(i_, end - i_));
    i_ = end + 1;
    return true;
  }

  bool Header(ListBand* band) {
    if (!Delimited('~', &band->header)) return false;
    band->has_header = true;
    Alignment a;
    // The alignment letter after a header is optional, and an indent in parentheses is read only
    // after such a letter, as in "~Name~R(2)".
    if (AlignmentOf(Peek(), &a)) {
      ++i_;
      band->header_alignment_given = true;
      band->header_alignment = a;
      if (Peek() == '(') {
        if (!ParenNumber(&band->header_indent)) return false;
        band->header_indent_given = true;
      }
    }
    return true;
  }

  // The settings columns and groups share. *taken tells whether the next
  // character was one of them.
  bool BandModifier(ListBand* band, bool* taken) {
    *taken = true;
    // Letters match in either case through Upper.
    switch (Upper(Peek())) {
      case '|':
        ++i_;
        band->right_border = true;
        return true;
      case '_':
        ++i_;
        band->underline = true;
        return true;
      case 'F':
        ++i_;
        band->fixed = true;
        return true;
      case 'M':
        ++i_;
        band->resizable = true;
        return true;
      case 'S':
        ++i_;
        band->scroll = true;
        if (Peek() == '(') {
          band->scroll_width_given = true;
          return ParenNumber(&band->scroll_width);
        }
        return true;
      case 'H': {
        ++i_;
        if (Peek() != '(') return true;
        // The number is parsed only to check the syntax, then dropped.
        int ignored;
        band->h_flag = true;
        return ParenNumber(&ignored);
      }
      case '~':
        ++i_;
        return Header(band);
      default:
        *taken = false;
        return true;
    }
  }

  bool TreeOptionsOf(TreeOptions* options) {
    // Options are optional. Inside the parentheses only L, B, I, R and 1 may appear before ")".
    if (!Take('(')) return true;
    while (!Take(')')) {
      switch (Upper(Peek())) {
        case 'L':
          options->no_lines = true;
          break;
        case 'B':
          options->no_boxes = true;
          break;
        case 'I':
          options->no_indent = true;
          break;
        case 'R':
          options->no_root_lines = true;
          break;
        case '1':
          options->offset_by_one = true;
          break;
        default:
          // This also catches the end of the text, where Peek gives '\0', so an unclosed "("
          // fails.
          return false;
      }
      ++i_;
    }
    return true;
  }

  // A doubled quote inside stands for one, so 'It''s' gives It's. Either quote character may open
  // the tip, but only the same one closes it.
  bool QuotedTip(std::string* out) {
    char quote = Peek();
    if (quote != '\'' && quote != '"') return false;
    ++i_;
    out->clear();
    while (!AtEnd()) {
      char c = s_[i_++];
      if (c != quote) {
        out->push_back(c);
      } else if (Take(quote)) {
        out->push_back(quote);
      } else {
        return true;
      }
    }
    // The text ended before a closing quote.
    return false;
  }

  // A colour: decimal digits, or hexadecimal digits ending in "H", either
  // with a leading "-".
  bool Colour(int32_t* out) {
    // Hex digits are scanned even for a decimal value. Without a trailing "H", all of them must be
    // decimal, so "12AB" fails while "FF00H" gives 65280.
    bool negative = Take('-');
    size_t start = i_;
    while (std::isxdigit(static_cast<unsigned char>(Peek()))) ++i_;
    std::string_view digits = s_.substr(start, i_ - start);
    if (digits.empty()) return false;
    int base = 10;
    if (Upper(Peek()) == 'H') {
      ++i_;
      base = 16;
    } else if (!std::all_of(digits.begin(), digits.end(), data::IsAsciiDigit)) {
      return false;
    }
    int64_t value = 0;
    for (char c : digits) {
      int d = data::IsAsciiDigit(c) ? c - '0' : Upper(c) - 'A' + 10;
      // Capped at 1 << 32 before the cast to int32_t.
      value = std::min<int64_t>(value * base + d, int64_t{1} << 32);
    }
    *out = static_cast<int32_t>(negative ? -value : value);
    return true;
  }

  bool Colours(ListColumn* column) {
    if (!Take('(')) return false;
    int n = 0;
    // "()" is accepted with no colours, leaving default_colours_given at 0.
    if (Take(')')) return true;
    do {
      // Checking n == 4 before the write keeps the index within the four slots, so a fifth colour
      // fails the parse.
      if (n == 4 || !Colour(&column->default_colours[n])) return false;
      ++n;
    } while (Take(','));
    column->default_colours_given = n;
    return Take(')');
  }

  bool ColumnModifier(ListColumn* c, bool* taken) {
    // Shared band letters such as F, M, S and H are tried first, so they always set band settings,
    // never column ones.
    if (!BandModifier(c, taken)) return false;
    if (*taken) return true;
    *taken = true;
    char m = Upper(Peek());
    // The character is consumed before the switch. The default case steps back so nothing is lost
    // when no modifier matches.
    ++i_;
    switch (m) {
      case '*':
        c->colours = true;
        return true;
      case 'I':
        c->icon = true;
        return true;
      case 'J':
        c->icon = c->icon_alt = true;
        return true;
      case 'Y':
        c->style = true;
        return true;
      case 'P':
        c->tip = true;
        return true;
      case '/':
        c->new_line = true;
        return true;
      case '?':
        c->locator = true;
        return true;
      case 'T':
        c->tree = true;
        return TreeOptionsOf(&c->tree_options);
      case '@': {
        std::string picture;
        if (!Delimited('@', &picture)) return false;
        // Only the first picture is kept, and later ones are parsed and dropped. It is stored with
        // its leading "@"; the closing "@" is consumed, and WriteColumn adds it back.
        if (c->picture.empty()) c->picture = "@" + picture;
        return true;
      }
      case '#': {
        c->field_given = true;
        // "#3#" sets field 3. Zero or a negative number fails the parse.
        return Number(&c->field) && c->field > 0 && Take('#');
      }
      case 'Q':
        // Each of Q, Z and E may appear once per column; a repeat fails the parse.
        if (c->has_default_tip) return false;
        c->has_default_tip = true;
        return QuotedTip(&c->default_tip);
      case 'Z':
        if (c->has_default_style) return false;
        c->has_default_style = true;
        return ParenNumber(&c->default_style);
      case 'E':
        if (c->has_default_colours) return false;
        c->has_default_colours = true;
        return Colours(c);
      default:
        --i_;
        *taken = false;
        return true;
    }
  }

  bool Column(ListColumn* column) {
    // A column begins with a width, which may be negative, then a required alignment letter and an
    // optional indent.
    if (!Number(&column->width)) return false;
    if (!AlignmentOf(Peek(), &column->alignment)) return false;
    ++i_;
    if (Peek() == '(' && !ParenNumber(&column->indent)) return false;
    for (;;) {
      bool taken = false;
      if (!ColumnModifier(column, &taken)) return false;
      if (!taken) break;
    }
    // What follows must begin another item, close a group or end the text.
    char next = Peek();
    // A stray "]" outside a group passes here but fails on the next Column call in Parse, because
    // "]" is not a number.
    return AtEnd() || data::IsAsciiDigit(next) || next == '-' || next == '[' || next == ']';
  }

  bool Group(ListFormat* out) {
    ListGroup group;
    // Columns are appended to the shared list, so the group records where its run starts.
    group.first_column = out->columns.size();
    while (!Take(']')) {
      // Groups cannot nest, and a missing "]" fails at the end of the text.
      if (AtEnd() || Peek() == '[') return false;
      ListColumn column;
      if (!Column(&column)) return false;
      column.group = static_cast<int>(out->groups.size());
      // Negative widths add nothing, so columns of 40 and -10 give the group 40.
      group.width += std::max(column.width, 0);
      out->columns.push_back(std::move(column));
    }
    group.column_count = out->columns.size() - group.first_column;
    // "[]" is rejected.
    if (group.column_count == 0) return false;
    if (Peek() == '(') {
      // An explicit width replaces the summed width.
      if (!ParenNumber(&group.width)) return false;
      group.width_given = true;
    }
    for (;;) {
      bool taken = false;
      if (!BandModifier(&group, &taken)) return false;
      if (!taken) break;
    }
    // A right border adds one unit to a computed width only. For example, "[40L30L]|" gives 71,
    // while "[40L30L](50)|" stays 50.
    if (!group.width_given && group.right_border) group.width += 1;
    char next = Peek();
    // Unlike after a column, "]" may not follow here, since groups never nest.
    if (!(AtEnd() || data::IsAsciiDigit(next) || next == '-' || next == '[')) return false;
    out->groups.push_back(std::move(group));
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// Gives every column its data field and the fields of its extras, and its
// header the data's alignment where the format gave none.
void NumberFields(ListFormat* format) {
  // Example: columns "20L*" and "30LI" give the first field 1 and colours 2 to 5, then the second
  // field 6 and icon 7. A "#10#" column restarts the count, so the column after it continues from
  // 11 plus any extras.
  int next = 1;
  for (ListColumn& c : format->columns) {
    // A header with no alignment of its own copies the data's alignment and indent.
    if (!c.header_alignment_given) {
      c.header_alignment = c.alignment;
      c.header_indent = c.indent;
    }
    if (!c.field_given) c.field = next;
    int last = c.field;
    // Hands out count fields after the last one taken and returns the first of them.
    auto take = [&last](int count) {
      int first = last + 1;
      last += count;
      return first;
    };
    c.colour_field = c.colours ? take(4) : 0;
    c.icon_field = c.icon ? take(1) : 0;
    c.tree_field = c.tree ? take(1) : 0;
    c.style_field = c.style ? take(1) : 0;
    c.tip_field = c.tip ? take(1) : 0;
    next = last + 1;
  }
}

void WriteHeader(const ListBand& band, Alignment data_alignment, int data_indent,
                 std::string* out) {
  if (!band.has_header) return;
  *out += "~" + band.header + "~";
  // Alignment is written back only when it was given and differs. Otherwise reparsing yields the
  // same value through NumberFields copying the data alignment.
  bool differs = band.header_alignment_given &&
                 (band.header_alignment != data_alignment || band.header_indent != data_indent);
  if (!differs) return;
  *out += LetterOf(band.header_alignment);
  if (band.header_indent_given || band.header_indent != 0) {
    *out += "(" + std::to_string(band.header_indent) + ")";
  }
}

void WriteBand(const ListBand& band, std::string* out) {
  if (band.right_border) *out += '|';
  if (band.underline) *out += '_';
  if (band.fixed) *out += 'F';
  if (band.resizable) *out += 'M';
  if (band.scroll) {
    *out += 'S';
    if (band.scroll_width_given) *out += "(" + std::to_string(band.scroll_width) + ")";
  }
  if (band.h_flag) *out += 'H';
}

void WriteColumn(const ListColumn& c, int following_field, std::string* out) {
  *out += std::to_string(c.width);
  *out += LetterOf(c.alignment);
  if (c.indent != 0) *out += "(" + std::to_string(c.indent) + ")";
  WriteBand(c, out);
  WriteHeader(c, c.alignment, c.indent, out);
  if (!c.picture.empty()) *out += c.picture + "@";
  // After a column at field 1 with colours (LastField 5), a column at field 6 writes no "#6#".
  if (c.field != following_field) *out += "#" + std::to_string(c.field) + "#";
  if (c.colours) *out += '*';
  if (c.icon) *out += c.icon_alt ? 'J' : 'I';
  if (c.tree) {
    *out += 'T';
    const TreeOptions& t = c.tree_options;
    std::string options;
    if (t.no_lines) options += 'L';
    if (t.no_boxes) options += 'B';
    if (t.no_indent) options += 'I';
    if (t.no_root_lines) options += 'R';
    if (t.offset_by_one) options += '1';
    if (!options.empty()) *out += "(" + options + ")";
  }
  if (c.style) *out += 'Y';
  if (c.tip) *out += 'P';
  if (c.locator) *out += '?';
  if (c.has_default_tip) {
    std::string quoted;
    // Single quotes are doubled inside single quotes, matching the rule QuotedTip reads.
    for (char ch : c.default_tip) {
      quoted += ch;
      if (ch == '\'') quoted += ch;
    }
    *out += "Q'" + quoted + "'";
  }
  if (c.has_default_style) *out += "Z(" + std::to_string(c.default_style) + ")";
  if (c.has_default_colours) {
    *out += "E(";
    for (int i = 0; i < c.default_colours_given; ++i) {
      if (i) *out += ',';
      *out += std::to_string(c.default_colours[i]);
    }
    *out += ")";
  }
  // "/" is written last.
  if (c.new_line) *out += '/';
}

}  // namespace

std::optional<ListFormat> ParseListFormat(std::string_view text) {
  ListFormat format;
  if (!FormatParser(text).Parse(&format) || format.columns.empty()) return std::nullopt;
  // Field numbering needs the complete column list, so it happens only after a successful parse.
  NumberFields(&format);
  return format;
}

ListFormat DefaultListFormat(int field_count, int list_width) {
  ListFormat format;
  int remaining = list_width;
  for (int i = 0; i < field_count; ++i) {
    ListColumn c;
    c.field = i + 1;
    // Each column takes the remaining width divided by the fields left, but at least 20. For
    // example, 3 fields in 100 give 33, 33 and 34. Because of the 20-unit floor, the remaining
    // width can go negative.
    c.width = std::max(remaining / (field_count - i), 20);
    remaining -= c.width;
    format.columns.push_back(c);
  }
  return format;
}

std::string WriteListFormat(const ListFormat& format) {
  std::string out;
  int next = 1;
  size_t g = 0;
  for (size_t i = 0; i < format.columns.size(); ++i) {
    const ListColumn& c = format.columns[i];
    // Groups are visited in order, and g moves on only when the current group closes.
    if (g < format.groups.size() && format.groups[g].first_column == i) out += '[';
    WriteColumn(c, next, &out);
    // Matches the numbering NumberFields applies, so unchanged field numbers are left out.
    next = c.LastField() + 1;
    if (g < format.groups.size() &&
        format.groups[g].first_column + format.groups[g].column_count == i + 1) {
      const ListGroup& group = format.groups[g++];
      out += ']';
      if (group.width_given) out += "(" + std::to_string(group.width) + ")";
      WriteBand(group, &out);
      // A group has no data alignment, so its header is compared with left alignment and indent 0,
      // the defaults a parsed group keeps.
      WriteHeader(group, Alignment::kLeft, 0, &out);
    }
  }
  return out;
}

}  // namespace vaultara::ui
