// What a person does many times a day in the main window, scripted on the
// headless backend: copying from the list, hiding passwords, searching every
// field, generating a password in the entry form, seeing what expires, the
// toolbar and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/program_settings.h"
#include "app/windows/entry_form.h"
#include "app/windows/expiry_marks.h"
#include "app/windows/generator_window.h"
#include "app/windows/main_toolbar.h"
#include "app/windows/main_window.h"
#include "app/windows/settings_window.h"
#include "data/files/statements.h"
#include "platform/code_page.h"
#include "tests/app/windows/main_window_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using M = MainWindow;
using Names = std::vector<std::string>;
using ui::HeadlessBackend;

// The toolbar button of a toolbar number.
int Tool(int32_t number) {
  for (int i = 0; i < main_toolbar::kButtonCount; ++i) {
    if (main_toolbar::kButtons[i].number == number) return M::kToolFirst + i;
  }
  return 0;
}

class DailyUseTest : public MainWindowTestOn<HeadlessBackend> {
 protected:
  // An entry with the fields the tests look at (Windows-1252 texts).
  int32_t AddFull(const std::string& name, const std::string& user, const std::string& password,
                  int32_t vendor = 0, int32_t expires = 0) {
    return AddRecord(g_.pro_guard, g_.pro, [&] {
      g_.dictionary.pro.SetText("PRO:NAME", name);
      g_.dictionary.pro.SetText("PRO:USERID", user);
      g_.dictionary.pro.SetText("PRO:PASSWORD", password);
      g_.dictionary.pro.SetLong("PRO:VENSYSID", vendor);
      g_.dictionary.pro.SetLong("PRO:EXPIREDATE", expires);
    });
  }
  // A step that reads the clipboard into *into.
  void Clip(std::string* into) {
    backend_.Then([this, into](ui::Window&) { *into = backend_.clipboard(); });
  }
  static Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  ProgramSettings Settings() { return ProgramSettings::Load(g_.settings); }
};

TEST_F(DailyUseTest, CopiesFromTheListByKeyMenuToolbarAndPaneAndTakesTheCopyBack) {
  ASSERT_EQ(AddVendor("Acme Bank", "", "https://acme.example"), 0);
  ASSERT_EQ(AddFull("savings", "ann", "s3cret!", 1), 0);
  std::string by_key, user, url, cleared, by_menu, by_tool, user_by_tool, by_pane, not_pane,
      elsewhere;
  bool marked = false;
  LogIn();
  backend_.Key(key::kCtrl + 'C');
  Clip(&by_key);
  backend_.Then([&](ui::Window&) { marked = backend_.clipboard_secret(); });
  backend_.ClipboardTimePasses();
  Clip(&cleared);
  backend_.Key(key::kCtrl + 'B');
  Clip(&user);
  backend_.Key(key::kCtrl + 'U');
  Clip(&url);
  // The popup menu: Insert, Change, Delete, (a line,) the three copies.
  backend_.Then([this](ui::Window&) { backend_.set_clipboard(""); });
  backend_.AnswerPopup(4).Key(key::kShift + key::kF10);
  Clip(&by_menu);
  backend_.Click(Tool(main_toolbar::kCopyPassword));
  Clip(&by_tool);
  backend_.Click(Tool(main_toolbar::kCopyUser));
  Clip(&user_by_tool);
  // A double click on the pane's "Pwd:" line (the fourth) copies; on another
  // line it does not.
  backend_.Then([this](ui::Window&) { backend_.set_clipboard("-"); });
  backend_.DoubleClickLine(M::kDetails, 0);
  Clip(&not_pane);
  backend_.DoubleClickLine(M::kDetails, 3);
  Clip(&by_pane);
  // What another program copied since is left alone when the time is up.
  backend_.Then([this](ui::Window&) { backend_.set_clipboard("theirs"); });
  backend_.ClipboardTimePasses();
  Clip(&elsewhere);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(by_key, "s3cret!");
  EXPECT_TRUE(marked);
  EXPECT_EQ(cleared, "");
  EXPECT_EQ(user, "ann");
  EXPECT_EQ(url, "https://acme.example");
  ASSERT_FALSE(backend_.popup_menus().empty());
  EXPECT_NE(backend_.popup_menus()[0].find("Copy &Password"), std::string::npos)
      << backend_.popup_menus()[0];
  EXPECT_EQ(by_menu, "s3cret!");
  EXPECT_EQ(by_tool, "s3cret!");
  EXPECT_EQ(user_by_tool, "ann");
  EXPECT_EQ(not_pane, "-");
  EXPECT_EQ(by_pane, "s3cret!");
  EXPECT_EQ(elsewhere, "theirs");
  // The default clipboard time.
  EXPECT_EQ(backend_.clipboard_lifetime(), std::chrono::seconds(10));
}

TEST_F(DailyUseTest, NothingToCopyBeeps) {
  ASSERT_EQ(AddFull("no vendor", "", "pw"), 0);
  LogIn();
  backend_.Key(key::kCtrl + 'U').Key(key::kCtrl + 'B');
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.beeps(), 2);
  EXPECT_EQ(backend_.clipboard(), "");
}

TEST_F(DailyUseTest, HiddenPasswordsAreMaskedInThePaneAndTheFormAndRemembered) {
  ASSERT_EQ(AddFull("savings", "ann", "s3cret!"), 0);
  std::string plain, masked, menu, form_shows, form_shown, next_run;
  bool form_masked = false;
  LogIn();
  backend_.Then([&](ui::Window& w) { plain = Detail(w.Shows(M::kDetails), "Pwd:"); });
  backend_.Click(M::kHidePasswords);
  backend_.Then([&](ui::Window& w) {
    masked = Detail(w.Shows(M::kDetails), "Pwd:");
    menu = w.Text(M::kHidePasswords);
  });
  // The entry form masks its password too, with a toggle that shows it.
  backend_.Key(key::kCtrl + key::kEnter);
  backend_.Then([&](ui::Window& w) {
    form_masked = w.Masked(EntryForm::kPassword);
    form_shows = w.Shows(EntryForm::kPassword);
  });
  backend_.Click(EntryForm::kShowPassword);
  backend_.Then([&](ui::Window& w) { form_shown = w.Shows(EntryForm::kPassword); });
  backend_.Click(EntryForm::kCancel);
  backend_.Click(M::kClose);
  Run();
  LogIn();
  backend_.Then([&](ui::Window& w) { next_run = Detail(w.Shows(M::kDetails), "Pwd:"); });
  backend_.Click(M::kHidePasswords).Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(plain, "s3cret!");
  EXPECT_EQ(masked, DetailsPane::kMask);
  EXPECT_EQ(menu, M::kShowText);
  EXPECT_TRUE(form_masked);
  EXPECT_EQ(form_shows, "*******");
  EXPECT_EQ(form_shown, "s3cret!");
  EXPECT_EQ(next_run, DetailsPane::kMask);
  EXPECT_FALSE(Settings().hide_passwords);  // shown again at the end
}

TEST_F(DailyUseTest, SearchFindsEveryFieldIgnoringAccentsAndEscapeRestores) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddVendor("Crest Bank", "", "https://crest.example"), 0);
  ASSERT_EQ(AddEntry("Cr\xe9"
                     "dit Mutuel",
                     1, 0),
            0);
  ASSERT_EQ(AddFull("inbox", "CRESSIDA", "pw"), 0);
  ASSERT_EQ(AddFull("archive", "", "pw", 1), 0);
  ASSERT_EQ(AddFull("forum", "bob", "pw"), 0);
  Names found, by_vendor_address, none, restored;
  int tab_found = 0, tab_restored = 0;
  std::string box_after_escape;
  LogIn();
  backend_.ChooseTab(M::kCategoryTab);
  backend_.Key(key::kCtrl + 'F').Type("cr\xc3\xa9");
  backend_.Then([&](ui::Window& w) {
    found = Column(w, M::kList);
    tab_found = w.Choice(M::kSheet);
  });
  backend_.Key(key::kCtrl + 'A').Type("crest.EX");
  backend_.Then([&](ui::Window& w) { by_vendor_address = Column(w, M::kList); });
  backend_.Type("zz");
  backend_.Then([&](ui::Window& w) { none = Column(w, M::kList); });
  backend_.Key(key::kEscape);
  backend_.Then([&](ui::Window& w) {
    restored = Column(w, M::kList);
    tab_restored = w.Choice(M::kSheet);
    box_after_escape = w.Shows(M::kSearch);
  });
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(Sorted(found), Sorted({"archive",
                                   "Cr\xe9"
                                   "dit Mutuel",
                                   "inbox"}));
  EXPECT_EQ(tab_found, 1);
  EXPECT_EQ(by_vendor_address, Names{"archive"});
  EXPECT_TRUE(none.empty());
  // Back on "By Category" as before, the entries of no category listed.
  EXPECT_EQ(tab_restored, 2);
  EXPECT_EQ(Sorted(restored), Sorted({"archive", "forum", "inbox"}));
  EXPECT_EQ(box_after_escape, "");
}

TEST_F(DailyUseTest, SearchWithAccentsOverTenThousandEntries) {
  ASSERT_EQ(g_.pro_guard.Open(), 0);
  data::Stream(g_.dictionary.pro.file);
  for (int i = 1; i <= 10000; ++i) {
    ASSERT_EQ(g_.pro.PrimeNewRecord(), 0);
    // Every 1000th entry is "Crédit <n>"; the others plain.
    g_.dictionary.pro.SetText("PRO:NAME", i % 1000 == 0 ? "Cr\xe9"
                                                          "dit " +
                                                              std::to_string(i)
                                                        : "entry " + std::to_string(i));
    g_.dictionary.pro.SetText("PRO:USERID", i == 4321 ? "CREDITOR" : "user");
    ASSERT_EQ(g_.pro.Insert(), 0);
  }
  data::Flush(g_.dictionary.pro.file);
  g_.pro_guard.Close();
  Names found;
  LogIn();
  backend_.Key(key::kCtrl + 'F').Type("cred");
  backend_.Then([&](ui::Window& w) { found = Column(w, M::kList); });
  backend_.Click(M::kClose);
  Run();
  ASSERT_EQ(backend_.steps_left(), 0u);
  // Ten names and a user id, all on the list's first page.
  EXPECT_EQ(found.size(), 11u);
  for (const std::string& name : found) {
    EXPECT_TRUE(name.starts_with("Cr\xe9"
                                 "dit ") ||
                name == "entry 4321")
        << name;
  }
}

// What a search finds spans pages, with entries not found between each two
// found: the list scrolls, pages and jumps through the entries found alone,
// in the list's order, and follows an entry deleted and one added while the
// search is shown.
TEST_F(DailyUseTest, SearchResultsScrollPageAndFollowDeletesAndAdds) {
  Names found_all;
  for (int i = 0; i < 150; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = "entry " + std::string(3 - number.size(), '0') + number;
    ASSERT_EQ(AddFull(name, i % 3 == 0 ? "match" : "other", "pw"), 0);
    if (i % 3 == 0) found_all.push_back(name);
  }
  // The list's order ignores case, and puts a name twice in the order the
  // entries were written.
  ASSERT_EQ(AddFull("ENTRY 004 CAPS", "match", "pw"), 0);
  ASSERT_EQ(AddFull("entry 009", "MATCH", "pw"), 0);
  found_all.insert(found_all.begin() + 2, "ENTRY 004 CAPS");
  found_all.insert(found_all.begin() + 5, "entry 009");
  // Whether names are the entries found from the index at, in order.
  auto run_at = [&](const Names& names, size_t at) {
    return !names.empty() && at + names.size() <= found_all.size() &&
           std::equal(names.begin(), names.end(), found_all.begin() + static_cast<long>(at));
  };
  struct Look {
    Names names;
    std::string highlighted;
  };
  std::vector<Look> looks;
  auto look = [&] {
    backend_.Then([&](ui::Window& w) {
      looks.push_back({Column(w, M::kList), Highlighted(w, M::kList)});
    });
  };
  LogIn();
  backend_.Key(key::kCtrl + 'F').Type("MATCH");
  look();  // 0: the first page
  backend_.ClickRow(M::kList, 0).Key(key::kPageDown);
  look();  // 1
  backend_.Key(key::kEnd);
  look();  // 2: the last page
  backend_.Key(key::kDown);
  look();  // 3: nothing past the last
  backend_.Key(key::kHome).Key(key::kPageDown).Key(key::kPageUp);
  look();  // 4: the first page again
  backend_.Key(key::kEnd).Key(key::kUp).Key(key::kPageUp);
  look();  // 5
  // The highlighted entry deleted, then one added that the search finds.
  backend_.Key(key::kDelete).AnswerMessage(button::kYes);
  look();  // 6
  backend_.Key(key::kInsert).Type("entry 007 new").Click(EntryForm::kUserId).Type("a match");
  backend_.Click(EntryForm::kOk);
  look();  // 7
  backend_.Key(key::kHome);
  look();  // 8
  backend_.Key(key::kEscape);
  look();  // 9: every entry again
  backend_.Click(M::kClose);
  Run();
  ASSERT_EQ(backend_.steps_left(), 0u);
  ASSERT_EQ(looks.size(), 10u);
  const size_t page = looks[0].names.size();
  ASSERT_GT(page, 3u);
  ASSERT_LT(page, found_all.size() / 2);
  EXPECT_TRUE(run_at(looks[0].names, 0));
  EXPECT_EQ(looks[0].highlighted, found_all[0]);
  // A page down moves the highlight a page on, the rows with it.
  EXPECT_EQ(looks[1].highlighted, found_all[page]);
  EXPECT_TRUE(run_at(looks[1].names, page)) << looks[1].names.front();
  EXPECT_TRUE(run_at(looks[2].names, found_all.size() - page));
  EXPECT_EQ(looks[2].highlighted, found_all.back());
  EXPECT_EQ(looks[3].names, looks[2].names);
  EXPECT_EQ(looks[3].highlighted, found_all.back());
  EXPECT_TRUE(run_at(looks[4].names, 0));
  EXPECT_EQ(looks[4].highlighted, found_all[0]);
  const std::string deleted = looks[5].highlighted;
  const auto at = [&](const std::string& name) {
    return static_cast<size_t>(std::find(found_all.begin(), found_all.end(), name) -
                               found_all.begin());
  };
  const size_t gone = at(deleted), top = at(looks[5].names.front());
  EXPECT_EQ(gone, found_all.size() - 2 - page);
  // Deleted: the page keeps its first row, the entries found after it move
  // up into its place, and the next one is highlighted.
  found_all.erase(found_all.begin() + static_cast<long>(gone));
  EXPECT_EQ(looks[6].names.size(), page);
  EXPECT_TRUE(run_at(looks[6].names, top)) << looks[6].names.front();
  EXPECT_EQ(looks[6].highlighted, found_all[gone]);
  // Added after "entry 006", and highlighted where it was written.
  found_all.insert(found_all.begin() + 4, "entry 007 new");
  EXPECT_EQ(looks[7].highlighted, "entry 007 new");
  EXPECT_TRUE(run_at(looks[8].names, 0));
  EXPECT_EQ(looks[8].names[4], "entry 007 new");
  EXPECT_EQ(looks[9].names.front(), "entry 000");
  EXPECT_EQ(looks[9].names[1], "entry 001");
}

TEST_F(DailyUseTest, TheGeneratorFillsTheFormsPasswordAndSaysItsStrength) {
  ASSERT_EQ(AddFull("savings", "ann", "old"), 0);
  std::string strength, made, refused, in_form;
  LogIn();
  backend_.Key(key::kCtrl + key::kEnter).Click(EntryForm::kGeneratePassword);
  // Letters only, 16 of them: 91 bits.
  backend_.Click(GeneratorWindow::kLength).Key(key::kCtrl + 'A').Type("16");
  backend_.Click(GeneratorWindow::kDigits).Click(GeneratorWindow::kSymbols);
  backend_.Then([&](ui::Window& w) {
    strength = w.Shows(GeneratorWindow::kStrength);
    made = w.Shows(GeneratorWindow::kMade);
  });
  // A length out of range is refused on Use.
  backend_.Click(GeneratorWindow::kLength).Key(key::kCtrl + 'A').Type("999");
  backend_.Click(GeneratorWindow::kUse).AnswerMessage(button::kOk);
  backend_.Then([&](ui::Window&) { refused = backend_.messages().back().text; });
  backend_.Click(GeneratorWindow::kLength).Key(key::kCtrl + 'A').Type("16");
  backend_.Click(GeneratorWindow::kGenerate).Then([&](ui::Window& w) {
    made = w.Shows(GeneratorWindow::kMade);
  });
  backend_.Click(GeneratorWindow::kUse);
  backend_.Then([&](ui::Window& w) { in_form = w.Shows(EntryForm::kPassword); });
  backend_.Click(EntryForm::kOk);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(strength, "Strength: 91 bits");
  EXPECT_EQ(made.size(), 16u);
  EXPECT_NE(refused.find("password length"), std::string::npos) << refused;
  EXPECT_EQ(in_form, made);
  EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](char c) { return std::isalpha(c); }));
  const std::vector<std::string> stored = Dump("Products");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Stored(stored[0], "PRO:PASSWORD"), "\"" + made + "\"");
}

TEST_F(DailyUseTest, EntriesPastOrNearTheirExpiryAreMarkedAndListedAlone) {
  const int32_t today = Today(platform::RealPlatform());
  ASSERT_EQ(AddFull("expired", "", "", 0, today - 1), 0);
  ASSERT_EQ(AddFull("soon", "", "", 0, today + 14), 0);
  ASSERT_EQ(AddFull("later", "", "", 0, today + 15), 0);
  ASSERT_EQ(AddFull("never", "", "", 0, 0), 0);
  std::vector<std::pair<std::string, int64_t>> colours;
  Names only, only_found, found, all_again;
  std::string menu;
  LogIn();
  backend_.Then([&](ui::Window& w) {
    for (const ui::ListRowView& row : w.Rows(M::kList))
      colours.emplace_back(row.cells.at(0).text, row.cells.at(0).colours[0]);
  });
  backend_.Click(M::kExpiredOnly);
  backend_.Then([&](ui::Window& w) {
    only = Column(w, M::kList);
    menu = w.Text(M::kExpiredOnly);
  });
  // A search finds among those alone, and among all once they are all
  // listed again.
  backend_.Key(key::kCtrl + 'F').Type("E");
  backend_.Then([&](ui::Window& w) { only_found = Column(w, M::kList); });
  backend_.Click(M::kExpiredOnly);
  backend_.Then([&](ui::Window& w) { found = Column(w, M::kList); });
  backend_.Key(key::kEscape);
  backend_.Then([&](ui::Window& w) { all_again = Column(w, M::kList); });
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"expired", ExpiryColour(Expiry::kPast)},
      {"later", -1},
      {"never", -1},
      {"soon", ExpiryColour(Expiry::kSoon)}};
  EXPECT_EQ(colours, expected);
  EXPECT_EQ(only, (Names{"expired", "soon"}));
  EXPECT_EQ(menu, M::kAllEntriesText);
  EXPECT_EQ(only_found, Names{"expired"});
  EXPECT_EQ(found, (Names{"expired", "later", "never"}));
  EXPECT_EQ(all_again.size(), 4u);
}

TEST_F(DailyUseTest, TheToolbarRoutesItsButtonsAndFollowsTheList) {
  ASSERT_EQ(AddVendor("Acme Bank", "", "https://acme.example"), 0);
  std::vector<bool> disabled_empty, disabled_full;
  std::string tip, title;
  auto states = [&](std::vector<bool>* into) {
    backend_.Then([into](ui::Window& w) {
      for (int c = M::kToolFirst; c <= M::kToolLast; ++c) into->push_back(w.Disabled(c));
    });
  };
  LogIn();
  states(&disabled_empty);
  // New opens the entry form, through the toolbar's routing to the list.
  backend_.Click(Tool(framework::toolbar::kInsert));
  backend_.Then([&](ui::Window& w) { title = w.Shows(0); });
  backend_.Click(EntryForm::kName).Type("savings").Click(EntryForm::kOk);
  states(&disabled_full);
  backend_.Then([&](ui::Window& w) { tip = w.Find(Tool(main_toolbar::kSearch))->tip; });
  backend_.Click(Tool(main_toolbar::kSearch)).Type("sav");
  backend_.Then([&](ui::Window& w) { EXPECT_EQ(Column(w, M::kList), Names{"savings"}); });
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(title, "Update Product");
  // new, change, delete, copy user, copy password, open URL, lock, search
  EXPECT_EQ(disabled_empty, (std::vector<bool>{false, true, true, true, true, true, false, false}));
  EXPECT_EQ(disabled_full,
            (std::vector<bool>{false, false, false, false, false, true, false, false}));
  EXPECT_EQ(tip, "Search every field (Ctrl+F)");
}

TEST_F(DailyUseTest, SettingsRefuseBadNumbersAndAreKept) {
  std::vector<std::string> refusals;
  LogIn();
  backend_.Click(M::kSettings);
  backend_.Click(SettingsWindow::kClipboard).Key(key::kCtrl + 'A').Type("0");
  backend_.Click(SettingsWindow::kOk).AnswerMessage(button::kOk);
  backend_.Click(SettingsWindow::kClipboard).Key(key::kCtrl + 'A').Type("30");
  backend_.Click(SettingsWindow::kLock).Key(key::kCtrl + 'A').Type("ten");
  backend_.Click(SettingsWindow::kOk).AnswerMessage(button::kOk);
  backend_.Click(SettingsWindow::kLock).Key(key::kCtrl + 'A').Type("0");
  backend_.Click(SettingsWindow::kHidePasswords).Click(SettingsWindow::kSymbols);
  backend_.Click(SettingsWindow::kWords).Key(key::kCtrl + 'A').Type("6");
  backend_.Click(SettingsWindow::kOk);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  for (const ui::MessageRequest& m : backend_.messages()) refusals.push_back(m.text);
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "The clipboard time in seconds must be a whole number from 1 to 600.",
                          "The lock time in minutes (0: never) must be a whole number from 0 to "
                          "1440."}));
  const ProgramSettings kept = Settings();
  EXPECT_EQ(kept.lock_minutes, 0);
  EXPECT_EQ(kept.clipboard_seconds, 30);
  EXPECT_TRUE(kept.hide_passwords);
  EXPECT_FALSE(kept.generator.symbols);
  EXPECT_EQ(kept.generator.words, 6);
  // Put to work at once.
  EXPECT_EQ(backend_.clipboard_lifetime(), std::chrono::seconds(30));
}

}  // namespace
}  // namespace vaultara::app
