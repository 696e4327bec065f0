#include "ui/list_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaultara::ui {
namespace {

TEST(ListFormatTest, TwoResizableColumnsWithBordersHeadersAndIndents) {
  auto format = ParseListFormat("114L(2)|M~Name~C(0)@s60@400L(2)|M~Description~C(0)@s100@");
  ASSERT_TRUE(format);
  ASSERT_EQ(format->columns.size(), 2u);
  struct Expected {
    int width;
    const char* header;
    const char* picture;
    int field;
  } expected[] = {{114, "Name", "@s60", 1}, {400, "Description", "@s100", 2}};
  for (size_t i = 0; i < 2; ++i) {
    const ListColumn& c = format->columns[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.width, expected[i].width);
    EXPECT_EQ(c.alignment, Alignment::kLeft);
    EXPECT_EQ(c.indent, 2);
    EXPECT_TRUE(c.right_border);
    EXPECT_TRUE(c.resizable);
    EXPECT_FALSE(c.fixed || c.underline || c.colours || c.icon || c.tree);
    EXPECT_EQ(c.header, expected[i].header);
    EXPECT_EQ(c.header_alignment, Alignment::kCentre);
    EXPECT_EQ(c.header_indent, 0);
    EXPECT_EQ(c.picture, expected[i].picture);
    EXPECT_EQ(c.field, expected[i].field);
  }
}

TEST(ListFormatTest, OneNarrowColumnWithoutHeader) {
  auto format = ParseListFormat("20L(2)");
  ASSERT_TRUE(format);
  ASSERT_EQ(format->columns.size(), 1u);
  const ListColumn& c = format->columns[0];
  EXPECT_EQ(c.width, 20);
  EXPECT_EQ(c.indent, 2);
  EXPECT_EQ(c.field, 1);
  EXPECT_FALSE(c.has_header);
  EXPECT_EQ(format->HeaderLines(), 0);
  // A header takes the data's alignment when it names none.
  EXPECT_EQ(c.header_alignment, Alignment::kLeft);
  EXPECT_EQ(c.header_indent, 2);
}

TEST(ListFormatTest, InvalidFormatsAreRefused) {
  const char* invalid[] = {
      "",                 // empty
      "[20L30L",          // a group opened and never closed
      "L20",              // the alignment letter before the width
      "20",               // no alignment
      "20X",              // no alignment letter
      "20L(2",            // indent not closed
      "[]20L",            // empty group
      "[20L[30L]]",       // a group inside a group
      "20L]",             // a group closed that was never opened
      "20L~Head",         // header not closed
      "20L@s20",          // picture not closed
      "20L#0#",           // no field 0
      "20L#2",            // field number not closed
      "20LX",             // no such modifier
      "20LE(1)E(2)",      // E twice
      "20LQ'a'Q'b'",      // Q twice
      "20LZ(1)Z(2)",      // Z twice
      "20LE(1,2,3,4,5)",  // five colours
      "20LE(12G)",        // not a number
      "20LQ'open",        // tip not closed
      "20LT(X)",          // no such tree option
      "20L 30L",          // a blank between items
  };
  for (const char* text : invalid) {
    EXPECT_FALSE(ParseListFormat(text)) << text;
  }
}

TEST(ListFormatTest, ExtraFieldsMoveTheNextColumnsField) {
  struct Case {
    const char* format;
    std::vector<int> fields;  // the data field of each column
  } cases[] = {
      {"20L20L20L", {1, 2, 3}},
      {"20L*20L", {1, 6}},
      {"20LI20L", {1, 3}},
      {"20LJ20L", {1, 3}},
      {"20LT20L", {1, 3}},
      {"20LY20L", {1, 3}},
      {"20LP20L", {1, 3}},
      {"20L*I20L", {1, 7}},
      {"20L*IT(LB)YP20L", {1, 10}},
      {"20L#3#20L", {3, 4}},
      {"20L#4#*20L#2#20L", {4, 2, 3}},
      {"[20L30L]20L", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    auto format = ParseListFormat(c.format);
    ASSERT_TRUE(format) << c.format;
    std::vector<int> fields;
    for (const ListColumn& column : format->columns) fields.push_back(column.field);
    EXPECT_EQ(fields, c.fields) << c.format;
  }
  auto all = ParseListFormat("20L*IT(LB)YP");
  const ListColumn& c = all->columns[0];
  EXPECT_EQ(c.colour_field, 2);
  EXPECT_EQ(c.icon_field, 6);
  EXPECT_EQ(c.tree_field, 7);
  EXPECT_EQ(c.style_field, 8);
  EXPECT_EQ(c.tip_field, 9);
  EXPECT_TRUE(c.tree_options.no_lines && c.tree_options.no_boxes);
  EXPECT_FALSE(c.tree_options.no_indent);
}

TEST(ListFormatTest, FormatsReadBackAsWritten) {
  const char* same[] = {
      "20L(2)",
      "114L(2)|M~Name~C(0)@s60@400L(2)|M~Description~C(0)@s100@",
      "1020L(2)|M@s255@",
      "240L(2)|M~Product~C(0)@s60@",
      "40C_F?",
      "-10R",
      "20L*I20L",
      "20L#5#J",
      "20LT(LB1)Y",
      "20LS(50)",
      "20LS",
      "20D(4)~Amount~@n10.2@",
      "20L~Two|Lines~R(3)",
      "20LQ'it''s'Z(3)E(255,-1)",
      "[20L30R]|~Group~",
      "[20L/30L](60)M",
      "20L#3#20L",
  };
  for (const char* text : same) {
    auto format = ParseListFormat(text);
    ASSERT_TRUE(format) << text;
    EXPECT_EQ(WriteListFormat(*format), text);
  }
  struct Case {
    const char* written;
    const char* read;
  } rebuilt[] = {
      {"20L(0)", "20L"},    // a zero indent is not written
      {"20LH(4)", "20LH"},  // H keeps no number
      {"20LH", "20L"},      // and without one it is dropped
      {"20LS(50)H(1)", "20LS(50)H"},
      {"20l|m~a~c", "20L|M~a~C"},            // letters in either case
      {"20LE(0FFH,-10H)", "20LE(255,-16)"},  // hexadecimal colours
      {"20LQ\"say \"\"hi\"\"\"", "20LQ'say \"hi\"'"},
      {"20L@s5@@s9@", "20L@s5@"},  // only the first picture counts
      {"20L~A~L(0)", "20L~A~"},
      {"20L(2)~A~L(2)", "20L(2)~A~"},  // a header aligned as its data
  };
  for (const Case& c : rebuilt) {
    auto format = ParseListFormat(c.written);
    ASSERT_TRUE(format) << c.written;
    EXPECT_EQ(WriteListFormat(*format), c.read) << c.written;
  }
}

TEST(ListFormatTest, DefaultLayoutSharesTheWidth) {
  struct Case {
    int fields;
    int width;
    std::vector<int> widths;
  } cases[] = {
      {3, 100, {33, 33, 34}}, {3, 30, {20, 20, 20}},  // never below 20
      {2, 50, {25, 25}},      {1, 0, {20}},          {0, 100, {}},
  };
  for (const Case& c : cases) {
    ListFormat format = DefaultListFormat(c.fields, c.width);
    std::vector<int> widths;
    for (size_t i = 0; i < format.columns.size(); ++i) {
      widths.push_back(format.columns[i].width);
      EXPECT_EQ(format.columns[i].field, static_cast<int>(i) + 1);
      EXPECT_EQ(format.columns[i].alignment, Alignment::kLeft);
    }
    EXPECT_EQ(widths, c.widths) << c.fields << " fields over " << c.width;
  }
}

TEST(ListFormatTest, GroupsHeadersAndRowLines) {
  auto format = ParseListFormat("[20L~A~30L/~B|C~](80)|~Top~40L?");
  ASSERT_TRUE(format);
  ASSERT_EQ(format->groups.size(), 1u);
  const ListGroup& g = format->groups[0];
  EXPECT_EQ(g.first_column, 0u);
  EXPECT_EQ(g.column_count, 2u);
  EXPECT_EQ(g.width, 80);
  EXPECT_TRUE(g.right_border);
  EXPECT_EQ(g.header, "Top");
  EXPECT_EQ(format->columns[1].group, 0);
  EXPECT_EQ(format->columns[2].group, -1);
  EXPECT_EQ(format->LocatorColumn(), 2u);
  // Column headers of up to two lines, and the group's header above them.
  EXPECT_EQ(format->HeaderLines(), 3);
  EXPECT_EQ(format->LinesPerRow(), 2);
  // Without its own width a group is as wide as its columns, plus a border.
  EXPECT_EQ(ParseListFormat("[20L30L]|")->groups[0].width, 51);
}

TEST(ListFormatTest, AnyTextParsesOrIsRefusedAndWhatParsesReadsBackStably) {
  // Texts drawn from the grammar's own characters, so that many of them
  // parse: whatever parses must write a format that parses to the same.
  const std::string alphabet = "0123456789-LRCDlrcd()|_FMSH~@#*IJTYP/?QZE,'\"[]sn.abB1";
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  int parsed = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::to_string(next() % 300) + "L";
    int length = static_cast<int>(next() % 16);
    for (int k = 0; k < length; ++k) text += alphabet[next() % alphabet.size()];
    auto format = ParseListFormat(text);
    if (!format) continue;
    ++parsed;
    std::string written = WriteListFormat(*format);
    auto again = ParseListFormat(written);
    ASSERT_TRUE(again) << text << " wrote " << written;
    EXPECT_EQ(WriteListFormat(*again), written) << text;
    ASSERT_EQ(again->columns.size(), format->columns.size()) << text;
    for (size_t c = 0; c < format->columns.size(); ++c) {
      EXPECT_EQ(again->columns[c].field, format->columns[c].field) << text;
      EXPECT_EQ(again->columns[c].LastField(), format->columns[c].LastField()) << text;
    }
  }
  EXPECT_GT(parsed, 1000);
}

}  // namespace
}  // namespace vaultara::ui
