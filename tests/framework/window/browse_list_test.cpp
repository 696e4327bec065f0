/*
 * Tests the entry browse, a paged, scrollable list of password entries over a key of the entry
 * file. It is driven through a scripted headless backend. Each test adds records, queues input on
 * backend_ (keys, clicks, typed text, answers to messages and popups) mixed with Then checks, and
 * calls Run, which runs the browse until the script is used up. Page is a separate model of
 * scrolling that the first test compares against the browse after each key. EntryBrowse records
 * every form request it makes in `requests`, and Stored reads the file afterwards to check what
 * the forms and deletes did.
 */
#include "framework/window/browse_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/expressions/expression_scope.h"
#include "data/files/transaction_statements.h"
#include "tests/framework/data/password_file.h"
#include "tests/framework/window/entry_browse.h"
#include "ui/key_codes.h"

namespace vaultara::framework {
namespace {

namespace key = ui::key;
using Names = std::vector<std::string>;
using Kind = EntryBrowse::LocatorKind;

// Modifier codes combine with a key by addition, so these are the Ctrl and Shift forms of Enter.
constexpr int kCtrlEnter = key::kCtrl + key::kEnter;
constexpr int kShiftEnter = key::kShift + key::kEnter;

// A name for entry i: two letters, the first in upper case for odd i, and
// the number, so that names are unique and mix their case.
std::string NameOf(int i) {
  std::string name;
  // For i = 1 the name is "Hl 1": the letters are 'A'+7 and 'a'+11. For i = 2 it is "ow 2": 'a'+14
  // and 'a'+22.
  name += static_cast<char>((i % 2 != 0 ? 'A' : 'a') + (i * 7) % 26);
  name += static_cast<char>('a' + (i * 11 + i / 26) % 26);
  return name + " " + std::to_string(i);
}

std::string Lower(std::string text) {
  // Each char is cast to unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The names in the order of the name key, which ignores case.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  return names;
}

// The page a browse of `rows` rows over `names` (sorted) shows: the first
// row shown and the highlighted one, both from 0.
struct Page {
  // Keeps a reference to the names, so they must outlive the Page. `highlight` counts from `top`,
  // so the highlighted name is names[top + highlight].
  Page(const Names& all, int rows) : names(all), rows(rows) {}

  // Applies what a scroll event does to the page.
  void Scroll(int event) {
    const int n = static_cast<int>(names.size());
    switch (event) {
      case ui::event::kScrollDown:
        // Down moves the highlight within the page. On the last row it scrolls by one until the
        // last name is on screen, and after that it does nothing.
        if (highlight < rows - 1) {
          ++highlight;
        } else if (top + rows < n) {
          ++top;
        }
        break;
      case ui::event::kScrollUp:
        if (highlight > 0) {
          --highlight;
        } else if (top > 0) {
          --top;
        }
        break;
      case ui::event::kPageDown: {
        // With 40 names, top 25 (the last page) and the highlight on row 13, nothing can scroll:
        // moved is 0 and the highlight goes to min(14, 13 + 15), the last row.
        const int moved = std::min(rows, n - (top + rows));
        top += moved;
        highlight = std::min(rows - 1, highlight + rows - moved);
        break;
      }
      case ui::event::kPageUp: {
        // At the top, moved is 0, so the whole page of movement goes to the highlight, which stops
        // at row 0.
        const int moved = std::min(rows, top);
        top -= moved;
        highlight = std::max(0, highlight - (rows - moved));
        break;
      }
      case ui::event::kScrollTop:
        top = 0;
        highlight = 0;
        break;
      case ui::event::kScrollBottom:
        // Puts the last name on the last row. The tests use this only on lists longer than a page.
        top = n - rows;
        highlight = rows - 1;
        break;
      default:
        break;
    }
  }
  Names Shown() const {
    // End is clamped to the list size, so a short list shows fewer than `rows` names.
    const size_t end = std::min(names.size(), static_cast<size_t>(top) + static_cast<size_t>(rows));
    return Names(names.begin() + top, names.begin() + static_cast<std::ptrdiff_t>(end));
  }
  std::string Highlighted() const { return names[static_cast<size_t>(top + highlight)]; }

  const Names& names;
  int rows;
  int top = 0;
  int highlight = 0;
};

class BrowseListTest : public PasswordFileTest {
 protected:
  // The data scope is pushed before the guard opens, and TearDown undoes the two in reverse order.
  void SetUp() override {
    PasswordFileTest::SetUp();
    data::PushScope(false);
    ASSERT_EQ(f().pro_guard.Open(), 0);
  }
  void TearDown() override {
    f().pro_guard.Close();
    data::PopScope();
    PasswordFileTest::TearDown();
  }

  // Adds the entries in one transaction and returns their names sorted.
  Names AddEntries(int count) {
    Names names;
    std::vector<data::FileControlBlock*> files{&d().pro.file};
    // Logout here starts the transaction that the Commit below ends, so all the adds go through as
    // one.
    EXPECT_EQ(data::Logout(0, files), 0);
    for (int i = 0; i < count; ++i) {
      names.push_back(NameOf(i));
      EXPECT_EQ(AddEntry(names.back(), 0, 0), 0);
    }
    data::Commit();
    return Sorted(names);
  }
  // Adds each name without a transaction and returns the names in key order.
  Names AddNamed(const Names& names) {
    for (const std::string& name : names) EXPECT_EQ(AddEntry(name, 0, 0), 0);
    return Sorted(names);
  }
  Names Stored() {
    Names names;
    // Walks the whole file in the order of the name key, so the result can be compared with a
    // Sorted list.
    data::SetKey(d().pro.Key("PRO:K_NAME"));
    while (data::Next(d().pro.file) == 0) names.push_back(d().pro.GetText("PRO:NAME"));
    return names;
  }

  // Runs the browse with what the backend was given; the checks run in the
  // Then steps.
  void Run(EntryBrowse& browse, uint8_t request = RequestNone, bool close = true) {
    // The default close box ends the browse after the script. Pass false when the script already
    // ends it, as a double click does while selecting. steps_left being 0 proves every scripted
    // step was reached.
    if (close) backend_.CloseBox();
    Global().request = request;
    Global().response = browse.Run();
    EXPECT_EQ(backend_.steps_left(), 0u);
  }
  void Expect(EntryBrowse& browse, const Names& shown, const std::string& highlighted,
              const std::string& trace) {
    // The check runs later, during Run, so the expected values are copied into the lambda. The
    // browse is captured by reference and lives until Run returns.
    backend_.Then([&browse, shown, highlighted, trace](ui::Window&) {
      SCOPED_TRACE(trace);
      EXPECT_EQ(browse.Shown(), shown);
      EXPECT_EQ(browse.Highlighted(), highlighted);
    });
  }
};

TEST_F(BrowseListTest, ScrollingShowsThePageTheReferenceComputes) {
  const Names names = AddEntries(500);
  EntryBrowse browse(engine_, f(), reporter_, 15);
  Page page(names, 15);
  // Records the largest number of rows the queue held at any check, to show it never buffers more
  // than a page of 500 entries.
  size_t most_rows = 0;
  auto check = [&](const std::string& trace) {
    Expect(browse, page.Shown(), page.Highlighted(), trace);
    backend_.Then([&](ui::Window&) {
      most_rows = std::max(most_rows, static_cast<size_t>(browse.rows.queue->Count()));
      EXPECT_EQ(browse.browse.Rows().Count(), browse.rows.queue->Count());
    });
  };
  check("first page");
  struct Step {
    const char* what;
    int key;    // a key pressed, or
    int thumb;  // a thumb dragged to this position
    int event;  // the scroll the reference applies
    int times;
  };
  // Thumb steps give no key. The thumb at 50 leaves the page as it is (event 0 falls to the
  // default case), and above 50 or below 50 it acts as one page down or up.
  const Step steps[] = {
      {"Down to the bottom row", key::kDown, -1, ui::event::kScrollDown, 14},
      {"Down at the bottom row", key::kDown, -1, ui::event::kScrollDown, 1},
      {"Down again", key::kDown, -1, ui::event::kScrollDown, 3},
      {"Page Down", key::kPageDown, -1, ui::event::kPageDown, 2},
      {"Up", key::kUp, -1, ui::event::kScrollUp, 20},
      {"Page Up", key::kPageUp, -1, ui::event::kPageUp, 1},
      {"End", key::kEnd, -1, ui::event::kScrollBottom, 1},
      {"Page Down at the end", key::kPageDown, -1, ui::event::kPageDown, 1},
      {"Down at the end", key::kDown, -1, ui::event::kScrollDown, 1},
      {"Page Up from the end", key::kPageUp, -1, ui::event::kPageUp, 3},
      {"Home", key::kHome, -1, ui::event::kScrollTop, 1},
      {"Up at the top", key::kUp, -1, ui::event::kScrollUp, 1},
      {"Ctrl+Page Down", key::kCtrl + key::kPageDown, -1, ui::event::kScrollBottom, 1},
      {"Ctrl+Page Up", key::kCtrl + key::kPageUp, -1, ui::event::kScrollTop, 1},
      {"thumb to the middle", 0, 50, 0, 1},
      {"thumb past the middle", 0, 70, ui::event::kPageDown, 1},
      {"thumb before the middle", 0, 30, ui::event::kPageUp, 1},
      {"thumb to the bottom", 0, 100, ui::event::kScrollBottom, 1},
      {"thumb to the top", 0, 0, ui::event::kScrollTop, 1},
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.times; ++i) {
      if (step.thumb >= 0) {
        backend_.Scroll(EntryBrowse::kList, ui::ScrollAction::kThumbReleased, step.thumb);
      } else {
        backend_.Key(step.key);
      }
      // The model moves after the same input, so each check compares the browse and the model
      // after the same key.
      page.Scroll(step.event);
      check(step.what + std::string(" #") + std::to_string(i + 1));
    }
  }
  Run(browse);
  EXPECT_EQ(most_rows, 15u) << "the queue holds one page and no more";
}

TEST_F(BrowseListTest, PageDownAtTheEndLeavesTheThumbAtTheBottom) {
  const Names names = AddEntries(40);
  EntryBrowse browse(engine_, f(), reporter_, 15);
  backend_.Then([&](ui::Window& w) {
    EXPECT_TRUE(w.List(EntryBrowse::kList)->vscroll) << "a full page shows its bar";
    // On the first page of a full list the thumb already reads 50, not 0.
    EXPECT_EQ(w.List(EntryBrowse::kList)->ScrollPosition(), 50) << "somewhere in the middle";
  });
  // End puts top at 25 with the highlight on row 14, Up moves it to row 13, and Page Down cannot
  // scroll, so only the highlight moves, onto the last name.
  backend_.Key(key::kEnd).Key(key::kUp).Key(key::kPageDown).Then([&](ui::Window& w) {
    EXPECT_EQ(browse.Highlighted(), names.back());
    EXPECT_EQ(w.List(EntryBrowse::kList)->ScrollPosition(), 100) << "the thumb at the bottom";
  });
  Run(browse);
}

TEST_F(BrowseListTest, AFewEntriesLeaveEmptyRowsAndNoScrollBar) {
  const Names names = AddNamed({"beta", "Alpha", "gamma"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  Expect(browse, names, "Alpha", "three rows");
  // With three names on a 15-row page, Page Down only moves the highlight to the last name shown.
  backend_.Key(key::kPageDown);
  Expect(browse, names, "gamma", "page down moves to the last row");
  backend_.Then([&](ui::Window& w) { EXPECT_FALSE(w.List(EntryBrowse::kList)->vscroll); });
  Run(browse);
}

TEST_F(BrowseListTest, AChangedNameReloadsAroundTheRecordOnTheSameScreenRow) {
  const Names names = AddEntries(100);
  EntryBrowse browse(engine_, f(), reporter_, 15);
  Page page(names, 15);
  // The 20 Downs fill 14 rows and scroll 6, and the 10 Ups take the highlight back to index 4 with
  // top still at 6.
  for (int i = 0; i < 20; ++i) page.Scroll(ui::event::kScrollDown);  // row 15, 6 scrolled past
  for (int i = 0; i < 10; ++i) page.Scroll(ui::event::kScrollUp);    // row 5
  const std::string old_name = page.Highlighted();
  for (int i = 0; i < 20; ++i) backend_.Key(key::kDown);
  for (int i = 0; i < 10; ++i) backend_.Key(key::kUp);
  Expect(browse, page.Shown(), old_name, "before the change");
  // The form opens on Ctrl+Enter; the new name sorts far below.
  backend_.Key(kCtrlEnter).Type("mm moved").Click(EntryForm::kOk);
  Names after = names;
  std::replace(after.begin(), after.end(), old_name, std::string("mm moved"));
  after = Sorted(after);
  const auto at = std::find(after.begin(), after.end(), "mm moved") - after.begin();
  Page moved(after, 15);
  // The browse reloads around the renamed record, keeping it on the same screen row. The model's
  // top is therefore its new index minus the old highlight row.
  moved.top = static_cast<int>(at) - page.highlight;
  moved.highlight = page.highlight;
  // Near the end of the list the browse could not keep the row, so the expectation would not hold.
  ASSERT_LE(moved.top + 15, 100) << "enough rows below to keep the screen row";
  Expect(browse, moved.Shown(), "mm moved", "after the change");
  Run(browse);
  EXPECT_EQ(browse.requests, std::vector<uint8_t>{RequestChange});
  EXPECT_EQ(Stored(), after);
}

TEST_F(BrowseListTest, InsertChangeDeleteAndViewByKeysAndButtons) {
  AddNamed({"alpha", "beta", "gamma", "delta"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  // Insert key: a new entry, reloaded around it.
  backend_.Key(key::kInsert).Type("epsilon").Click(EntryForm::kOk);
  // The list reloads around the inserted record, which takes the highlight.
  Expect(browse, {"alpha", "beta", "delta", "epsilon", "gamma"}, "epsilon", "inserted");
  // The view is read-only: Shift+Enter opens it, the close box leaves it.
  backend_.Key(kShiftEnter).CloseBox();
  Expect(browse, {"alpha", "beta", "delta", "epsilon", "gamma"}, "epsilon", "viewed");
  // A double click changes the row clicked.
  backend_.DoubleClickRow(EntryBrowse::kList, 1).Type("bravo").Click(EntryForm::kOk);
  // The double click on row 1 changes "beta", which sorts back to the same row as "bravo".
  Expect(browse, {"alpha", "bravo", "delta", "epsilon", "gamma"}, "bravo", "changed");
  // The delete button asks, through the relation guard, and the next row
  // takes the highlight.
  backend_.Click(EntryBrowse::kDelete).AnswerMessage(ui::button::kYes);
  // Deleting "bravo" at row 1 hands the highlight to "delta", the row that moves up into its
  // place.
  Expect(browse, {"alpha", "delta", "epsilon", "gamma"}, "delta", "deleted");
  // A cancelled insert leaves the list as it was.
  backend_.Click(EntryBrowse::kInsert).Click(EntryForm::kCancel);
  Expect(browse, {"alpha", "delta", "epsilon", "gamma"}, "delta", "insert cancelled");
  Run(browse);
  EXPECT_EQ(browse.requests, (std::vector<uint8_t>{RequestInsert, RequestView, RequestChange,
                                                   RequestDelete, RequestInsert}));
  EXPECT_EQ(Stored(), (Names{"alpha", "delta", "epsilon", "gamma"}));
}

TEST_F(BrowseListTest, DeletingTheLastRowAndInAnEmptyList) {
  AddNamed({"alpha", "beta"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  // After End, Delete removes "beta", the last row. With no row below, the highlight moves up to
  // "alpha".
  backend_.Key(key::kEnd).Key(key::kDelete).AnswerMessage(ui::button::kYes);
  Expect(browse, {"alpha"}, "alpha", "the last row deleted");
  backend_.Key(key::kDelete).AnswerMessage(ui::button::kYes);
  Expect(browse, {}, "(none)", "the only row deleted");
  backend_.Then([&](ui::Window& w) {
    // An empty list has choice 0 and shows "(none)". Only actions that need no record stay
    // enabled.
    EXPECT_EQ(browse.browse.CurrentChoice, 0);
    EXPECT_TRUE(w.Disabled(EntryBrowse::kChange));
    EXPECT_TRUE(w.Disabled(EntryBrowse::kDelete));
    EXPECT_FALSE(w.Disabled(EntryBrowse::kInsert));
  });
  // Nothing happens: no form, no question.
  backend_.Key(key::kDelete).Key(kCtrlEnter).DoubleClickRow(EntryBrowse::kList, 0);
  Expect(browse, {}, "(none)", "keys on an empty list");
  // The Insert key on an empty list still inserts.
  backend_.Key(key::kInsert).Type("omega").Click(EntryForm::kOk);
  Expect(browse, {"omega"}, "omega", "inserted into the empty list");
  Run(browse);
  EXPECT_EQ(browse.requests, (std::vector<uint8_t>{RequestDelete, RequestDelete, RequestInsert}));
  // Only the two confirmed deletes asked a question. The Delete on the empty list raised none.
  EXPECT_EQ(backend_.messages().size(), 2u);
}

TEST_F(BrowseListTest, ThePopupMenuListsTheActionsAndStartsTheirForms) {
  AddNamed({"alpha", "beta", "gamma"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  // A right click on the third row selects it, then the menu opens; its
  // second item is Change.
  backend_.ClickRow(EntryBrowse::kList, 2, key::kMouseRight)
      .AnswerPopup(2)
      .Type("gamma ray")
      .Click(EntryForm::kOk);
  Expect(browse, {"alpha", "beta", "gamma ray"}, "gamma ray", "changed from the menu");
  // Dismissing the menu does nothing.
  backend_.ClickRow(EntryBrowse::kList, 0, key::kMouseRight).AnswerPopup(0);
  Expect(browse, {"alpha", "beta", "gamma ray"}, "alpha", "menu dismissed");
  Run(browse);
  ASSERT_EQ(backend_.popup_menus().size(), 2u);
  // Menu items are separated by '|', and '&' marks each accelerator letter.
  EXPECT_EQ(backend_.popup_menus()[0], "|&Insert|&Change|&Delete|&View");
  EXPECT_EQ(browse.requests, std::vector<uint8_t>{RequestChange});
}

// The toolbox floats beside the browse: its buttons act as the browse's own,
// and the browse keeps taking keys while it is open.
TEST_F(BrowseListTest, TheToolboxButtonsActOnTheBrowseBesideIt) {
  AddNamed({"alpha", "beta", "gamma"});
  EntryBrowse browse(engine_, f(), reporter_, 15, Kind::kTypedText);
  // set_up runs before the list loads, as the hidden-list test relies on. Here it names the
  // toolbox control, which opens the floating window.
  browse.set_up = [](EntryBrowse& b) { b.browse.ToolControl = EntryBrowse::kToolbox; };
  auto press = [](int button) { return [button](ui::Window& t) { t.Click(button); }; };
  backend_.Click(EntryBrowse::kToolbox).Click(EntryBrowse::kToolbox).Then([&](ui::Window& w) {
    ASSERT_EQ(w.Tools().size(), 1u) << "a second press opens no second toolbox";
    const ui::Window& toolbox = *w.Tools().front();
    EXPECT_EQ(toolbox.Text(0), "Browse Actions");
    ASSERT_EQ(toolbox.ControlCount(), 4) << ui::HeadlessBackend::Describe(toolbox);
    for (int button = 1; button <= 4; ++button) {
      // Toolbox button n repeats the browse button n-1 places after Insert, in the order Insert,
      // Change, Delete, View.
      EXPECT_EQ(toolbox.Text(button), w.Text(EntryBrowse::kInsert + button - 1));
    }
  });
  // Its Insert opens the insert form over the browse.
  backend_.InTool(press(1)).Type("delta").Click(EntryForm::kOk);
  Expect(browse, {"alpha", "beta", "delta", "gamma"}, "delta", "inserted from the toolbox");
  // Typing still goes to the browse's locator.
  backend_.Type("g");
  Expect(browse, {"alpha", "beta", "delta", "gamma"}, "gamma", "typed beside the toolbox");
  // Its Delete asks, through the relation guard, about the highlighted row.
  backend_.InTool(press(3)).AnswerMessage(ui::button::kYes);
  Expect(browse, {"alpha", "beta", "delta"}, "delta", "deleted from the toolbox");
  Run(browse);
  EXPECT_EQ(browse.requests, (std::vector<uint8_t>{RequestInsert, RequestDelete}));
  EXPECT_EQ(Stored(), (Names{"alpha", "beta", "delta"}));
  // Closing the browse took the toolbox with it, first.
  const std::vector<std::string>& closed = backend_.windows_closed();
  ASSERT_GE(closed.size(), 2u);
  // The toolbox window closes before the browse window, as the last two closes in that order.
  EXPECT_EQ(std::vector<std::string>(closed.end() - 2, closed.end()),
            (Names{"Browse Actions", "Password Entries"}));
}

TEST_F(BrowseListTest, TheToolboxButtonsFollowTheBrowseButtonsState) {
  EntryBrowse browse(engine_, f(), reporter_, 15);
  browse.set_up = [](EntryBrowse& b) { b.browse.ToolControl = EntryBrowse::kToolbox; };
  auto disabled = [](ui::Window& w) {
    std::vector<bool> states;
    for (int button = 1; button <= w.Tools().front()->ControlCount(); ++button)
      states.push_back(w.Tools().front()->Disabled(button));
    return states;
  };
  // On an empty list only Insert and View can be pressed.
  backend_.Click(EntryBrowse::kToolbox).Then([&](ui::Window& w) {
    // Insert opens a new form and View needs no record, but Change and Delete need a highlighted
    // row.
    EXPECT_EQ(disabled(w), (std::vector<bool>{false, true, true, false}));
  });
  backend_.InTool([](ui::Window& t) { t.Click(1); }).Type("omega").Click(EntryForm::kOk);
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(browse.Shown(), Names{"omega"});
    EXPECT_EQ(disabled(w), (std::vector<bool>{false, false, false, false}));
  });
  Run(browse);
}

TEST_F(BrowseListTest, SaveAndNextOpensTheFormAgainOnTheNextRecord) {
  AddNamed({"alpha", "beta", "gamma"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  std::vector<std::string> opened_on;
  // on_form runs as each form opens and records which record is in the buffer. Only the first form
  // is left with the next-record navigation, so the second form ends normally on Cancel.
  browse.on_form = [&](uint8_t) {
    opened_on.push_back(d().pro.GetText("PRO:NAME"));
    // The first form is saved with the toolbar's next-record button.
    Global().navigation = opened_on.size() == 1 ? 3009 : 0;
  };
  backend_.Key(kCtrlEnter).Type("apex").Click(EntryForm::kOk).Click(EntryForm::kCancel);
  // "alpha" became "apex" and the second form opened on "beta", so the highlight ends there after
  // that form is cancelled.
  Expect(browse, {"apex", "beta", "gamma"}, "beta", "moved down to the next record");
  Run(browse);
  EXPECT_EQ(opened_on, (Names{"alpha", "beta"}));
  EXPECT_EQ(browse.requests, (std::vector<uint8_t>{RequestChange, RequestChange}));
}

TEST_F(BrowseListTest, ADoubleClickWhileSelectingPressesSelect) {
  AddNamed({"alpha", "beta", "gamma"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  backend_.Then([&](ui::Window& w) {
    EXPECT_FALSE(w.Disabled(EntryBrowse::kSelect));
    // Asking for a selection puts the browse into selecting mode, where Select is enabled.
    EXPECT_TRUE(browse.browse.Selecting);
  });
  backend_.DoubleClickRow(EntryBrowse::kList, 1);
  // The double click completes the selection and ends the browse, so no close box is queued.
  Run(browse, RequestSelect, false);
  EXPECT_EQ(Global().response, ResponseCompleted);
  EXPECT_TRUE(browse.requests.empty()) << "no form while selecting";
  EXPECT_EQ(d().pro.GetText("PRO:NAME"), "beta") << "the selected record in the buffer";
}

TEST_F(BrowseListTest, ARecordGoneSinceTheListWasReadIsReportedAndDropped) {
  AddNamed({"alpha", "beta", "delta", "gamma"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  // Someone else deletes the record highlighted.
  auto delete_behind = [&](const std::string& name) {
    // The name is copied because the step runs later, when the loop variable is gone. The delete
    // goes straight to the file, behind the browse's back.
    backend_.Then([&, name](ui::Window&) {
      d().pro.SetText("PRO:NAME", name);
      ASSERT_EQ(f().pro.Fetch(d().pro.Key("PRO:K_NAME")), 0);
      ASSERT_EQ(data::Delete(d().pro.file), 0);
    });
  };
  backend_.Key(key::kDown);
  delete_behind("beta");
  backend_.Key(kCtrlEnter).AnswerMessage(ui::button::kOk);
  // After the error the list is reloaded without "beta", and the highlight falls back to the first
  // row.
  Expect(browse, {"alpha", "delta", "gamma"}, "alpha", "reloaded without it, on row 1");
  // The Delete key on such a row must not reach the record after it.
  backend_.Key(key::kDown);
  delete_behind("delta");
  // The Delete key on a row deleted behind the browse must report the loss and leave "gamma", the
  // next record, in the file.
  backend_.Key(key::kDelete).AnswerMessage(ui::button::kOk);
  Expect(browse, {"alpha", "gamma"}, "alpha", "reloaded again");
  Run(browse);
  EXPECT_TRUE(browse.requests.empty()) << "no form for a record that is gone";
  ASSERT_EQ(backend_.messages().size(), 2u);
  EXPECT_EQ(backend_.messages()[0].title, "Record Retrieval Error");
  EXPECT_EQ(Stored(), (Names{"alpha", "gamma"}));
}

TEST_F(BrowseListTest, ASelectionClosedWithoutChoosingGivesTheRecordBack) {
  AddNamed({"alpha", "beta", "gamma"});
  d().pro.SetText("PRO:NAME", "mine");
  EntryBrowse browse(engine_, f(), reporter_, 15);
  backend_.Key(key::kDown);
  // Closing without choosing must report Cancelled and put "mine" back in the record buffer, even
  // though scrolling loaded other records.
  Run(browse, RequestSelect);
  EXPECT_EQ(Global().response, ResponseCancelled);
  EXPECT_EQ(d().pro.GetText("PRO:NAME"), "mine");
}

TEST_F(BrowseListTest, ButtonsMissingLeaveTheirKeysAlone) {
  AddNamed({"alpha", "beta"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  browse.set_up = [](EntryBrowse& b) {
    // A control id of 0 means the button is absent. The keys, the double click and the popup item
    // for that action are then ignored.
    b.browse.ChangeControl = 0;
    b.browse.ViewControl = 0;
  };
  backend_.Key(kCtrlEnter).Key(kShiftEnter).DoubleClickRow(EntryBrowse::kList, 1);
  Expect(browse, {"alpha", "beta"}, "beta", "no form opened");
  backend_.ClickRow(EntryBrowse::kList, 0, key::kMouseRight).AnswerPopup(0);
  Run(browse);
  EXPECT_TRUE(browse.requests.empty());
  EXPECT_EQ(backend_.popup_menus().back(), "|&Insert|&Delete");
}

TEST_F(BrowseListTest, SortOrdersSwitchedAtRunTimeKeepTheHighlightedRecord) {
  AddNamed({"alpha", "beta", "gamma", "delta"});  // numbered 1 to 4
  EntryBrowse browse(engine_, f(), reporter_, 15);
  browse.set_up = [&](EntryBrowse& b) {
    // Adds a second sort order on the other key, numbered 2. The name order is 1.
    b.browse.DefineSortOrder(nullptr, d().pro.Key("PRO:K__"));
  };
  backend_.Key(key::kDown).Key(key::kDown);
  Expect(browse, {"alpha", "beta", "delta", "gamma"}, "delta", "by name");
  // Switching from name order to number order keeps "delta" highlighted, though it moves to the
  // last row.
  backend_.Then([&](ui::Window&) { browse.browse.ChangeSortOrder(2, false); });
  Expect(browse, {"alpha", "beta", "gamma", "delta"}, "delta", "by number");
  // Up in number order highlights "gamma", and switching back to names keeps it.
  backend_.Key(key::kUp).Then([&](ui::Window&) { browse.browse.ChangeSortOrder(1, false); });
  Expect(browse, {"alpha", "beta", "delta", "gamma"}, "gamma", "by name again");
  Run(browse);
}

TEST_F(BrowseListTest, AListStartingAtTheCurrentRecordHighlightsIt) {
  AddNamed({"alpha", "beta", "gamma", "delta"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  browse.set_up = [&](EntryBrowse& b) {
    // The list opens on the record already in the buffer, set here to "delta", instead of on the
    // first row.
    b.browse.StartAtCurrent = true;
    d().pro.SetText("PRO:NAME", "delta");
  };
  Expect(browse, {"alpha", "beta", "delta", "gamma"}, "delta", "at the current record");
  Run(browse);
}

TEST_F(BrowseListTest, ABrowseNotShownReadsNothingUntilItIs) {
  AddNamed({"alpha", "beta"});
  EntryBrowse browse(engine_, f(), reporter_, 15);
  // Hiding the list before the first load defers reading. Refresh after showing it loads the page.
  browse.set_up = [](EntryBrowse& b) { b.Win->SetHidden(EntryBrowse::kList, true); };
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(browse.rows.queue->Count(), 0);
    EXPECT_TRUE(browse.browse.LoadPending);
    w.SetHidden(EntryBrowse::kList, false);
    browse.Refresh(false);
  });
  Expect(browse, {"alpha", "beta"}, "alpha", "shown");
  Run(browse);
}

// --- Locators ---

TEST_F(BrowseListTest, TypedTextLocatorFindsTheFirstNameIgnoringCase) {
  // 300 generated names plus three starting with "ba" in mixed case, so the typed-text search must
  // ignore case.
  Names names = AddEntries(300);
  for (const std::string& name : AddNamed({"Bark", "bank", "BASIN"})) names.push_back(name);
  names = Sorted(names);
  EntryBrowse browse(engine_, f(), reporter_, 15, Kind::kTypedText);
  auto first_at_or_after = [&](const std::string& text) {
    // Expects the first name, ignoring case, that is not below the typed text. The generated names
    // cover every first letter, so a match always exists.
    return *std::find_if(names.begin(), names.end(),
                         [&](const std::string& n) { return Lower(n) >= Lower(text); });
  };
  backend_.Key(key::kDown).Key(key::kDown).Type("b");
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(browse.Highlighted(), first_at_or_after("b"));
    EXPECT_EQ(w.Shows(EntryBrowse::kLocator), "b");
    // Two Downs put the highlight on row 2, and the found name is shown on that same row.
    EXPECT_EQ(browse.Shown().at(2), browse.Highlighted()) << "on the same screen row";
  });
  backend_.Type("A");
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(browse.Highlighted(), first_at_or_after("ba"));
    EXPECT_EQ(browse.Highlighted(), "bank");
    EXPECT_EQ(w.Shows(EntryBrowse::kLocator), "bA");
  });
  // Backspace drops "A", leaving "b", and "z" makes it "bz". The search restarts from the edited
  // text.
  backend_.Key(key::kBackspace).Type("z");
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(browse.Highlighted(), first_at_or_after("bz"));
    EXPECT_EQ(w.Shows(EntryBrowse::kLocator), "bz");
  });
  // Scrolling clears the search text.
  backend_.Key(key::kDown).Then([&](ui::Window& w) {
    EXPECT_EQ(w.Shows(EntryBrowse::kLocator), "");
  });
  Run(browse);
}

TEST_F(BrowseListTest, SingleKeyLocatorWalksThroughTheNamesOfALetter) {
  AddNamed({"apple", "Avocado", "banana", "cherry"});
  EntryBrowse browse(engine_, f(), reporter_, 15, Kind::kSingleKey);
  backend_.Type("a");
  // Typing a letter moves to the next name starting with it, ignoring case. Again after "Avocado"
  // wraps back to "apple".
  Expect(browse, {"apple", "Avocado", "banana", "cherry"}, "Avocado", "the next of a");
  backend_.Type("a");
  Expect(browse, {"apple", "Avocado", "banana", "cherry"}, "apple", "back to the first of a");
  backend_.Type("c");
  Expect(browse, {"apple", "Avocado", "banana", "cherry"}, "cherry", "another letter");
  Run(browse);
}

TEST_F(BrowseListTest, FilteringLocatorListsOnlyMatchingNames) {
  AddNamed({"Bank", "bargain", "abacus", "it's mine", "Rebate", "zebra"});
  struct Case {
    Kind kind;
    std::string typed;
    Names listed;
  };
  // kFiltering keeps the names starting with the text, ignoring case. kContains keeps those
  // containing it anywhere.
  for (const Case& c : {Case{Kind::kFiltering, "ba", {"Bank", "bargain"}},
                        Case{Kind::kContains, "ba", {"abacus", "Bank", "bargain", "Rebate"}},
                        Case{Kind::kFiltering, "it's", {"it's mine"}},
                        Case{Kind::kContains, "EB", {"Rebate", "zebra"}}}) {
    SCOPED_TRACE(c.typed);
    // Each case starts a new browse over the same six records.
    EntryBrowse browse(engine_, f(), reporter_, 15, c.kind);
    const Names all{"abacus", "Bank", "bargain", "it's mine", "Rebate", "zebra"};
    backend_.Type(c.typed);
    backend_.Then([&browse, c](ui::Window& w) {
      EXPECT_EQ(browse.Shown(), c.listed);
      EXPECT_EQ(w.Shows(EntryBrowse::kLocator), c.typed);
    });
    // Backspace on every character lists everything again.
    for (size_t i = 0; i <= c.typed.size(); ++i) backend_.Key(key::kBackspace);
    backend_.Then([&browse, all](ui::Window& w) {
      EXPECT_EQ(browse.Shown(), all);
      EXPECT_EQ(w.Shows(EntryBrowse::kLocator), "");
    });
    Run(browse);
  }
}

TEST_F(BrowseListTest, AFilterThatMatchesNothingEmptiesTheListUntilBackspace) {
  AddNamed({"alpha", "beta"});
  EntryBrowse browse(engine_, f(), reporter_, 15, Kind::kFiltering);
  backend_.Type("q").Then([&](ui::Window& w) {
    EXPECT_TRUE(browse.Shown().empty());
    // With no names to show, the locator itself is disabled, and so are the actions that need a
    // record.
    EXPECT_TRUE(w.Disabled(EntryBrowse::kLocator));
    EXPECT_TRUE(w.Disabled(EntryBrowse::kChange));
    EXPECT_TRUE(w.Disabled(EntryBrowse::kDelete));
  });
  // Delete and Ctrl+Enter on the empty list do nothing; Backspace widens.
  backend_.Key(key::kDelete).Key(kCtrlEnter).Key(key::kBackspace);
  Expect(browse, {"alpha", "beta"}, "alpha", "all again");
  backend_.Then([&](ui::Window& w) { EXPECT_FALSE(w.Disabled(EntryBrowse::kLocator)); });
  Run(browse);
  EXPECT_TRUE(browse.requests.empty());
}

TEST_F(BrowseListTest, TheLocatorEntryAcceptedRepositions) {
  const Names names = AddNamed({"alpha", "beta", "gamma", "delta"});
  EntryBrowse browse(engine_, f(), reporter_, 15, Kind::kTypedText);
  // Tab accepts the text typed in the locator, which moves the highlight to the first match and
  // the focus back to the list.
  backend_.Click(EntryBrowse::kLocator).Type("de").Key(key::kTab);
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(browse.Highlighted(), "delta");
    EXPECT_EQ(w.FocusedControl(), EntryBrowse::kList);
  });
  Run(browse);
}

}  // namespace
}  // namespace vaultara::framework
