/*
 * Drives windows of entries, text boxes, buttons and a combo through the headless backend. Each
 * test declares controls bound to its own variables, opens the window, queues typing, keys, clicks
 * and Then callbacks on the backend, and then runs the event loop with a recorder. It then checks
 * the recorded events, what each control shows and what was read back into the variables. The
 * script is used up in order during Run, and each Then callback sees the window as it is at that
 * step. Entries go through their pictures both ways: variables are formatted for display, and
 * typed text is read back on leaving.
 */
#include <gtest/gtest.h>

#include "data/pictures/picture_compiler.h"
#include "data/pictures/picture_deformat.h"
#include "platform/text_rules.h"
#include "tests/ui/list_rows.h"
#include "tests/ui/window_fixture.h"

namespace vaultara::ui {
namespace {

using E = EventAnswer;

// Controls are numbered from 1 in declaration order, so control 6 is the plain variable-string
// control and 7 is the button.
TEST_F(WindowTest, EntriesShowTheirVariablesThroughTheirPictures) {
  std::string name = "Bank";
  int32_t when = 73000;
  double amount = 1234.5;
  char fixed[8] = {'a', 'b', ' ', ' ', ' ', ' ', ' ', ' '};
  std::string secret = "hunter2";
  WindowDeclaration d;
  // Not an entry: a variable-string control given the same real and picture, which must show
  // exactly what entry 3 shows.
  ControlDeclaration shown = Declare(ControlKind::kVariableString);
  shown.use = UseVariable::OfReal(&amount);
  shown.picture = "@n10.2";
  // In the button caption a doubled ampersand shows one ampersand and a single one marks a hot
  // key, so "&&Save && &Go" shows as "&Save & Go".
  d.controls = {EntryOf(UseVariable::OfText(&name), "@s20"),
                EntryOf(UseVariable::OfLong(&when), "@d6"),
                EntryOf(UseVariable::OfReal(&amount), "@n10.2"),
                EntryOf(UseVariable::OfFixedText(fixed, sizeof fixed), "@s8"),
                EntryOf(UseVariable::OfText(&secret), "@s20", entry_setting::kPassword),
                shown,
                Declare(ControlKind::kButton, "&&Save && &Go")};
  auto w = Open(d);
  EXPECT_EQ(HeadlessBackend::Shows(*w, 1), "Bank");
  // The date is compared with the variable's own Show through the entry's compiled picture, so the
  // check does not hang on a fixed rendering of 73000.
  EXPECT_EQ(HeadlessBackend::Shows(*w, 2), w->Find(2)->use.Show(&w->Find(2)->picture));
  EXPECT_EQ(HeadlessBackend::Shows(*w, 3), "1,234.50");
  // The fixed eight-byte buffer is padded with spaces, and only "ab" is shown.
  EXPECT_EQ(HeadlessBackend::Shows(*w, 4), "ab");
  // A password entry shows one asterisk per character of its variable: seven here.
  EXPECT_EQ(HeadlessBackend::Shows(*w, 5), "*******");
  EXPECT_EQ(HeadlessBackend::Shows(*w, 6), "1,234.50");
  EXPECT_EQ(HeadlessBackend::Shows(*w, 7), "&Save & Go");
  // Changing the variable alone leaves the screen as it was; Display refreshes control 1 from it.
  name = "Card";
  w->Display(1, 1);
  EXPECT_EQ(HeadlessBackend::Shows(*w, 1), "Card");
  // Change puts text on the screen and also reaches the variable, which is then shown again
  // through the picture as "99.50".
  w->Change(3, "99.5");
  EXPECT_EQ(amount, 99.5);
  EXPECT_EQ(HeadlessBackend::Shows(*w, 3), "99.50");
}

// Each case types into a fresh entry whose real starts at 5 and leaves it with Tab. An accepted
// text is stored and then shown reformatted. A rejected text leaves the variable at 5 and the
// typed text on screen.
TEST_F(WindowTest, LeavingAnEntryReadsItsTextBackThroughThePicture) {
  // The date for 31/12/2020 comes from the deformatter itself rather than a written number. The
  // time for 13:05 is 13 * 360000 + 5 * 6000 + 1 = 4710001, the value the @t1 case expects.
  int32_t date_of_2020_12_31 = 0, time_13_05 = 13 * 360000 + 5 * 6000 + 1;
  {
    std::string day = "31/12/2020";
    data::PictureTemplate d6 = data::CompilePicture("@d6");
    // DeformatText gives the value as text, so stoi turns it into the number stored.
    date_of_2020_12_31 = std::stoi(data::DeformatText(day, d6));
  }
  struct Case {
    const char* picture;
    const char* typed;
    bool accepted;
    double stored;      // the variable afterwards (it starts at 5)
    const char* shown;  // what the entry shows afterwards
  } cases[] = {
      {"@n10.2", "1234.5", true, 1234.5, "1,234.50"},
      {"@n10.2", "1,234.5", true, 1234.5, "1,234.50"},
      {"@n-10.2", "-7", true, -7, "-7.00"},
      {"@n10.2", "-7", false, 5, "-7"},  // no sign to show it with
      {"@n-10.2", "(7)", true, -7, "-7.00"},
      {"@n3", "12345", false, 5, "12345"},  // does not fit: kept as typed
      {"@n10.2", "abc", false, 5, "abc"},
      {"@n10.2", "1.2.3", false, 5, "1.2.3"},
      {"@d6", "31/12/2020", true, static_cast<double>(date_of_2020_12_31), "31/12/2020"},
      {"@d6", "1/1/1700", false, 5, "1/1/1700"},  // no such date
      {"@t1", "13:05", true, static_cast<double>(time_13_05), "13:05"},
      {"@t1", "25:00", false, 5, "25:00"},
      {"@p###-##p", "123-45", true, 12345, "123-45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
    double value = 5;
    WindowDeclaration d;
    d.controls = {EntryOf(UseVariable::OfReal(&value), c.picture),
                  Declare(ControlKind::kButton, "OK")};
    auto w = Open(d);
    std::vector<Seen> seen;
    // Type the case's text into entry 1, which has focus on opening, then leave it with Tab and
    // close.
    backend.Type(c.typed).Key(key::kTab).CloseBox();
    w->Run(Recorder(&seen));
    int expected = c.accepted ? event::kAccepted : event::kRejected;
    // seen[0] is the open-window event, so the leaving of entry 1 is the second event recorded,
    // carrying the Tab key.
    EXPECT_EQ(seen[1], (Seen{expected, 1, key::kTab}));
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(HeadlessBackend::Shows(*w, 1), c.shown);
  }
  // A text variable takes a text picture's text as typed.
  std::string name = "old";
  WindowDeclaration d;
  d.controls = {EntryOf(UseVariable::OfText(&name), "@s20"), Declare(ControlKind::kButton, "OK")};
  auto w = Open(d);
  std::vector<Seen> seen;
  backend.Type("  Bank & Co").Key(key::kTab).CloseBox();
  w->Run(Recorder(&seen));
  // A text picture stores the typed text unchanged: the leading spaces stay, and the ampersand is
  // not taken as a hot-key mark.
  EXPECT_EQ(name, "  Bank & Co");
}

// Leaving an entry posts an accepted event when it has never been accepted or its text changed,
// and posts nothing when it is left again unchanged.
TEST_F(WindowTest, LeavingAnUnchangedAcceptedEntryPostsNothing) {
  int32_t number = 5;
  WindowDeclaration d;
  // EntryOf({}) makes an entry bound to no variable, here only a place for Tab to move to.
  d.controls = {EntryOf(UseVariable::OfLong(&number), "@n5"), EntryOf({}, "@s5")};
  auto w = Open(d);
  std::vector<Seen> seen;
  // Left once without typing (never accepted yet), once unchanged, once
  // after typing.
  backend.Key(key::kTab).Key(key::kTab).Key(key::kTab).Key(key::kTab);
  // The four Tabs leave entry 1, then entry 2, then each again unchanged, ending on entry 1 with
  // its text selected. Backspace clears that text before 42 is typed, so entry 1's third accept is
  // the third event expected.
  backend.Key(key::kBackspace).Type("42").Key(key::kTab).CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_EQ(Only(seen, event::kAccepted), (std::vector<Seen>{{event::kAccepted, 1, key::kTab},
                                                             {event::kAccepted, 2, key::kTab},
                                                             {event::kAccepted, 1, key::kTab}}));
  EXPECT_EQ(number, 42);
}

TEST_F(WindowTest, TypingEditsAtTheCaretAndReplacesTheSelection) {
  std::string text = "Vault";
  WindowDeclaration d;
  d.controls = {EntryOf(UseVariable::OfText(&text), "@s6"), EntryOf({}, "@s5")};
  auto w = Open(d);
  std::vector<std::string> shown;
  // Records control 1's screen text at that point in the script.
  auto look = [&shown](Window& w) { shown.push_back(w.Shows(1)); };
  // Focused by Tab, the whole text is selected: typing replaces it.
  backend.Key(key::kTab).Key(key::kShift + key::kTab).Type("ab").Then(look);
  // Left moves the caret back between "a" and "b", so X lands between them.
  backend.Key(key::kLeft).Type("X").Then(look);
  backend.Key(key::kHome).Key(key::kDelete).Then(look);
  backend.Key(key::kEnd).Key(key::kBackspace).Then(look);
  backend.Type("12345678").Then(look);  // no more than the picture's width
  backend.CloseBox();
  std::vector<Seen> seen;
  w->Run(Recorder(&seen));
  EXPECT_EQ(shown, (std::vector<std::string>{"ab", "aXb", "Xb", "X", "X12345"}));
  // The three beeps are for "6", "7" and "8", refused once "X12345" filled the six-wide picture.
  EXPECT_EQ(backend.beeps(), 3);
  EXPECT_EQ(text, "Vault");  // still being edited: not read back yet
  // Update reads the screen back through the picture without the entry being left.
  w->Update(1);
  EXPECT_EQ(text, "X12345");
}

// An immediate entry posts a new-selection event for each key that edits or moves. Keys listed as
// alert keys post an alert-key event instead.
TEST_F(WindowTest, ImmediateEntryPostsNewSelectionAtEveryChange) {
  std::string name;
  WindowDeclaration d;
  ControlDeclaration entry = EntryOf(UseVariable::OfText(&name), "@s20");
  entry.settings = setting::kImmediate;
  entry.alert_keys = {key::kUp, key::kDown};
  d.controls = {entry};
  auto w = Open(d);
  std::vector<Seen> seen;
  std::vector<std::string> screens;
  backend.Type("Ba").Key(key::kBackspace).Key(key::kDown).Key(key::kHome).CloseBox();
  w->Run(Recorder(&seen, [&screens](Window& w) {
    // Records the screen whenever a new-selection event reaches the handler.
    if (w.EventCode() == event::kNewSelection) screens.push_back(w.Shows(1));
    return E::kContinue;
  }));
  // A capital typed is recorded as the letter plus Shift, and a lowercase letter as its capital
  // key code. Down, an alert key, gives kAlertKey, and Up is never pressed.
  EXPECT_EQ(seen, (std::vector<Seen>{{event::kOpenWindow, 0, 0},
                                     {event::kNewSelection, 1, 'B' + key::kShift},
                                     {event::kNewSelection, 1, 'A'},
                                     {event::kNewSelection, 1, key::kBackspace},
                                     {event::kAlertKey, 1, key::kDown},
                                     {event::kNewSelection, 1, key::kHome},
                                     {event::kCloseWindow, 0, key::kMouseLeft}}));
  // The screen as it is when the loop reaches each event: the typing is done.
  EXPECT_EQ(screens.front(), "Ba");
  // Home left the caret at the start of the text.
  EXPECT_EQ(w->Find(1)->caret, 0u);
}

TEST_F(WindowTest, AMaskedEntryNeverMovesItsTextWhileTyped) {
  std::string password;
  WindowDeclaration d;
  d.controls = {EntryOf(UseVariable::OfText(&password, 79), "@s79", entry_setting::kPassword),
                Declare(ControlKind::kButton, "OK")};
  auto w = Open(d);
  // The screen buffer's address before any typing, to check that it is never reallocated.
  const char* buffer = w->Find(1)->screen.data();
  // Of the 100 characters only 79 fit. Home and Delete remove one p, and q goes in front, so the
  // text is "q" followed by 78 p's.
  backend.Type(std::string(100, 'p')).Key(key::kHome).Key(key::kDelete).Type("q").Key(key::kTab);
  backend.CloseBox();
  std::vector<Seen> seen;
  w->Run(Recorder(&seen));
  // Had the text grown into a new buffer, the old one would keep a copy of
  // the password in freed memory.
  EXPECT_EQ(w->Find(1)->screen.data(), buffer);
  EXPECT_EQ(password, "q" + std::string(78, 'p'));
  EXPECT_EQ(HeadlessBackend::Shows(*w, 1), std::string(79, '*'));
}

TEST_F(WindowTest, AMaskedEntryStoresIntoTheBufferItsProgramReserved) {
  // The program keeps the password in a buffer of its own, reserved once
  // and wiped when done; each read back must land there, not in a new
  // buffer that leaves the old value behind in freed memory.
  std::string password;
  // Capacity for at least 80 characters, so any text up to the entry's 79 fits without the string
  // reallocating.
  password.reserve(80);
  const char* buffer = password.data();
  WindowDeclaration d;
  d.controls = {EntryOf(UseVariable::OfText(&password, 79), "@s79", entry_setting::kPassword),
                Declare(ControlKind::kButton, "OK")};
  auto w = Open(d);
  // The first Tab stores 20 a's. Shift+Tab comes back with the whole text selected, so the 40 b's
  // replace it and the second Tab stores them. Both reads back must reuse the reserved buffer.
  backend.Type(std::string(20, 'a')).Key(key::kTab).Key(key::kShift + key::kTab);
  backend.Type(std::string(40, 'b')).Key(key::kTab).CloseBox();
  std::vector<Seen> seen;
  w->Run(Recorder(&seen));
  EXPECT_EQ(password, std::string(40, 'b'));
  EXPECT_EQ(password.data(), buffer);
}

// Caret reports a position counted from 1: after typing "b" it is 2.
TEST_F(WindowTest, AnImmediateEntryCanCompleteWhatIsTyped) {
  // A type-ahead as a handler would write it: the first name that starts
  // with the typed text is shown, the completed part selected.
  const std::vector<std::string> names = {"Bank", "Bills", "Mail"};
  std::string name;
  WindowDeclaration d;
  ControlDeclaration entry = EntryOf(UseVariable::OfText(&name), "@s20");
  entry.settings = setting::kImmediate;
  d.controls = {entry};
  auto w = Open(d);
  std::vector<std::string> shown;
  auto look = [&shown](Window& w) {
    shown.push_back(w.Shows(1) + " caret " + std::to_string(w.Caret(1)));
  };
  backend.Type("b").Then(look).Type("i").Then(look).Key(key::kBackspace).Then(look).CloseBox();
  std::vector<Seen> seen;
  w->Run(Recorder(&seen, [&](Window& w) {
    // Backspace is skipped, so deleting the completed part does not complete it again.
    if (w.EventCode() != event::kNewSelection || w.KeyCode() == key::kBackspace) {
      return E::kContinue;
    }
    int caret = w.Caret(1);
    // The typed text is everything before the caret: after "b" the caret is 2 and the typed text
    // is "b", and after "i" replaces the selection it is 3 and the text is "Bi".
    std::string typed = w.Shows(1).substr(0, caret - 1);
    for (const std::string& n : names) {
      // The comparison ignores case, so "b" matches "Bank" and "Bi" matches "Bills" but not
      // "Bank".
      if (platform::CompareStringsNoCase(n.substr(0, typed.size()), typed) == 0) {
        w.Change(1, n);
        // Selects from the caret to the end of the completed name, for example 2 to 4 over the
        // "ank" of "Bank", so the next typed character replaces it.
        w.SetSelection(1, caret, static_cast<int>(n.size()));
        break;
      }
    }
    return E::kContinue;
  }));
  // Typing "i" replaced the selected "ank"; Backspace took the selection.
  EXPECT_EQ(shown, (std::vector<std::string>{"Bank caret 2", "Bills caret 3", "Bi caret 3"}));
}

// A form: a required name, a plain note, a number and its OK button, which
// starts the accept-all pass.
class FormTest : public WindowTest {
 protected:
  // Controls are 1 the prompt, 2 the required name, 3 the note, 4 the number and 5 the default OK
  // button.
  std::unique_ptr<Window> OpenForm() {
    WindowDeclaration d;
    ControlDeclaration ok = Declare(ControlKind::kButton, "&OK");
    ok.default_button = true;
    d.controls = {Declare(ControlKind::kPrompt, "&Name:"),
                  EntryOf(UseVariable::OfText(&name), "@s20", entry_setting::kRequired),
                  EntryOf(UseVariable::OfText(&note), "@s20"),
                  EntryOf(UseVariable::OfLong(&number), "@n5"), ok};
    return Open(d);
  }

  // For every accepted event the handler records whether the accept-all pass was running, and an
  // accepted OK button (control 5) starts the pass.
  EventHandler Form(std::vector<Seen>* seen) {
    return Recorder(seen, [this](Window& w) {
      if (w.EventCode() == event::kAccepted) {
        running.push_back(w.AcceptAllRunning());
        if (w.EventControl() == 5) w.AcceptAll();
      }
      return E::kContinue;
    });
  }

  std::string name, note = "kept";
  int32_t number = 1;
  std::vector<bool> running;
};

TEST_F(FormTest, AcceptAllStopsAtABlankRequiredEntryAndPostsNoCompleted) {
  auto w = OpenForm();
  std::vector<Seen> seen;
  std::vector<int> focus;
  // Records which control has focus right after OK is clicked and the pass has run.
  backend.Click(5).Then([&focus](Window& w) { focus.push_back(w.FocusedControl()); });
  backend.CloseBox();
  w->Run(Form(&seen));
  EXPECT_TRUE(Only(seen, event::kCompleted).empty());
  EXPECT_EQ(w->FirstIncomplete(), 2);
  EXPECT_EQ(focus, std::vector<int>{2});
  EXPECT_FALSE(w->AcceptAllRunning());
  // The pass moving focus to the blank entry is reported as a selection of control 2, with the
  // click's mouse-up as its key.
  EXPECT_EQ(Only(seen, event::kSelected).back(), (Seen{event::kSelected, 2, key::kMouseLeftUp}));
}

TEST_F(FormTest, AcceptAllAcceptsEveryEntryInTurnThenCompletes) {
  auto w = OpenForm();
  std::vector<Seen> seen;
  // Focus starts on entry 2, past the prompt. The Tabs accept 2 and 3, and Enter accepts 4 and
  // then presses the default OK, which starts the pass.
  backend.Type("Bank").Key(key::kTab).Key(key::kTab).Type("77").Key(key::kEnter).CloseBox();
  w->Run(Form(&seen));
  std::vector<Seen> accepted = Only(seen, event::kAccepted);
  std::vector<int> order;
  order.reserve(accepted.size());
  for (const Seen& s : accepted) order.push_back(s.control);
  // Typed and left: 2, 3; Enter accepts 4 and presses OK; the pass: 2, 3, 4.
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5, 2, 3, 4}));
  // Only the three accepts made by the pass see it running; the four before it do not.
  EXPECT_EQ(running, (std::vector<bool>{false, false, false, false, true, true, true}));
  EXPECT_EQ(Only(seen, event::kCompleted).size(), 1u);
  EXPECT_EQ(name, "Bank");
  // Nothing was typed into the note, so its variable keeps "kept".
  EXPECT_EQ(note, "kept");
  EXPECT_EQ(number, 77);
  // Zero means no required entry is left blank.
  EXPECT_EQ(w->FirstIncomplete(), 0);
}

TEST_F(FormTest, AcceptAllStopsAtATextThePictureRejects) {
  // Set before opening so that the required entry shows "Bank" and passes.
  name = "Bank";
  auto w = OpenForm();
  std::vector<Seen> seen;
  backend.Click(4).Type("123456").Then([](Window& w) { w.AcceptAll(); }).CloseBox();
  w->Run(Form(&seen));
  EXPECT_TRUE(Only(seen, event::kCompleted).empty());
  // The rejection is reported for entry 4 with the last key typed, and the number keeps its 1.
  EXPECT_EQ(Only(seen, event::kRejected), (std::vector<Seen>{{event::kRejected, 4, '6'}}));
  EXPECT_EQ(number, 1);
  EXPECT_EQ(w->FocusedControl(), 4);
}

// In depth-first declaration order the sheet is control 1, tab One is 2 with its entry 3, tab Two
// is 4 with its entry 5, and the hidden entry is 6.
TEST_F(WindowTest, AcceptAllReachesRequiredEntriesOnTabsNotShown) {
  std::string first = "set", second;
  WindowDeclaration d;
  ControlDeclaration sheet = Declare(ControlKind::kSheet);
  ControlDeclaration one = Declare(ControlKind::kTab, "One");
  one.children = {EntryOf(UseVariable::OfText(&first), "@s10", entry_setting::kRequired)};
  ControlDeclaration two = Declare(ControlKind::kTab, "Two");
  two.children = {EntryOf(UseVariable::OfText(&second), "@s10", entry_setting::kRequired)};
  ControlDeclaration hidden = EntryOf({}, "@s10", entry_setting::kRequired);
  hidden.settings = setting::kHide;
  sheet.children = {one, two};
  d.controls = {sheet, hidden};
  auto w = Open(d);
  EXPECT_EQ(w->FirstIncomplete(), 5);  // on the tab not shown; the hidden one does not count
  std::vector<Seen> seen;
  backend.Then([](Window& w) { w.AcceptAll(); }).CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_TRUE(Only(seen, event::kCompleted).empty());
  EXPECT_EQ(w->FocusedControl(), 5);
  // Bringing entry 5 forward selects the sheet's second tab, which posts the one new-selection
  // event for the sheet with key 0.
  EXPECT_EQ(w->Choice(1), 2);  // its tab came forward
  EXPECT_EQ(Only(seen, event::kNewSelection), (std::vector<Seen>{{event::kNewSelection, 1, 0}}));
}

// Controls are 1 name, 2 other, 3 masked secret, 4 text box and 5 read-only entry. Each look keeps
// the clipboard, all five screens and the beep count, and hold stands for another program putting
// text on the clipboard.
TEST_F(WindowTest, CutCopyAndPasteGoThroughTheClipboard) {
  std::string name = "Vault key", other, secret = "hunter2", notes, fixed = "fixed";
  WindowDeclaration d;
  ControlDeclaration box = Declare(ControlKind::kTextBox);
  box.use = UseVariable::OfText(&notes);
  d.controls = {EntryOf(UseVariable::OfText(&name), "@s20"),
                EntryOf(UseVariable::OfText(&other), "@s20"),
                EntryOf(UseVariable::OfText(&secret), "@s20", entry_setting::kPassword), box,
                EntryOf(UseVariable::OfText(&fixed), "@s20", entry_setting::kReadOnly)};
  auto w = Open(d);
  struct Look {
    std::string clipboard;
    std::vector<std::string> shows;
    int beeps;
  };
  std::vector<Look> looks;
  auto look = [&](Window& w) {
    std::vector<std::string> shows;
    for (int n = 1; n <= 5; ++n) shows.push_back(HeadlessBackend::Shows(w, n));
    looks.push_back({backend.clipboard(), shows, backend.beeps()});
  };
  auto hold = [this](const std::string& utf8) {
    return [this, utf8](Window&) { backend.set_clipboard(utf8); };
  };
  // Copy a word selected with Shift+arrows; paste it twice; cut the rest.
  backend.Click(1).Key(key::kHome);
  for (int i = 0; i < 5; ++i) backend.Key(key::kShift + key::kRight);
  // Ctrl+V and Shift+Insert each paste "Vault" into entry 2, giving "VaultVault".
  backend.Key(key::kCtrl + 'C').Click(2).Key(key::kCtrl + 'V').Key(key::kShift + key::kInsert);
  backend.Then(look);
  // Ctrl+A and Ctrl+X cut all of entry 1, putting "Vault key" on the clipboard.
  backend.Click(1).Key(key::kCtrl + 'A').Key(key::kCtrl + 'X').Then(look);
  // A masked entry gives nothing away, neither by copy nor by cut.
  backend.Click(3).Key(key::kCtrl + 'A').Key(key::kCtrl + 'C').Key(key::kCtrl + 'X');
  backend.Then(look);
  // An entry takes the first line of what another program copied; a text
  // box takes every line; a read-only entry takes nothing, but copies.
  backend.Then(hold("caf\xC3\xA9 one\r\ntwo")).Click(2).Key(key::kCtrl + 'A');
  backend.Key(key::kCtrl + 'V').Click(4).Key(key::kShift + key::kInsert).Then(look);
  backend.Click(5).Key(key::kCtrl + 'V').Key(key::kCtrl + 'A').Key(key::kCtrl + key::kInsert);
  backend.Then(look);
  // A text Windows-1252 cannot hold is refused whole.
  backend.Then(hold("\xE2\x98\x85 star")).Click(1).Key(key::kCtrl + 'V').Then(look);
  backend.CloseBox();
  std::vector<Seen> seen;
  w->Run(Recorder(&seen));
  using V = std::vector<std::string>;
  ASSERT_EQ(looks.size(), 6u);
  EXPECT_EQ(looks[0].clipboard, "Vault");
  EXPECT_EQ(looks[0].shows, (V{"Vault key", "VaultVault", "*******", "", "fixed"}));
  EXPECT_EQ(looks[1].clipboard, "Vault key");
  EXPECT_EQ(looks[1].shows[0], "");
  EXPECT_EQ(looks[2].clipboard, "Vault key");
  // One beep for the refused copy and one for the refused cut on the masked entry.
  EXPECT_EQ(looks[2].beeps, looks[1].beeps + 2);
  // Update(3) reads the masked entry back, and its variable still holds the original, so the cut
  // removed nothing.
  w->Update(3);
  EXPECT_EQ(secret, "hunter2");
  EXPECT_EQ(looks[3].shows,
            (V{"", "caf\xC3\xA9 one", "*******", "caf\xC3\xA9 one\r\ntwo", "fixed"}));
  EXPECT_EQ(looks[4].shows[4], "fixed");
  EXPECT_EQ(looks[4].clipboard, "fixed");
  // The single beep is the paste refused by the read-only entry; its Ctrl+Insert copy still put
  // "fixed" on the clipboard.
  EXPECT_EQ(looks[4].beeps, looks[3].beeps + 1);
  EXPECT_EQ(looks[5].shows[0], "");
  // One beep for the refused paste, and entry 1 stays empty.
  EXPECT_EQ(looks[5].beeps, looks[4].beeps + 1);
  // Update(0) reads entry 2 and the text box back, as the two checks after it show. The variables
  // hold the text converted to Windows-1252, unlike the UTF-8 screens.
  w->Update(0);
  EXPECT_EQ(other, "caf\xE9 one");
  EXPECT_EQ(notes, "caf\xE9 one\r\ntwo");
}

TEST_F(WindowTest, ATextBoxTakesEnterAsALineBreak) {
  std::string text;
  WindowDeclaration d;
  ControlDeclaration box = Declare(ControlKind::kTextBox);
  box.use = UseVariable::OfText(&text);
  ControlDeclaration ok = Declare(ControlKind::kButton, "OK");
  ok.default_button = true;
  d.controls = {box, ok};
  auto w = Open(d);
  std::vector<Seen> seen;
  // In the text box Enter inserts a line break instead of pressing the default OK button.
  backend.Type("one").Key(key::kEnter).Type("two").Key(key::kTab).CloseBox();
  w->Run(Recorder(&seen));
  EXPECT_EQ(text, "one\r\ntwo");
  // The only accepted event is the Tab leaving the box.
  EXPECT_EQ(Only(seen, event::kAccepted), (std::vector<Seen>{{event::kAccepted, 1, key::kTab}}));
}

TEST_F(WindowTest, AComboCopiesTheRowsItsListHighlights) {
  ListRows recent({"/home/ann/a.vapwd", "/home/ann/b.vapwd", "/home/ann/c.vapwd"});
  std::string file = "/home/ann/a.vapwd";
  WindowDeclaration d;
  d.controls = {FileCombo(&file, recent.queue.get()),
                EntryOf({}, "@s79", entry_setting::kPassword)};
  auto w = Open(d);
  std::vector<Seen> seen;
  std::vector<std::string> shown;
  auto look = [&shown](Window& w) { shown.push_back(w.Shows(1)); };
  std::string dropped;
  // The description is taken right after the list drops, before Down moves its highlight.
  backend.Key(key::kAlt + key::kDown).Then([&dropped](Window& w) {
    dropped = HeadlessBackend::Describe(w);
  });
  backend.Key(key::kDown).Key(key::kDown).Then(look);
  backend.ClickRow(1, 0).Then(look).CloseBox();
  w->Run(Recorder(&seen));
  // The list opened on the row the entry showed, then moved down twice.
  EXPECT_EQ(shown, (std::vector<std::string>{"/home/ann/c.vapwd", "/home/ann/a.vapwd"}));
  // While dropped, the list highlights (">") the row the combo showed.
  EXPECT_NE(dropped.find("1 15 \"/home/ann/a.vapwd\" focus\n"
                         "  > /home/ann/a.vapwd\n"
                         "    /home/ann/b.vapwd\n"),
            std::string::npos)
      << dropped;
  // Clicking a row closes the list, and the file keeps the clicked row's path.
  EXPECT_FALSE(w->Find(1)->dropped);
  EXPECT_EQ(file, "/home/ann/a.vapwd");
  std::vector<Seen> reports;
  for (const Seen& s : seen) {
    if (s.code == event::kNewSelection || s.code == event::kAccepted) reports.push_back(s);
  }
  // Each highlight move posts a new selection. The click posts one more, then accepts the combo
  // with the mouse-up as its key.
  EXPECT_EQ(reports, (std::vector<Seen>{{event::kNewSelection, 1, key::kDown},
                                        {event::kNewSelection, 1, key::kDown},
                                        {event::kNewSelection, 1, key::kMouseLeftUp},
                                        {event::kAccepted, 1, key::kMouseLeftUp}}));
}

}  // namespace
}  // namespace vaultara::ui
