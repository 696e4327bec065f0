/*
 * Drives windows with scripted input on the headless backend and compares the events each handler
 * receives with what the event loop should deliver. Recorder logs each event as its code, control
 * number and key code. The tests separate events sent at once inside an input step from events
 * posted to a window's queue and delivered later in order. They also show how a handler's answer
 * changes what follows: kSkipDefault refuses a close or a tab change, and kEndLoop returns from
 * Run without closing. Focus, lists, tabs, menus, hot keys, help, default buttons, resizing,
 * nested windows, posts from another thread and the engine's watch are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "tests/ui/list_rows.h"
#include "tests/ui/window_fixture.h"

namespace vaultara::ui {
namespace {

using E = EventAnswer;

TEST_F(WindowTest, OpeningPostsOpenWindowAndSizedWhenImmediate) {
  // The first pass ends with a close box, whose key would otherwise still be the last key when the
  // second pass opens; the reset keeps that opening event at key 0.
  for (bool immediate : {false, true}) {
    engine.SetLastKey(0, 0);  // the last key is the engine's, shared by its windows
    WindowDeclaration d;
    d.settings = immediate ? setting::kImmediate : 0;
    auto w = Open(d);
    std::vector<Seen> seen;
    backend.CloseBox();
    w->Run(Recorder(&seen));
    std::vector<Seen> expected = {{event::kOpenWindow, 0, 0}};
    if (immediate) expected.push_back({event::kSized, 0, 0});
    // A close box reports the left mouse button as its key.
    expected.push_back({event::kCloseWindow, 0, key::kMouseLeft});
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(engine.OpenCount(), 0u);
  }
}

TEST_F(WindowTest, PostingWithoutAnOpenWindowDoesNothing) {
  engine.Post(event::kAccepted, 1);  // nowhere to go: dropped, no crash
  WindowDeclaration d;
  d.controls = {Declare(ControlKind::kButton, "&Go")};
  auto w = Open(d);
  // Posted before Run, this waits in the queue and arrives only after the opening event.
  engine.Post(event::kAccepted, 1);
  std::vector<Seen> seen;
  backend.CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_EQ(seen, (std::vector<Seen>{{event::kOpenWindow, 0, 0},
                                     {event::kAccepted, 1, 0},
                                     {event::kCloseWindow, 0, key::kMouseLeft}}));
}

TEST_F(WindowTest, AnEventPostedToAHiddenButtonArrivesLikeAnyOther) {
  WindowDeclaration d;
  ControlDeclaration hidden = Declare(ControlKind::kButton, "&Insert");
  hidden.settings = setting::kHide;
  d.controls = {Declare(ControlKind::kList), hidden};
  auto w = Open(d);
  ASSERT_TRUE(w->Hidden(2));
  std::vector<Seen> seen;
  backend.Click(2).Key(key::kInsert).CloseBox();  // the user cannot press it
  w->Run(Recorder(&seen, [](Window& w) {
    // The handler posts to the hidden button itself, and the scripted click and Insert key produce
    // no accepted event, so the single accepted event recorded is this post.
    if (w.EventCode() == event::kOpenWindow) w.Post(event::kAccepted, 2);
    if (w.EventCode() == event::kAccepted) {
      EXPECT_EQ(w.AcceptedControl(), 2);
    }
    return E::kContinue;
  }));
  EXPECT_EQ(Only(seen, event::kAccepted), (std::vector<Seen>{{event::kAccepted, 2, 0}}));
}

TEST_F(WindowTest, EscapeAndTheCloseBoxPostCloseWindowWhichTheProgramMayRefuse) {
  WindowDeclaration d;
  ControlDeclaration exit = Declare(ControlKind::kButton, "E&xit");
  exit.action = StandardAction::kClose;
  d.controls = {EntryOf({}, "@s10"), exit};
  auto w = Open(d);
  std::vector<Seen> seen;
  // The first two close requests, from Escape and the close box, are refused by skipping the
  // default, and the third, from the Exit button's close action, goes through.
  int refusals = 2;
  backend.Key(key::kEscape).CloseBox().Click(2);
  w->Run(Recorder(&seen, [&](Window& w) {
    if (w.EventCode() == event::kCloseWindow && refusals > 0) {
      --refusals;
      return E::kSkipDefault;
    }
    return E::kContinue;
  }));
  EXPECT_FALSE(w->IsOpen());
  std::vector<Seen> closes = Only(seen, event::kCloseWindow);
  EXPECT_EQ(closes.size(), 3u);
  // Each close records the key that caused it.
  EXPECT_EQ(closes[0].key_code, key::kEscape);
  // The entry left for the button, never accepted before, was accepted
  // first; then the button, and its close action followed.
  EXPECT_EQ(Only(seen, event::kAccepted),
            (std::vector<Seen>{{event::kAccepted, 1, 1}, {event::kAccepted, 2, 1}}));
}

// kEndLoop makes Run return without closing, so the window stays current until Close, after which
// no window is current.
TEST_F(WindowTest, EndingTheLoopLeavesTheWindowOpenUntilClosed) {
  WindowDeclaration d;
  auto w = Open(d);
  w->Run([](Window&) { return E::kEndLoop; });
  EXPECT_TRUE(w->IsOpen());
  EXPECT_EQ(engine.Current(), w.get());
  w->Close();
  EXPECT_EQ(engine.Current(), nullptr);
}

TEST_F(WindowTest, SettingTheKeyCodeChangesTheEventAndLaterOnes) {
  WindowDeclaration d;
  ControlDeclaration entry = EntryOf({}, "@s10");
  entry.alert_keys = {key::kF1};
  d.controls = {entry};
  auto w = Open(d);
  std::vector<Seen> seen;
  backend.Key(key::kF1).Key(key::kF1).CloseBox();
  bool cleared = false;
  w->Run(Recorder(&seen, [&](Window& w) {
    // Only the first alert changes anything, and the second F1 still reports F1, so clearing
    // affects the current event and what is posted after it, not later key presses.
    if (w.EventCode() == event::kAlertKey && !cleared) {
      EXPECT_EQ(w.KeyCode(), key::kF1);
      cleared = true;
      w.SetKeyCode(0);
      EXPECT_EQ(w.KeyCode(), 0);
      w.Post(event::kAccepted, 1);
    }
    return E::kContinue;
  }));
  EXPECT_EQ(Only(seen, event::kAlertKey),
            (std::vector<Seen>{{event::kAlertKey, 1, key::kF1}, {event::kAlertKey, 1, key::kF1}}));
  // Posted after the key code was cleared, the accepted event reports 0.
  EXPECT_EQ(Only(seen, event::kAccepted), (std::vector<Seen>{{event::kAccepted, 1, 0}}));
}

TEST_F(WindowTest, ANestedWindowRunsToItsEndAndTheOuterLoopGoesOnInOrder) {
  WindowDeclaration outer_declaration;
  outer_declaration.title = "Outer";
  outer_declaration.controls = {Declare(ControlKind::kButton, "&Open"),
                                Declare(ControlKind::kButton, "Two")};
  WindowDeclaration inner_declaration;
  inner_declaration.title = "Inner";
  inner_declaration.controls = {Declare(ControlKind::kButton, "&OK")};
  auto outer = Open(outer_declaration);
  std::vector<std::string> log;
  auto note = [&log](const char* who, Window& w) {
    log.push_back(std::string(who) + " " + std::to_string(w.EventCode()) + "/" +
                  std::to_string(w.EventControl()));
  };
  // The inner window takes the two steps after the click that opens it.
  backend.Click(1).Click(1).Key(key::kEscape).CloseBox();
  // The two events the outer posts to itself before opening the inner window stay on the outer's
  // queue while the inner loop runs, and they are delivered in posting order once it returns.
  outer->Run([&](Window& w) {
    note("outer", w);
    if (w.EventCode() == event::kAccepted && w.EventControl() == 1) {
      w.Post(event::kAccepted, 2);
      w.Post(event::kNewSelection, 2);
      auto inner = engine.Open(inner_declaration).window;
      // Opening makes the inner window current, and when its Run returns the outer is current
      // again.
      EXPECT_EQ(engine.Current(), inner.get());
      inner->Run([&](Window& iw) {
        note("inner", iw);
        return E::kContinue;
      });
      EXPECT_EQ(engine.Current(), &w);
    }
    return E::kContinue;
  });
  EXPECT_EQ(log, (std::vector<std::string>{"outer 515/0", "outer 1/1",  // the click opens the inner
                                           "inner 515/0", "inner 1/1", "inner 513/0", "outer 1/2",
                                           "outer 2/2",  // what waited, in order
                                           "outer 517/0", "outer 518/0", "outer 513/0"}));
}

TEST_F(WindowTest, ImmediateListSendsScrollEventsWhileTheUserPressesKeys) {
  ListRows rows({"a", "b", "c"});
  WindowDeclaration d;
  ControlDeclaration list = ListOf(rows.queue.get(), "40L", setting::kImmediate);
  list.height = 24;
  d.controls = {list};
  auto w = Open(d);
  // Highlights the third and last row before any key is pressed.
  w->SetChoice(1, 3);
  std::vector<Seen> seen;
  backend.Key(key::kDown).Key(key::kCtrl + key::kPageDown).Key(key::kPageDown).CloseBox();
  w->Run(Recorder(&seen, [](Window& w) {
    // Handled at once, inside the key press: the highlight has not moved.
    if (w.EventCode() == event::kScrollDown) {
      EXPECT_EQ(w.Choice(1), 3);
    }
    return E::kContinue;
  }));
  EXPECT_EQ(seen, (std::vector<Seen>{{event::kOpenWindow, 0, 0},
                                     {event::kScrollDown, 1, key::kDown},
                                     {event::kScrollBottom, 1, key::kCtrl + key::kPageDown},
                                     {event::kPageDown, 1, key::kPageDown},
                                     {event::kCloseWindow, 0, key::kMouseLeft}}));
  // The highlight is still on the third row after all three keys, because the immediate list
  // reported each move as a scroll event and the handler moved nothing.
  EXPECT_EQ(w->Choice(1), 3);
}

TEST_F(WindowTest, NormalListDownOnTheLastRowPostsAndSendsNothing) {
  ListRows rows({"a", "b"});
  WindowDeclaration d;
  ControlDeclaration list = ListOf(rows.queue.get(), "40L");
  d.controls = {list};
  auto w = Open(d);
  std::vector<Seen> seen;
  backend.Key(key::kDown).Key(key::kDown).Key(key::kDown).CloseBox();
  w->Run(Recorder(&seen));
  // Three Down presses yield only two selection-and-accepted pairs, and the list ends on its last
  // row, "b", so one press changes nothing and sends nothing.
  EXPECT_EQ(seen, (std::vector<Seen>{{event::kOpenWindow, 0, 0},
                                     {event::kNewSelection, 1, key::kDown},
                                     {event::kAccepted, 1, key::kDown},
                                     {event::kNewSelection, 1, key::kDown},
                                     {event::kAccepted, 1, key::kDown},
                                     {event::kCloseWindow, 0, key::kMouseLeft}}));
  EXPECT_EQ(HeadlessBackend::Shows(*w, 1), "b");
}

TEST_F(WindowTest, MouseOnAListRowReportsAndAlertsItsButtonCodes) {
  ListRows rows({"alpha", "beta", "gamma"});
  std::string chosen;
  WindowDeclaration d;
  ControlDeclaration list = ListOf(rows.queue.get(), "40L", setting::kImmediate);
  list.use = UseVariable::OfText(&chosen);
  list.alert_keys = {key::kMouseRightUp, key::kMouseLeftDouble};
  d.controls = {list};
  auto w = Open(d);
  std::vector<Seen> seen;
  // ClickRow and DoubleClickRow count rows from 0: the right click lands on row 2, which MouseRow
  // reports as 3, and the double click on row 1 selects "beta".
  backend.ClickRow(1, 2, key::kMouseRight).DoubleClickRow(1, 1).CloseBox();
  w->Run(Recorder(&seen, [](Window& w) {
    if (w.EventCode() == event::kAlertKey && w.KeyCode() == key::kMouseRightUp) {
      EXPECT_EQ(w.List(1)->MouseRow(), 3);
    }
    return E::kContinue;
  }));
  // The alerts are sent at once; the selection reports wait in the queue.
  EXPECT_EQ(seen, (std::vector<Seen>{{event::kOpenWindow, 0, 0},
                                     {event::kAlertKey, 1, key::kMouseRightUp},
                                     {event::kNewSelection, 1, key::kMouseRightUp},
                                     {event::kAccepted, 1, key::kMouseRightUp},
                                     {event::kAlertKey, 1, key::kMouseLeftDouble},
                                     {event::kNewSelection, 1, key::kMouseLeftUp},
                                     {event::kAccepted, 1, key::kMouseLeftUp},
                                     {event::kCloseWindow, 0, key::kMouseLeft}}));
  // The bound variable holds the last row selected, so the double click's "beta" replaces the
  // right click's "gamma".
  EXPECT_EQ(chosen, "beta");
}

TEST_F(WindowTest, ChoosingATabSendsTabChangingThenPostsNewSelection) {
  WindowDeclaration d;
  ControlDeclaration sheet = Declare(ControlKind::kSheet);
  ControlDeclaration all = Declare(ControlKind::kTab, "All Passwords");
  ControlDeclaration by = Declare(ControlKind::kTab, "&By Category");
  by.children = {Declare(ControlKind::kPrompt, "Category:"), EntryOf({}, "@s60")};
  sheet.children = {all, by};
  d.controls = {sheet, Declare(ControlKind::kButton, "Close")};
  auto w = Open(d);
  EXPECT_EQ(HeadlessBackend::Shows(*w, 1), "All Passwords");
  EXPECT_FALSE(w->Visible(5));
  std::vector<Seen> seen;
  bool refuse = true;
  // The sheet is 1, the tabs are 2 and 3, the prompt 4, the entry 5 and Close 6, so ChooseTab(3)
  // picks By Category, and Alt+B reaches the same tab through its mnemonic.
  backend.ChooseTab(3).Key(key::kAlt + 'B').CloseBox();
  w->Run(Recorder(&seen, [&](Window&) {
    // The event is read from seen.back(), which works because Recorder has already logged it. The
    // first tab change is refused, so no new selection follows it and the first tab stays.
    if (seen.back().code != event::kTabChanging) return E::kContinue;
    bool no = refuse;
    refuse = false;
    return no ? E::kSkipDefault : E::kContinue;
  }));
  EXPECT_EQ(seen, (std::vector<Seen>{{event::kOpenWindow, 0, 0},
                                     {event::kTabChanging, 1, 0},
                                     {event::kTabChanging, 1, key::kAlt + 'B'},
                                     {event::kNewSelection, 1, key::kAlt + 'B'},
                                     {event::kCloseWindow, 0, key::kMouseLeft}}));
  // A sheet's choice counts its tabs from 1, so By Category reads 2, and its entry, control 5, now
  // shows.
  EXPECT_EQ(w->Choice(1), 2);
  EXPECT_EQ(HeadlessBackend::Shows(*w, 1), "By Category");
  EXPECT_TRUE(w->Visible(5));
}

TEST_F(WindowTest, TabMovesTheFocusOverWhatAPersonCanReach) {
  WindowDeclaration d;
  ControlDeclaration skipped = EntryOf({}, "@s10");
  skipped.settings = setting::kSkip;
  ControlDeclaration hidden = Declare(ControlKind::kButton, "Hidden");
  hidden.settings = setting::kHide;
  d.controls = {Declare(ControlKind::kPrompt, "&Name:"), EntryOf({}, "@s10"), skipped, hidden,
                Declare(ControlKind::kButton, "&OK")};
  // The prompt is 1, the entry 2, the skipped entry 3, the hidden button 4 and OK 5, and focus
  // starts on the entry because the prompt cannot take it.
  auto w = Open(d);
  EXPECT_EQ(w->FocusedControl(), 2);
  std::vector<int> focus;
  auto at = [&focus](Window& w) { focus.push_back(w.FocusedControl()); };
  // Tab goes from 2 to 5 over the skipped and hidden controls, the next Tab wraps to 2, and
  // Shift+Tab wraps back to 5.
  backend.Key(key::kTab).Then(at).Key(key::kTab).Then(at).Key(key::kShift + key::kTab).Then(at);
  // With entry 2 disabled, Tab from 5 finds nothing else and Alt+N cannot reach it, so focus stays
  // on 5 for the last two looks.
  backend.Then([](Window& w) { w.SetDisabled(2, true); }).Key(key::kTab).Then(at);
  backend.Key(key::kAlt + 'N').Then(at).CloseBox();
  std::vector<Seen> seen;
  w->Run(Recorder(&seen));
  // A prompt's hot key focuses the control after it, when that can be reached.
  EXPECT_EQ(focus, (std::vector<int>{5, 2, 5, 5, 5}));
  // There are three selected events, matching the three moves that changed the focus.
  EXPECT_EQ(Only(seen, event::kSelected).size(), 3u);
}

TEST_F(WindowTest, HotKeysPressButtonsAndTheHelpActionShowsHelp) {
  WindowDeclaration d;
  d.title = "Vendors";
  ControlDeclaration help = Declare(ControlKind::kButton, "&Help");
  help.action = StandardAction::kHelp;
  d.controls = {EntryOf({}, "@s10"), Declare(ControlKind::kButton, "Look up"), help};
  auto w = Open(d);
  // Gives the Look up button, control 2, Alt+Down as a hot key, so that key presses it.
  w->SetHotKey(2, key::kAlt + key::kDown);
  std::vector<Seen> seen;
  // Lowercase Alt+h presses nothing, while Alt+H presses Help, whose action shows help with the
  // window's title as the topic.
  backend.Key(key::kAlt + key::kDown).Key(key::kAlt + 'h').Key(key::kAlt + 'H').CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_EQ(Only(seen, event::kAccepted),
            (std::vector<Seen>{{event::kAccepted, 2, key::kAlt + key::kDown},
                               {event::kAccepted, 3, key::kAlt + 'H'}}));
  EXPECT_EQ(backend.help_shown(), std::vector<std::string>{"Vendors"});
}

TEST_F(WindowTest, F1PressesTheHelpButtonOrAsksForTheWindowsHelp) {
  ControlDeclaration help = Declare(ControlKind::kButton, "&Help");
  help.action = StandardAction::kHelp;
  struct Case {
    std::vector<ControlDeclaration> controls;
    bool help_disabled;
    std::vector<Seen> accepted;  // what the window's handler sees
  };
  const Case cases[] = {
      // Its Help button is pressed, so the handler sees the press too.
      {{EntryOf({}, "@s10"), help}, false, {{event::kAccepted, 2, key::kF1}}},
      // Without a Help button (or with one that cannot be reached) the
      // window's title is still the topic.
      {{EntryOf({}, "@s10")}, false, {}},
      {{EntryOf({}, "@s10"), help}, true, {}},
  };
  std::vector<std::string> topics;
  for (const Case& c : cases) {
    WindowDeclaration d;
    // The title carries the case's index, so each topic differs and the growing topics list shows
    // that each F1 adds exactly one help request.
    d.title = "Update Vendor " + std::to_string(topics.size());
    d.controls = c.controls;
    auto w = Open(d);
    // A disabled Help button counts as unreachable, so F1 still shows help but the handler sees no
    // accepted event.
    if (c.help_disabled) w->SetDisabled(2, true);
    std::vector<Seen> seen;
    backend.Key(key::kF1).CloseBox();
    w->Run(Recorder(&seen));
    EXPECT_EQ(Only(seen, event::kAccepted), c.accepted);
    topics.push_back(d.title);
    EXPECT_EQ(backend.help_shown(), topics);
  }
}

TEST_F(WindowTest, MenuItemsPostAcceptedAndCarryOutTheirAction) {
  WindowDeclaration d;
  ControlDeclaration file = Declare(ControlKind::kMenu, "&File");
  ControlDeclaration exit = Declare(ControlKind::kMenuItem, "E&xit");
  exit.action = StandardAction::kClose;
  file.children = {Declare(ControlKind::kMenuItem, "&Open"), exit};
  d.controls = {file, EntryOf({}, "@s10")};
  auto w = Open(d);
  // The menu and its items take 1 to 3, and the entry, control 4, gets focus because menus take
  // none.
  EXPECT_EQ(w->FocusedControl(), 4);
  std::vector<Seen> seen;
  // No close box is scripted: clicking Exit, control 3, closes the window through its close action
  // and ends Run.
  backend.Click(2).Click(3);
  w->Run(Recorder(&seen));
  EXPECT_EQ(Only(seen, event::kAccepted),
            (std::vector<Seen>{{event::kAccepted, 2, 1}, {event::kAccepted, 3, 1}}));
  EXPECT_FALSE(w->IsOpen());
  EXPECT_EQ(w->FocusedControl(), 4);  // menus take no focus
}

// The main window's mnemonics: "&Categories" in the File menu and the
// "&Close" button share C, "&Open Another Password File" has O.
TEST_F(WindowTest, AltWithALetterOpensATopLevelMenuAndNeverFiresAnItemDirectly) {
  WindowDeclaration d;
  ControlDeclaration file = Declare(ControlKind::kMenu, "&File");
  ControlDeclaration categories = Declare(ControlKind::kMenuItem, "&Categories");
  file.children = {Declare(ControlKind::kMenuItem, "&Open Another Password File"), categories,
                   Declare(ControlKind::kMenuItem, "-"), Declare(ControlKind::kMenuItem, "E&xit")};
  d.controls = {file, EntryOf({}, "@s10"), Declare(ControlKind::kButton, "&Close")};
  auto w = Open(d);
  std::vector<Seen> seen;
  // Alt+C presses the button, Alt+O does nothing, Alt+F opens the menu, where
  // the person picks the second item, then dismisses it the second time.
  backend.Key(key::kAlt + 'C').Key(key::kAlt + 'O').AnswerPopup(2).Key(key::kAlt + 'F');
  // An answer of 0 dismisses the popup without accepting anything, and the backend records each
  // popup's item list.
  backend.AnswerPopup(0).Key(key::kAlt + 'F').CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_EQ(Only(seen, event::kAccepted),
            (std::vector<Seen>{{event::kAccepted, 7, key::kAlt + 'C'},
                               {event::kAccepted, 3, key::kAlt + 'F'}}));
  EXPECT_EQ(backend.popup_menus(),
            (std::vector<std::string>(2, "&Open Another Password File|&Categories|-|E&xit|")));
}

TEST_F(WindowTest, CtrlTabAndCtrlPageKeysStepThroughTheTabsAndWrapAround) {
  WindowDeclaration d;
  ControlDeclaration sheet = Declare(ControlKind::kSheet);
  ControlDeclaration hidden = Declare(ControlKind::kTab, "Hidden");
  hidden.settings = setting::kHide;
  ControlDeclaration category = Declare(ControlKind::kTab, "By Category");
  category.children = {EntryOf({}, "@s60")};
  sheet.children = {Declare(ControlKind::kTab, "All"), category, hidden,
                    Declare(ControlKind::kTab, "By Vendor")};
  d.controls = {sheet, Declare(ControlKind::kButton, "Close")};
  auto w = Open(d);
  std::vector<std::string> shown;
  auto look = [&shown](Window& w) { shown.push_back(HeadlessBackend::Shows(w, 1)); };
  // Starting on All, Ctrl+Tab goes to By Category, Ctrl+PageDown skips Hidden to By Vendor,
  // Ctrl+Tab wraps to All, Ctrl+Shift+Tab wraps back to By Vendor, and Ctrl+PageUp steps back past
  // Hidden to By Category.
  backend.Key(key::kCtrl + key::kTab).Then(look).Key(key::kCtrl + key::kPageDown).Then(look);
  backend.Key(key::kCtrl + key::kTab).Then(look).Key(key::kCtrl + key::kShift + key::kTab);
  backend.Then(look).Key(key::kCtrl + key::kPageUp).Then(look).CloseBox();
  std::vector<Seen> seen;
  w->Run(Recorder(&seen));
  EXPECT_EQ(shown, (std::vector<std::string>{"By Category", "By Vendor", "All", "By Vendor",
                                             "By Category"}));
  // Each of the five steps posts one new selection.
  EXPECT_EQ(Only(seen, event::kNewSelection).size(), 5u);
}

TEST_F(WindowTest, TheDefaultButtonCanBeChangedWhileTheWindowIsOpen) {
  WindowDeclaration d;
  ControlDeclaration ok = Declare(ControlKind::kButton, "&OK");
  ok.default_button = true;
  d.controls = {EntryOf({}, "@s10"), ok, Declare(ControlKind::kButton, "&Select")};
  auto w = Open(d);
  std::vector<Seen> seen;
  backend.Key(key::kEnter).Then([](Window& w) { w.SetDefaultButton(3); }).Key(key::kEnter);
  // SetDefaultButton(0) leaves the window with no default button, as DefaultButton reads
  // afterwards.
  backend.Then([](Window& w) { w.SetDefaultButton(0); }).Key(key::kEnter).CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_EQ(Only(seen, event::kAccepted), (std::vector<Seen>{{event::kAccepted, 1, key::kEnter},
                                                             {event::kAccepted, 2, key::kEnter},
                                                             {event::kAccepted, 3, key::kEnter}}));
  EXPECT_EQ(w->DefaultButton(), 0);
}

TEST_F(WindowTest, AResizableWindowTakesASizeDownToItsDeclaredOneAndPostsSized) {
  for (bool resizable : {false, true}) {
    WindowDeclaration d;
    d.width = 100;
    d.height = 50;
    d.settings = resizable ? setting::kResize : 0;
    auto w = Open(d);
    std::vector<std::pair<int, int>> sizes;
    auto look = [&sizes](Window& w) { sizes.emplace_back(w.Frame().width, w.Frame().height); };
    backend.Then([](Window& w) { w.Resize(160, 90); }).Then(look);
    backend.Then([](Window& w) { w.Resize(80, 40); }).Then(look).CloseBox();
    std::vector<Seen> seen;
    w->Run(Recorder(&seen));
    using Sizes = std::vector<std::pair<int, int>>;
    // A resizable window takes 160 by 90 but is held at its declared 100 by 50 when asked for
    // less, and a fixed one stays at 100 by 50 for both requests.
    EXPECT_EQ(sizes, resizable ? (Sizes{{160, 90}, {100, 50}}) : (Sizes{{100, 50}, {100, 50}}));
    // Both resizes post a sized event, including the one that was raised to the declared size.
    EXPECT_EQ(Only(seen, event::kSized).size(), resizable ? 2u : 0u);
  }
}

TEST_F(WindowTest, SendingOutsideTheLoopQueuesTheEvent) {
  WindowDeclaration d;
  auto w = Open(d);
  // Outside Run the event cannot be handled at once, so Send queues it and answers kContinue, and
  // it arrives right after the opening event.
  EXPECT_EQ(w->Send(event::kScrollUp, 0), E::kContinue);
  std::vector<Seen> seen;
  backend.CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_EQ(seen[1], (Seen{event::kScrollUp, 0, 0}));
}

TEST_F(WindowTest, APostFromAnotherThreadWakesTheWaitingWindow) {
  WindowDeclaration d;
  auto w = Open(d);
  // Without scripted input the backend waits up to 30 seconds, long enough that the helper's post
  // 20 milliseconds later is what wakes it.
  backend.set_idle_timeout(std::chrono::seconds(30));
  std::vector<Seen> seen;
  std::thread helper;
  w->Run(Recorder(&seen, [&](Window& w) {
    if (w.EventCode() == event::kOpenWindow) {
      helper = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine.PostFromAnyThread(event::kAccepted, 0);
      });
    }
    // The accepted post ends the loop, since no close box is scripted.
    return w.EventCode() == event::kAccepted ? E::kEndLoop : E::kContinue;
  }));
  // The thread is joined before the checks so the std::thread is not destroyed while still
  // joinable, which would call std::terminate.
  helper.join();
  EXPECT_EQ(seen.back(), (Seen{event::kAccepted, 0, 0}));
}

TEST_F(WindowTest, ClickingATreeBoxExpandsTheNode) {
  ListRows tree;
  tree.Add("closed", -1);
  WindowDeclaration d;
  ControlDeclaration list = ListOf(tree.queue.get(), "40LT");
  d.controls = {list};
  auto w = Open(d);
  std::vector<Seen> seen;
  backend.ClickTreeBox(1, 0).CloseBox();
  w->Run(Recorder(&seen));
  // One click on the tree box sends expanding and then expanded, both with the left button as the
  // key.
  EXPECT_EQ(seen[1], (Seen{event::kExpanding, 1, key::kMouseLeft}));
  EXPECT_EQ(seen[2], (Seen{event::kExpanded, 1, key::kMouseLeft}));
}

TEST_F(WindowTest, AListBoundAtRunTimeShowsItsQueue) {
  ListRows first({"one"}), second({"two", "three"});
  WindowDeclaration d;
  ControlDeclaration list = ListOf(first.queue.get(), "40L");
  d.controls = {list};
  auto w = Open(d);
  // SetFrom rebinds the list to another queue at run time, and the rows shown follow it, while
  // nullptr leaves the list with no rows.
  w->SetFrom(1, second.queue.get());
  EXPECT_EQ(HeadlessBackend::Cells(*w, 1),
            (std::vector<std::vector<std::string>>{{"two"}, {"three"}}));
  w->SetFrom(1, nullptr);
  EXPECT_TRUE(w->Rows(1).empty());
}

// The watch sees every wait of whichever window runs, counts only the
// person's input, and is not called again from a window it runs itself; a
// window concealed and shown again hears so.
TEST_F(WindowTest, TheWatchSeesEachWaitAndTheInputCountedSinceTheLast) {
  WindowDeclaration d;
  d.controls = {Declare(ControlKind::kEntry), Declare(ControlKind::kButton, "&Go")};
  auto w = Open(d);
  std::vector<uint64_t> inputs;
  int nested_waits = 0;
  engine.SetWatch([&](Window& waiting) {
    inputs.push_back(engine.InputCount());
    // The list grows only when the watch runs, so only the third call, made with 2 inputs counted,
    // opens a window of its own.
    if (inputs.size() != 3) return;
    // A window of the watch's own, which waits twice without a watch.
    auto popped = Open(WindowDeclaration{});
    // That window takes the next scripted steps, including the close box, which is the one input
    // counted while inputs stays unchanged, raising the count from 2 to 3.
    popped->Run([](Window&) { return E::kContinue; });
    waiting.Conceal(true);
    // Concealing and then showing the waiting window again sends it a revealed event for control
    // 0, which the last check looks for.
    waiting.Conceal(false);
  });
  std::vector<Seen> seen;
  backend.Type("ab").Then([](Window&) {});
  backend.Then([&](Window&) { ++nested_waits; }).CloseBox();  // the watch's window
  backend.Key(key::kTab).Then([](Window&) {}).CloseBox();
  w->Run(Recorder(&seen));
  // The watch is cleared before the locals it captures by reference go out of scope.
  engine.SetWatch(nullptr);
  // Before each wait of the window: nothing yet, two characters, the same
  // (the watch's window then taking its close box), Tab, the same.
  EXPECT_EQ(inputs, (std::vector<uint64_t>{0, 2, 2, 3, 4, 4}));
  // Five inputs are counted in all: the two characters, the nested window's close box, Tab and the
  // last close box.
  EXPECT_EQ(engine.InputCount(), 5u);
  EXPECT_EQ(nested_waits, 1);
  EXPECT_FALSE(w->Concealed());
  EXPECT_TRUE(std::ranges::any_of(
      seen, [](const Seen& s) { return s.code == event::kRevealed && s.control == 0; }));
}

}  // namespace
}  // namespace vaultara::ui
