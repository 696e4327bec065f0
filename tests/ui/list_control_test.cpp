/*
 * Drives a ListControl over ten rows and checks what it shows and reports: how many rows fit below
 * the headers, which columns the horizontal bar hides, and how keys, typed characters, the scroll
 * bar and the mouse move the highlight and the top row. Reports records every posted and sent code
 * and every combo notice, and answers sent events with a chosen EventAnswer, so a test can make
 * the list skip its own handling. SetUp gives the list its format, source and size before each
 * test acts. Reports is cleared between steps so each step sees only its own events.
 */
#include "ui/list_control.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/list_rows.h"
#include "ui/key_codes.h"

namespace vaultara::ui {
namespace {

// Records what a list reports, answering sent events with `answer`.
struct Reports : ListEvents {
  // Post only records the code; Send also returns answer, which lets a test decide whether the
  // list goes on to do its own work after a sent event.
  void Post(int code) override { posted.push_back(code); }
  EventAnswer Send(int code) override {
    sent.push_back(code);
    return answer;
  }
  void ComboRow(int32_t row, bool chosen) override { combo.emplace_back(row, chosen); }
  // Leaves answer as it is, so a test that sets kSkipDefault must set kContinue back itself, as
  // the immediate search test does.
  void Clear() {
    posted.clear();
    sent.clear();
    combo.clear();
  }
  std::vector<int> posted, sent;
  std::vector<std::pair<int32_t, bool>> combo;
  EventAnswer answer = EventAnswer::kContinue;
};

// A normal-mode move of the highlight, whether by key, search or mouse release, posts exactly
// these two codes in this order.
const std::vector<int> kReported = {event::kNewSelection, event::kAccepted};

class ListControlTest : public ::testing::Test {
 protected:
  // Ten rows "row 1" .. "row 10", four of them visible (32 units tall).
  void SetUp() override {
    // Amounts are 100 times the row number, so row 1 holds 100 and row 2 holds 200, the values the
    // picture test reads back.
    for (int i = 1; i <= 10; ++i) rows.Add("row " + std::to_string(i), i * 100);
    source = std::make_unique<QueueListSource>(rows.queue.get());
    list.SetFormat("80L(2)");
    list.SetSource(source.get());
    list.SetSize(80, 32);
  }

  // Members are destroyed in reverse order: list goes first, then source, then rows, whose queue
  // the source was built on.
  ListRows rows;
  std::unique_ptr<QueueListSource> source;
  ListControl list;
  Reports reports;
};

TEST_F(ListControlTest, ItemsAreTheRowsThatFitBelowTheHeaders) {
  struct Case {
    const char* format;
    int height;
    int items;
  } cases[] = {
      {"80L", 32, 4},       {"80L", 35, 4},      {"80L~Name~", 32, 3}, {"80L~Two|Lines~", 32, 2},
      {"[40L/40L]", 32, 2}, {"80L~Name~", 4, 0},
  };
  // The cases fit eight units a line: 32 and 35 units both hold four rows, a one-line header
  // leaves three, a two-line header two, two lines per row ("/" inside a group) also two, and 4
  // units under a header none.
  for (const Case& c : cases) {
    list.SetFormat(c.format);
    list.SetSize(80, c.height);
    EXPECT_EQ(list.Items(), c.items) << c.format << " in " << c.height;
  }
}

TEST_F(ListControlTest, TheHorizontalBarMovesByWholeColumnsPastTheFixedOnes) {
  list.SetFormat("20LF40L40L40L");
  EXPECT_EQ(list.HorizontalMaximum(), 2);
  struct Case {
    int position, kept;
    std::vector<size_t> shown;
  } cases[] = {{1, 1, {0, 2, 3}}, {2, 2, {0, 3}}, {5, 2, {0, 3}}, {-1, 0, {0, 1, 2, 3}}};
  // Column 0 is fixed, so the bar counts only columns 1 to 3, and its maximum of 2 keeps the last
  // one showing: position 1 hides column 1, 2 hides columns 1 and 2, 5 is held at 2 and -1 at 0.
  for (const Case& c : cases) {
    list.SetHorizontalPosition(c.position);
    EXPECT_EQ(list.HorizontalPosition(), c.kept) << c.position;
    EXPECT_EQ(list.VisibleColumns(), c.shown) << c.position;
  }
}

TEST_F(ListControlTest, ImmediateModeSendsScrollEventsAndNeverMoves) {
  list.immediate = true;
  list.SetSelected(2);
  struct Case {
    int key;
    int sent;
  } cases[] = {
      {key::kUp, event::kScrollUp},
      {key::kDown, event::kScrollDown},
      {key::kPageUp, event::kPageUp},
      {key::kPageDown, event::kPageDown},
      {key::kCtrl + key::kPageUp, event::kScrollTop},
      {key::kCtrl + key::kPageDown, event::kScrollBottom},
      {key::kHome, event::kScrollTop},
      {key::kEnd, event::kScrollBottom},
  };
  // Rows 1 and 10 are the ends, where normal mode sends and posts nothing; here each key still
  // sends its event and the highlight stays put.
  for (int row : {1, 2, 10}) {
    list.SetSelected(row);
    for (const Case& c : cases) {
      reports.Clear();
      EXPECT_TRUE(list.PressKey(c.key, reports));
      EXPECT_EQ(reports.sent, std::vector<int>{c.sent}) << "key " << c.key << " on row " << row;
      EXPECT_TRUE(reports.posted.empty());
      EXPECT_EQ(list.Selected(), row);
    }
  }
}

TEST_F(ListControlTest, ImmediateScrollBarSendsAndPlacesTheThumb) {
  list.immediate = true;
  // In immediate mode the bar spans 100 here, not the 6 of normal mode (ten rows less the four
  // visible).
  EXPECT_EQ(list.ScrollMaximum(), 100);
  struct Case {
    ScrollAction action;
    int position;
    int sent;
  } cases[] = {
      {ScrollAction::kLineUp, 0, event::kScrollUp},
      {ScrollAction::kLineDown, 0, event::kScrollDown},
      {ScrollAction::kPageUp, 0, event::kPageUp},
      {ScrollAction::kPageDown, 0, event::kPageDown},
      {ScrollAction::kTop, 0, event::kScrollTop},
      {ScrollAction::kBottom, 0, event::kScrollBottom},
      {ScrollAction::kThumbReleased, 40, event::kScrollDrag},
      {ScrollAction::kThumbDragged, 70, event::kScrollTrack},
  };
  for (const Case& c : cases) {
    reports.Clear();
    list.ScrollBar(c.action, c.position, reports);
    EXPECT_EQ(reports.sent, std::vector<int>{c.sent});
  }
  // The thumb keeps the last dragged position, 70, while the top row stays 1: the list only sends,
  // it does not move the rows itself.
  EXPECT_EQ(list.ScrollPosition(), 70);
  EXPECT_EQ(list.Top(), 1);
}

TEST_F(ListControlTest, NormalModeMovesTheHighlightAndScrollsAfterIt) {
  list.SetSelected(1);
  struct Step {
    int key;
    int selected;
    int top;
  } steps[] = {
      {key::kDown, 2, 1},     {key::kDown, 3, 1},   {key::kDown, 4, 1},
      {key::kDown, 5, 2},      // left the visible rows: it becomes the bottom row
      {key::kPageDown, 8, 5},  // three rows: the rows that fit less one
      {key::kUp, 7, 5},       {key::kUp, 6, 5},     {key::kUp, 5, 5},
      {key::kUp, 4, 4},  // and the top row going up
      {key::kEnd, 10, 7},     {key::kPageUp, 7, 7}, {key::kHome, 1, 1},
  };
  // Each step posts kReported even when the top row stays, as for PageUp from row 10 to 7, which
  // is already among the visible rows 7 to 10.
  for (const Step& s : steps) {
    reports.Clear();
    list.PressKey(s.key, reports);
    EXPECT_EQ(list.Selected(), s.selected) << "key " << s.key;
    EXPECT_EQ(list.Top(), s.top) << "key " << s.key;
    EXPECT_EQ(reports.posted, kReported);
    EXPECT_TRUE(reports.sent.empty());
  }
}

TEST_F(ListControlTest, KeysAtTheEndsPostAndSendNothing) {
  list.SetSelected(10);
  // Reports are not cleared between presses, so a post or send from any of the six keys fails the
  // checks at the end.
  for (int k : {key::kDown, key::kPageDown, key::kEnd}) {
    list.PressKey(k, reports);
    EXPECT_EQ(list.Selected(), 10);
  }
  list.SetSelected(1);
  for (int k : {key::kUp, key::kPageUp, key::kHome}) {
    list.PressKey(k, reports);
    EXPECT_EQ(list.Selected(), 1);
  }
  EXPECT_TRUE(reports.posted.empty());
  EXPECT_TRUE(reports.sent.empty());
}

TEST_F(ListControlTest, ReportingStoresTheLocatorValueInUse) {
  std::string chosen;
  // SetUse binds the locator column's value, here the row's name, to chosen.
  list.SetUse(UseVariable::OfText(&chosen));
  list.SetSelected(3);
  EXPECT_EQ(chosen, "row 3");  // set by the program: stored, nothing posted
  EXPECT_TRUE(reports.posted.empty());
  list.PressKey(key::kDown, reports);
  EXPECT_EQ(chosen, "row 4");
  EXPECT_EQ(reports.posted, kReported);
  // 0, or a row that does not exist, removes the highlight.
  for (int row : {0, 11, -1}) {
    list.SetSelected(row);
    EXPECT_EQ(list.Selected(), 0);
  }
}

TEST_F(ListControlTest, TypedCharacterSearchWrapsOnceIgnoringCase) {
  ListRows named({"apple", "Banana", "berry", "cherry", "avocado"});
  QueueListSource names(named.queue.get());
  list.SetSource(&names);
  struct Step {
    char typed;
    int selected;
    bool reported;
  } steps[] = {
      {'b', 2, true},                    // from no highlight, the first row starting with b
      {'B', 3, true},                    // the next one, whatever its case
      {'b', 2, true},                    // wraps round to the first
      {'a', 5, true},                    // after the highlight before wrapping
      {'A', 1, true},                    // wrapped
      {'z', 1, false},                   // none: nothing moves, nothing posted
      {'c', 4, true},  {'c', 4, false},  // the only one: found again, not moved
  };
  // Every printable character other than the blank returns true, whether or not a row matches;
  // only the blank and control characters below return false.
  for (const Step& s : steps) {
    reports.Clear();
    EXPECT_TRUE(list.TypeCharacter(s.typed, reports));
    EXPECT_EQ(list.Selected(), s.selected) << s.typed;
    EXPECT_EQ(reports.posted, s.reported ? kReported : std::vector<int>{}) << s.typed;
  }
  // Control characters and the blank do not search.
  EXPECT_FALSE(list.TypeCharacter(' ', reports));
  EXPECT_FALSE(list.TypeCharacter('\x01', reports));
}

TEST_F(ListControlTest, ImmediateSearchWaitsForTheProgramsAnswer) {
  list.immediate = true;
  reports.answer = EventAnswer::kSkipDefault;
  list.TypeCharacter('r', reports);
  EXPECT_EQ(reports.sent, std::vector<int>{event::kAlertKey});
  EXPECT_EQ(list.Selected(), 0);  // the program took the character
  reports.answer = EventAnswer::kContinue;
  list.TypeCharacter('r', reports);
  EXPECT_EQ(list.Selected(), 1);  // left to the list, which searched
}

TEST_F(ListControlTest, SearchLooksAtTheLocatorColumnsOwnField) {
  ListRows named({"apple", "Banana"});
  QueueListSource names(named.queue.get());
  list.SetSource(&names);
  // The first column takes fields 2 to 6 with its colours; the locator
  // column shows field 1.
  list.SetFormat("20R#2#*40L#1#?");
  list.TypeCharacter('b', reports);
  // Row 2 is Banana, so the match came from field 1, the names, although the first column starts
  // at field 2.
  EXPECT_EQ(list.Selected(), 2);
}

TEST_F(ListControlTest, ScrollBarMovesTheRowsButNotTheHighlight) {
  list.SetSelected(2);
  // 6 is ten rows less the four that fit, so the top row ranges from 1 to 7.
  EXPECT_EQ(list.ScrollMaximum(), 6);
  struct Step {
    ScrollAction action;
    int position;
    int top;
  } steps[] = {
      {ScrollAction::kLineDown, 0, 2},      {ScrollAction::kPageDown, 0, 5},
      {ScrollAction::kPageDown, 0, 7},  // no further than the last page
      {ScrollAction::kLineUp, 0, 6},        {ScrollAction::kTop, 0, 1},
      {ScrollAction::kBottom, 0, 7},        {ScrollAction::kThumbReleased, 3, 4},
      {ScrollAction::kThumbDragged, 99, 7},
  };
  // Thumb positions count from 0 while Top counts from 1: released at 3 the top row is 4, and
  // dragged to 99 it is held at 7. PageDown moves three rows, from 2 to 5, as it does for the
  // highlight.
  for (const Step& s : steps) {
    list.ScrollBar(s.action, s.position, reports);
    EXPECT_EQ(list.Top(), s.top);
    EXPECT_EQ(list.Selected(), 2);
  }
  EXPECT_TRUE(reports.posted.empty() && reports.sent.empty());
}

TEST_F(ListControlTest, MouseMovesTheHighlightAndReportsOnRelease) {
  list.SetTop(3);
  // With row 3 on top, visible row 1 counted from zero is row 4; MouseRow reports the same row
  // counted from one, which gives 2.
  list.MouseDown(1);
  EXPECT_EQ(list.Selected(), 4);
  EXPECT_EQ(list.MouseRow(), 2);
  EXPECT_TRUE(reports.posted.empty());
  // The press only moves the highlight; the release is what posts.
  list.MouseUp(reports);
  EXPECT_EQ(reports.posted, kReported);
  // Releasing on the row already highlighted reports again.
  reports.Clear();
  list.MouseDown(1);
  list.MouseUp(reports);
  EXPECT_EQ(reports.posted, kReported);
  // Below the last visible row the highlight stays.
  list.MouseDown(7);
  EXPECT_EQ(list.Selected(), 4);
  EXPECT_EQ(list.MouseRow(), 0);
}

TEST_F(ListControlTest, DropDownTellsTheComboInstead) {
  list.dropdown = true;
  // Down from no highlight reaches row 1 and tells the combo unchosen; the release on visible row
  // 2, which is row 3, tells it chosen, and neither posts.
  list.PressKey(key::kDown, reports);
  list.MouseDown(2);
  list.MouseUp(reports);
  EXPECT_TRUE(reports.posted.empty());
  EXPECT_EQ(reports.combo, (std::vector<std::pair<int32_t, bool>>{{1, false}, {3, true}}));
}

TEST_F(ListControlTest, RowsShowFieldsThroughColumnPictures) {
  list.SetFormat("40L~Name~@s20@30R#2#@n9.2@|");
  // 24 units hold the header line and two rows, so two rows are shown.
  list.SetSize(80, 24);
  list.SetSelected(2);
  std::vector<ListRowView> shown = list.VisibleRows();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].cells[0].text, "row 1");
  // The @n9.2 picture shows the amount 100 with two decimals.
  EXPECT_EQ(shown[0].cells[1].text, "100.00");
  EXPECT_FALSE(shown[0].highlighted);
  EXPECT_EQ(shown[1].cells[1].text, "200.00");
  EXPECT_TRUE(shown[1].highlighted);
  // Reading rows leaves the queue's buffer and current entry alone.
  rows.Field(0).StoreText("mine");
  list.VisibleRows();
  EXPECT_EQ(rows.Field(0).Text(), "mine");
}

TEST_F(ListControlTest, ExtraFieldsAndDefaultsReachTheCells) {
  ListRows extras;
  extras.Add("a", 7);  // field 2 is the style of the column below
  QueueListSource source(extras.queue.get());
  list.SetSource(&source);
  // Y takes field 2 as the style, Z(4) is the default style, Q gives the tip, and E sets two of
  // the four colours, leaving the rest at -1.
  list.SetFormat("40LYZ(4)Q'tip'E(1,2)");
  ListCell cell = list.VisibleRows().at(0).cells.at(0);
  EXPECT_EQ(cell.style, 7);
  EXPECT_EQ(cell.tip, "tip");
  EXPECT_EQ(cell.colours, (std::array<int64_t, 4>{1, 2, -1, -1}));
  // FetchAt loads row 1 into the buffer, the store sets its style field to 0, and Rewrite writes
  // the row back.
  extras.queue->FetchAt(1);
  extras.Field(1).StoreNumber("0");
  extras.queue->Rewrite();
  EXPECT_EQ(list.VisibleRows().at(0).cells.at(0).style, 4);  // 0 takes the default
}

TEST_F(ListControlTest, InvalidFormatGivesOneColumnPerField) {
  // An unclosed group fails the parse, so the list falls back to one column per field of the
  // three-field record, sharing 80 units as 26, 27 and 27, with the remainder going to the later
  // columns.
  list.SetFormat("[20L");
  EXPECT_TRUE(list.UsesDefaultLayout());
  ASSERT_EQ(list.Layout().columns.size(), 3u);
  EXPECT_EQ(list.Format(), "26L27L27L");
  // Without a picture, the amount 100 shows as stored.
  EXPECT_EQ(list.VisibleRows().at(0).cells.at(1).text, "100");
}

TEST_F(ListControlTest, HorizontalScrollHidesLeadingColumnsThatAreNotFixed) {
  list.SetFormat("20LF20L#2#20L#3#");
  EXPECT_EQ(list.VisibleColumns(), (std::vector<size_t>{0, 1, 2}));
  // Right moves the bar one column, hiding column 1 behind the fixed column 0; Ctrl+Left returns
  // it to position 0.
  list.PressKey(key::kRight, reports);
  EXPECT_EQ(list.VisibleColumns(), (std::vector<size_t>{0, 2}));
  list.PressKey(key::kRight, reports);  // no further than the last column
  EXPECT_EQ(list.VisibleColumns(), (std::vector<size_t>{0, 2}));
  list.PressKey(key::kCtrl + key::kLeft, reports);
  EXPECT_EQ(list.HorizontalPosition(), 0);
}

TEST_F(ListControlTest, SpaceTogglesTheMarkOfTheHighlightedRow) {
  ListRows marks;
  for (int i = 0; i < 10; ++i) marks.Add("", 0);
  // Ten mark rows, one for each list row.
  list.SetMarks(marks.queue.get());
  EXPECT_EQ(list.Selected(), 1);  // with marks the first row starts highlighted
  list.PressKey(key::kDown, reports);
  // Space returns true as it toggles the highlighted row, row 2, so the second visible row shows
  // marked.
  EXPECT_TRUE(list.PressKey(key::kSpace, reports));
  std::vector<ListRowView> shown = list.VisibleRows();
  EXPECT_FALSE(shown[0].marked);
  EXPECT_TRUE(shown[1].marked);
  list.PressKey(key::kSpace, reports);
  EXPECT_FALSE(list.VisibleRows()[1].marked);
}

TEST_F(ListControlTest, DraggingAResizableEdgeResizesAndPosts) {
  list.SetFormat("40LM30L");
  // Two pixels a unit: the first edge is at 80 pixels.
  EXPECT_EQ(list.ColumnEdgeAt(78, 2), 0);
  EXPECT_EQ(list.ColumnEdgeAt(84, 2), -1);
  EXPECT_EQ(list.ColumnEdgeAt(140, 2), -1);  // the second column is not resizable
  // 100 pixels at two a unit make 50 units.
  list.ResizeColumn(0, 100, 2, reports);
  EXPECT_EQ(list.Layout().columns[0].width, 50);
  EXPECT_EQ(reports.posted, std::vector<int>{event::kColumnResize});
  // 3 pixels are raised to 15, which at two a unit gives the 8 in the written format.
  list.ResizeColumn(0, 3, 2, reports);  // at least 15 pixels
  EXPECT_EQ(list.Format(), "8LM30L");
  reports.Clear();
  // Column 1 has no M, so dragging it changes nothing and posts nothing.
  list.ResizeColumn(1, 100, 2, reports);
  EXPECT_TRUE(reports.posted.empty());
}

TEST_F(ListControlTest, TreeNodesAskBeforeTheyExpandOrContract) {
  ListRows tree;
  tree.Add("closed", -1);  // a contracted node
  tree.Add("open", 1);     // an expanded node: the next row is deeper
  tree.Add("child", 2);
  tree.Add("leaf", 1);
  QueueListSource source(tree.queue.get());
  list.SetSource(&source);
  list.SetFormat("40LT20L#1#");  // the tree level is field 2
  struct Step {
    int row;
    int key;
    EventAnswer answer;
    std::vector<int> sent, posted;
  } steps[] = {
      {1, key::kRight, EventAnswer::kContinue, {event::kExpanding}, {event::kExpanded}},
      {1, key::kRight, EventAnswer::kSkipDefault, {event::kExpanding}, {}},
      {2, key::kLeft, EventAnswer::kContinue, {event::kContracting}, {event::kContracted}},
      {3, key::kLeft, EventAnswer::kContinue, {}, {}},  // a leaf: the list scrolls instead
      {4, key::kRight, EventAnswer::kContinue, {}, {}},
  };
  // Row 1 (level -1) expands and row 2 (level 1) contracts; each sends first and posts only when
  // the answer is kContinue. Left on the leaf finds position 0 already, and Right on row 4 scrolls
  // to 1, which the check below sees.
  for (const Step& s : steps) {
    list.SetSelected(s.row);
    reports.Clear();
    reports.answer = s.answer;
    list.PressKey(s.key, reports);
    EXPECT_EQ(reports.sent, s.sent) << "row " << s.row;
    EXPECT_EQ(reports.posted, s.posted) << "row " << s.row;
  }
  EXPECT_EQ(list.HorizontalPosition(), 1);
  // Ctrl+Left brings the tree column back into view; row 3, child, shows level 2 from its field.
  list.PressKey(key::kCtrl + key::kLeft, reports);
  EXPECT_EQ(list.VisibleRows()[2].cells[0].tree_level, 2);
}

}  // namespace
}  // namespace vaultara::ui
