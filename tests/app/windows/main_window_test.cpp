// The main window as a person uses it: the login first, then tabs, typing in
// the category, vendor and filter entries, the list's keys and clicks, the
// menus and the answers to their boxes, over a real password file; the
// e-mail and web addresses go to a desktop that notes them.
#include "app/windows/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/windows/about_box.h"
#include "app/windows/category_browse.h"
#include "app/windows/category_form.h"
#include "app/windows/entry_form.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "platform/protection_keys.h"
#include "tests/app/windows/main_window_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using M = MainWindow;
using Names = std::vector<std::string>;
using ui::HeadlessBackend;

// The main window fixture over the headless backend, with sample data helpers.
class MainWindowTest : public MainWindowTestOn<HeadlessBackend> {
 protected:
  // What the main window shows at this point of the script.
  struct Shown {
    std::string title, category, vendor, locator, highlighted;
    Names names;
    std::string details;
    bool email_disabled = false, url_disabled = false;
    bool category_lookup_hidden = false;
    // Taken from the list's Items() count.
    int rows_room = 0;  // the rows the list has room for
  };
  // Queues a step that copies the current window's state into shown. When the window has no main
  // list, only the title is filled in.
  void Look(Shown* shown) {
    backend_.Then([shown](ui::Window& w) {
      shown->title = w.Shows(0);
      if (w.List(M::kList) == nullptr) return;  // another window
      shown->category = HeadlessBackend::Shows(w, M::kCategory);
      shown->vendor = HeadlessBackend::Shows(w, M::kVendor);
      shown->locator = HeadlessBackend::Shows(w, M::kLocator);
      shown->names = Column(w, M::kList);
      shown->highlighted = Highlighted(w, M::kList);
      shown->details = HeadlessBackend::Shows(w, M::kDetails);
      shown->email_disabled = w.Disabled(M::kEmail);
      shown->url_disabled = w.Disabled(M::kUrl);
      shown->category_lookup_hidden = w.Hidden(M::kCategoryLookup);
      shown->rows_room = w.List(M::kList)->Items();
    });
  }
  // An entry with its user id and password, of a vendor with an address of
  // several lines.
  void AddDetailedSample() {
    // The vendor table is opened before its new record is primed and closed after the insert; the
    // product table follows the same order below.
    ASSERT_EQ(g_.ven_guard.Open(), 0);
    ASSERT_EQ(g_.ven.PrimeNewRecord(), 0);
    g_.dictionary.ven.SetText("VEN:NAME", "Acme Bank");
    // The address lines are joined by CRLF; the pane test below expects each later line indented
    // under the first.
    g_.dictionary.ven.SetText("VEN:ADDRESS", "1 High Street\r\nSpringfield\r\nUtopia");
    g_.dictionary.ven.SetText("VEN:PHONE", "555-0100");
    ASSERT_EQ(g_.ven.Insert(), 0);
    g_.ven_guard.Close();
    ASSERT_EQ(AddCategory("Banking"), 0);
    ASSERT_EQ(g_.pro_guard.Open(), 0);
    ASSERT_EQ(g_.pro.PrimeNewRecord(), 0);
    g_.dictionary.pro.SetText("PRO:NAME", "savings");
    // Ids 1 point to the first category and the first vendor added to the fresh file: Banking and
    // Acme Bank.
    g_.dictionary.pro.SetLong("PRO:TYPSYSID", 1);
    g_.dictionary.pro.SetLong("PRO:VENSYSID", 1);
    g_.dictionary.pro.SetText("PRO:USERID", "ann");
    g_.dictionary.pro.SetText("PRO:PASSWORD", "s3cret!");
    ASSERT_EQ(g_.pro.Insert(), 0);
    g_.pro_guard.Close();
    // Ids of 0 give "loose note" no category and no vendor.
    ASSERT_EQ(AddEntry("loose note", 0, 0), 0);
  }
  // Two categories, two vendors and entries with and without each.
  void AddSample() {
    // The trailing numbers are the ids the later entries use. The result is: savings and Checking
    // under Banking and Acme Bank, inbox under Mail and Postbox, loose note with neither, and
    // archive with no category but Postbox as its vendor.
    ASSERT_EQ(AddCategory("Banking"), 0);                                               // 1
    ASSERT_EQ(AddCategory("Mail"), 0);                                                  // 2
    ASSERT_EQ(AddVendor("Acme Bank", "help@acme.example", "https://acme.example"), 0);  // 1
    ASSERT_EQ(AddVendor("Postbox", "", "https://postbox.example"), 0);                  // 2
    ASSERT_EQ(AddEntry("savings", 1, 1), 0);
    ASSERT_EQ(AddEntry("Checking", 1, 1), 0);
    ASSERT_EQ(AddEntry("inbox", 2, 2), 0);
    ASSERT_EQ(AddEntry("loose note", 0, 0), 0);
    ASSERT_EQ(AddEntry("archive", 0, 2), 0);
  }
};

TEST_F(MainWindowTest, OpensOnTheFileAndListsEveryEntryByName) {
  AddSample();
  Shown first;
  std::string described;
  LogIn();
  backend_.Then([&](ui::Window& w) {
    // The whole window is described here so that a title mismatch can print it.
    described = HeadlessBackend::Describe(w);
    EXPECT_EQ(w.Frame().width, 418);
    EXPECT_EQ(w.Frame().height, 233);  // 215 below an 18 units high toolbar
    for (int hidden :
         {M::kInsert, M::kChange, M::kDelete, M::kSelect, M::kCategoryLookup, M::kVendorLookup}) {
      EXPECT_TRUE(w.Hidden(hidden)) << hidden;
    }
    EXPECT_EQ(w.Shows(M::kFilterPrompt), "Filter:");
    EXPECT_EQ(w.Shows(M::kAllTab), "All Passwords");
    EXPECT_EQ(w.Shows(M::kCategoryTab), "By Category");
    EXPECT_EQ(w.Shows(M::kVendorTab), "By Vendor");
    EXPECT_EQ(w.FocusedControl(), M::kList);
  });
  Look(&first);
  backend_.Click(M::kClose);
  // Closing the window answers ResponseCancelled.
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(first.title, "Vaultara Password Manager - [" + path_ + "]") << described;
  // Names are sorted without regard to case ("Checking" falls between "archive" and "inbox"), and
  // the first row starts highlighted.
  EXPECT_EQ(first.names, (Names{"archive", "Checking", "inbox", "loose note", "savings"}));
  EXPECT_EQ(first.highlighted, "archive");
  EXPECT_EQ(first.category, M::kNoCategory);
  EXPECT_EQ(first.vendor, M::kNoVendor);
}

TEST_F(MainWindowTest, ByCategoryListsTheChosenCategorysEntries) {
  AddSample();
  Shown none, banking, mail, cleared, all;
  std::string browse_title;
  LogIn();
  backend_.ChooseTab(M::kCategoryTab);
  Look(&none);
  // The person clicks into the entry, selects its text and types over it.
  backend_.Click(M::kCategory).Key(key::kShift + key::kHome).Type("b");
  Look(&banking);
  // A letter no category continues opens the categories to choose from.
  backend_.Type("x").Then([&](ui::Window& w) { browse_title = w.Shows(0); });
  backend_.Key(key::kDown).Click(CategoryBrowse::kSelect);
  Look(&mail);
  // The chosen name comes back selected: Backspace takes it all back and
  // names no category again.
  backend_.Key(key::kBackspace);
  Look(&cleared);
  backend_.ChooseTab(M::kAllTab);
  Look(&all);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(none.category, M::kNoCategory);
  // With no category chosen, only the two entries that have category 0 are listed.
  EXPECT_EQ(none.names, (Names{"archive", "loose note"}));
  // The look-up button shows while the entry has the focus.
  EXPECT_TRUE(none.category_lookup_hidden);
  EXPECT_FALSE(banking.category_lookup_hidden);
  EXPECT_EQ(banking.category, "Banking");
  EXPECT_EQ(banking.names, (Names{"Checking", "savings"}));
  EXPECT_EQ(browse_title, "Browsing Product Categories");
  EXPECT_EQ(mail.category, "Mail");
  EXPECT_EQ(mail.names, (Names{"inbox"}));
  EXPECT_EQ(cleared.category, "");
  EXPECT_EQ(cleared.names, (Names{"archive", "loose note"}));
  EXPECT_EQ(all.names.size(), 5u);
  // The entry above the list takes a row of its room.
  EXPECT_GT(all.rows_room, none.rows_room);
}

TEST_F(MainWindowTest, SwitchingTabsKeepsTheChosenVendor) {
  AddSample();
  Shown none, postbox, all, back;
  LogIn();
  backend_.ChooseTab(M::kVendorTab);
  Look(&none);
  // "p" completes to Postbox, which lists archive and inbox. The choice survives a trip to the All
  // tab and back.
  backend_.Click(M::kVendor).Key(key::kShift + key::kHome).Type("p");
  Look(&postbox);
  backend_.ChooseTab(M::kAllTab);
  Look(&all);
  backend_.ChooseTab(M::kVendorTab);
  Look(&back);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(none.vendor, M::kNoVendor);
  // archive has vendor Postbox, so only loose note has no vendor.
  EXPECT_EQ(none.names, (Names{"loose note"}));
  EXPECT_EQ(postbox.vendor, "Postbox");
  EXPECT_EQ(postbox.names, (Names{"archive", "inbox"}));
  EXPECT_EQ(all.names.size(), 5u);
  EXPECT_EQ(back.vendor, "Postbox");
  EXPECT_EQ(back.names, (Names{"archive", "inbox"}));
}

TEST_F(MainWindowTest, TheFilterOnAllPasswordsListsTheNamesStartingWithIt) {
  AddSample();
  Shown typed, on_list, emptied;
  LogIn();
  // Typed into the filter entry and left with Tab.
  backend_.Click(M::kLocator).Type("IN").Key(key::kTab);
  Look(&typed);
  // Typed on the list, the letters add to the filter; Backspace takes
  // them off again.
  backend_.Click(M::kList).Key(key::kBackspace).Key(key::kBackspace).Type("s");
  Look(&on_list);
  backend_.Key(key::kBackspace);
  Look(&emptied);
  // A filter no name starts with empties the list, and the pane with it:
  // the entry shown before is not passed off under the filter's text.
  Shown none;
  backend_.Type("zz");
  Look(&none);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_TRUE(none.names.empty());
  // Compares only the text before the first blank line of the pane.
  EXPECT_EQ(none.details.substr(0, none.details.find("\r\n\r\n")),
            "No entry's name starts with the filter.\r\nEscape clears the filter.");
  EXPECT_EQ(Detail(none.details, "Name:"), "");
  EXPECT_EQ(Detail(none.details, "Pwd:"), "");
  EXPECT_TRUE(none.email_disabled);
  EXPECT_EQ(typed.names, (Names{"inbox"}));
  EXPECT_EQ(typed.locator, "IN");
  EXPECT_EQ(on_list.names, (Names{"savings"}));
  EXPECT_EQ(on_list.locator, "s");
  EXPECT_EQ(emptied.names.size(), 5u);
}

TEST_F(MainWindowTest, EscapeClearsTheFilterAndNeverEndsTheWindow) {
  AddSample();
  Shown filtered, cleared, after_more, in_entry;
  LogIn();
  backend_.Type("in");
  Look(&filtered);
  backend_.Key(key::kEscape);
  Look(&cleared);
  // Escape on a list that is already unfiltered, or in the filter entry, leaves the main window
  // open, as the matching title shows.
  backend_.Key(key::kEscape).Click(M::kLocator).Key(key::kEscape);
  Look(&after_more);
  // Escape in the category entry goes back to no category, which lists archive and loose note.
  backend_.ChooseTab(M::kCategoryTab).Click(M::kCategory).Key(key::kEscape);
  Look(&in_entry);
  backend_.Click(M::kClose);
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(filtered.names, (Names{"inbox"}));
  EXPECT_EQ(cleared.locator, "");
  EXPECT_EQ(cleared.names.size(), 5u);
  EXPECT_EQ(after_more.title, cleared.title);
  EXPECT_EQ(after_more.names.size(), 5u);
  EXPECT_EQ(in_entry.category, M::kNoCategory);
  EXPECT_EQ(in_entry.names, (Names{"archive", "loose note"}));
}

TEST_F(MainWindowTest, EveryActionIsReachedFromTheKeyboard) {
  AddSample();
  Shown by_category, by_vendor, back, mail;
  std::vector<std::string> titles;
  auto title = [&titles](ui::Window& w) { titles.push_back(w.Shows(0)); };
  LogIn();
  // Alt+O belongs to a menu item: it does nothing while its menu is closed.
  backend_.Key(key::kAlt + 'O').Then(title);
  // Ctrl+Tab moves to By Category, Ctrl+PageDown moves to By Vendor, and Ctrl+Shift+Tab goes back
  // to By Category.
  backend_.Key(key::kCtrl + key::kTab);
  Look(&by_category);
  backend_.Key(key::kCtrl + key::kPageDown);
  Look(&by_vendor);
  backend_.Key(key::kCtrl + key::kShift + key::kTab);
  Look(&back);
  // In the look-up list, Enter takes the highlighted row.
  backend_.Click(M::kCategory).Key(key::kShift + key::kHome).Type("x").Then(title);
  backend_.Key(key::kDown).Key(key::kEnter);
  Look(&mail);
  // The list's popup menu from the keyboard, dismissed each time.
  backend_.Click(M::kList).AnswerPopup(0).Key(key::kShift + key::kF10);
  backend_.AnswerPopup(0).Key(key::kMenuKey);
  // Alt+F opens the File menu; Alt+C presses Close.
  backend_.AnswerPopup(0).Key(key::kAlt + 'F').Key(key::kAlt + 'C');
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(titles,
            (Names{"Vaultara Password Manager - [" + path_ + "]", "Browsing Product Categories"}));
  EXPECT_EQ(by_category.names, (Names{"archive", "loose note"}));
  EXPECT_EQ(by_vendor.names, (Names{"loose note"}));
  EXPECT_EQ(back.category, M::kNoCategory);
  EXPECT_EQ(mail.category, "Mail");
  EXPECT_EQ(mail.names, (Names{"inbox"}));
  // Three popups opened: two from the list (Shift+F10 and the menu key), which are identical, and
  // the File menu, whose items the text separates with '|'.
  ASSERT_EQ(backend_.popup_menus().size(), 3u);
  EXPECT_EQ(backend_.popup_menus()[0], backend_.popup_menus()[1]);
  EXPECT_NE(backend_.popup_menus()[0].find("&Insert"), std::string::npos);
  EXPECT_EQ(backend_.popup_menus()[2], "&Open Another Password File|&Categories|&Vendors|E&xit|");
}

TEST_F(MainWindowTest, TheWindowGrowsItsListAndPaneAndKeepsItsSizeForTheNextRun) {
  AddSample();
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Placed {
    int width = 0, height = 0;
    Box list, details, close, email;
    int rows_room = 0;
  };
  // Queues a step that records the window's size, the rectangles of four controls and the list's
  // room in rows.
  auto look = [this](Placed* placed) {
    backend_.Then([placed](ui::Window& w) {
      placed->width = w.Frame().width;
      placed->height = w.Frame().height;
      for (auto [control, into] :
           {std::pair{M::kList, &placed->list}, std::pair{M::kDetails, &placed->details},
            std::pair{M::kClose, &placed->close}, std::pair{M::kEmail, &placed->email}}) {
        // Dereferenced without a check, so each control named here must exist in the window.
        const ui::Control& c = *w.Find(control);
        into->x = c.x;
        into->y = c.y;
        into->width = c.width;
        into->height = c.height;
      }
      placed->rows_room = w.List(M::kList)->Items();
    });
  };
  Placed declared, grown, shrunk, next_run;
  LogIn();
  look(&declared);
  backend_.Then([](ui::Window& w) { w.Resize(618, 433); });
  look(&grown);
  // Never below the declared size; the last size is what the next run gets.
  backend_.Then([](ui::Window& w) { w.Resize(300, 100); }).Then([](ui::Window& w) {
    w.Resize(518, 333);
  });
  look(&shrunk);
  backend_.Click(M::kClose);
  Run();
  // The second run reads the size that the first run saved in settings_.
  LogIn();
  look(&next_run);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(declared.width, 418);
  EXPECT_EQ(declared.height, 233);
  EXPECT_EQ(grown.width, 618);
  EXPECT_EQ(grown.height, 433);
  // 200 more units across, 200 more down: half the width to each of the list
  // and the pane, all the height to both; the buttons keep their size.
  EXPECT_EQ(grown.list.width - declared.list.width, 100);
  EXPECT_EQ(grown.list.height - declared.list.height, 200);
  EXPECT_EQ(grown.details.x - declared.details.x, 100);
  EXPECT_EQ(grown.details.width - declared.details.width, 100);
  EXPECT_EQ(grown.details.height - declared.details.height, 200);
  // Close moves by the full 200 in both directions. E-mail keeps its x and moves down only.
  EXPECT_EQ(grown.close.x - declared.close.x, 200);
  EXPECT_EQ(grown.close.y - declared.close.y, 200);
  EXPECT_EQ(grown.close.width, declared.close.width);
  EXPECT_EQ(grown.email.x, declared.email.x);
  EXPECT_EQ(grown.email.y - declared.email.y, 200);
  EXPECT_GT(grown.rows_room, declared.rows_room);
  EXPECT_EQ(shrunk.width, 518);
  EXPECT_EQ(next_run.width, 518);
  EXPECT_EQ(next_run.height, 333);
  EXPECT_EQ(next_run.details.width, shrunk.details.width);
}

TEST_F(MainWindowTest, AFilterEmptiedOrScrolledAwayListsEveryEntryAgain) {
  AddSample();
  Shown filtered, emptied, scrolled;
  LogIn();
  backend_.Click(M::kLocator).Type("IN").Key(key::kTab);
  Look(&filtered);
  // Emptied in its entry, the filter is gone.
  backend_.Click(M::kLocator).Key(key::kEnd).Key(key::kBackspace).Key(key::kBackspace);
  backend_.Key(key::kTab);
  Look(&emptied);
  // Scrolling clears the filter typed on the list, and the list shows what
  // it hid.
  backend_.Click(M::kList).Type("s").Key(key::kDown);
  Look(&scrolled);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(filtered.names, (Names{"inbox"}));
  EXPECT_EQ(emptied.locator, "");
  EXPECT_EQ(emptied.names.size(), 5u);
  EXPECT_EQ(scrolled.locator, "");
  EXPECT_EQ(scrolled.names, (Names{"archive", "Checking", "inbox", "loose note", "savings"}));
  EXPECT_EQ(scrolled.highlighted, "savings");
}

TEST_F(MainWindowTest, TheChosenCategoryOrVendorFollowsARenameInItsBrowse) {
  AddSample();
  // Each case gives the tab, the entry and menu to use, the form and browse buttons, the letter
  // typed, the expected completion, and the new name.
  const struct {
    int tab, entry, menu, form_ok, browse_close;
    const char *typed, *chosen, *renamed;
    Names names;
  } cases[] = {
      {M::kCategoryTab,
       M::kCategory,
       M::kCategories,
       CategoryForm::kOk,
       CategoryBrowse::kClose,
       "b",
       "Banking",
       "Bank accounts",
       {"Checking", "savings"}},
      {M::kVendorTab,
       M::kVendor,
       M::kVendors,
       VendorForm::kOk,
       VendorBrowse::kClose,
       "a",
       "Acme Bank",
       "Acme Savings",
       {"Checking", "savings"}},
  };
  Shown chosen[2], after[2];
  LogIn();
  for (int i = 0; i < 2; ++i) {
    const auto& c = cases[i];
    backend_.ChooseTab(c.tab);
    backend_.Click(c.entry).Key(key::kShift + key::kHome).Type(c.typed);
    Look(&chosen[i]);
    // Ctrl+Enter in the browse opens the form used below. The typed name replaces the old one, as
    // the expected renamed text shows.
    backend_.Click(c.menu).Key(key::kCtrl + key::kEnter).Type(c.renamed);
    backend_.Click(c.form_ok).Click(c.browse_close);
    // Leaving the tab and coming back shows what the tab keeps after the rename.
    backend_.ChooseTab(M::kAllTab).ChooseTab(c.tab);
    Look(&after[i]);
  }
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].chosen);
    const bool category = i == 0;
    EXPECT_EQ(category ? chosen[i].category : chosen[i].vendor, cases[i].chosen);
    EXPECT_EQ(category ? after[i].category : after[i].vendor, cases[i].renamed);
    // Both cases list Checking and savings, the entries under Banking and Acme Bank.
    EXPECT_EQ(after[i].names, cases[i].names);
  }
}

TEST_F(MainWindowTest, ThePaneShowsTheCategoryAndVendorAsTheBrowsesLeftThem) {
  AddSample();
  Shown renamed, addressed;
  LogIn();
  // Row 1 of the sorted list is Checking: Banking, Acme Bank.
  backend_.ClickRow(M::kList, 1);  // "Checking": Banking, Acme Bank
  backend_.Click(M::kCategories).Key(key::kCtrl + key::kEnter).Type("Bank accounts");
  backend_.Click(CategoryForm::kOk).Click(CategoryBrowse::kClose);
  Look(&renamed);
  // Acme Bank loses its e-mail address.
  backend_.Click(M::kVendors).Key(key::kCtrl + key::kEnter).Click(VendorForm::kEmail);
  // End then Shift+Home selects the whole e-mail field, and Backspace empties it.
  backend_.Key(key::kEnd).Key(key::kShift + key::kHome).Key(key::kBackspace);
  backend_.Click(VendorForm::kOk).Click(VendorBrowse::kClose);
  Look(&addressed);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(renamed.highlighted, "Checking");
  EXPECT_EQ(Detail(renamed.details, "Category:"), "Bank accounts");
  EXPECT_EQ(addressed.highlighted, "Checking");
  EXPECT_EQ(Detail(addressed.details, "E-Mail:"), "");
  // With its vendor's e-mail gone, the pane shows none for Checking and the E-Mail button is
  // disabled.
  EXPECT_TRUE(addressed.email_disabled);
}

TEST_F(MainWindowTest, ThePaneAndTheAddressButtonsFollowTheHighlightedEntry) {
  AddSample();
  Shown archive, checking, loose;
  LogIn();
  Look(&archive);
  // Clicks on a disabled button open nothing: desktop_.opened holds only the Postbox URL from this
  // row.
  backend_.Click(M::kEmail).Click(M::kUrl);  // "archive": Postbox has no e-mail address
  // Row 0 is archive; Down moves to Checking, whose e-mail opens as a "mailto:" address.
  backend_.ClickRow(M::kList, 0).Key(key::kDown);
  Look(&checking);
  backend_.Click(M::kEmail).Click(M::kUrl);
  // Row 3 is loose note, which has no vendor.
  backend_.ClickRow(M::kList, 3);
  Look(&loose);
  backend_.Click(M::kEmail).Click(M::kUrl);  // no vendor: both disabled
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(archive.highlighted, "archive");
  EXPECT_TRUE(archive.email_disabled);
  EXPECT_FALSE(archive.url_disabled);
  EXPECT_EQ(Detail(archive.details, "Vendor:"), "Postbox");
  EXPECT_EQ(checking.highlighted, "Checking");
  EXPECT_FALSE(checking.email_disabled);
  EXPECT_EQ(Detail(checking.details, "Name:"), "Checking");
  EXPECT_EQ(Detail(checking.details, "Category:"), "Banking");
  EXPECT_EQ(loose.highlighted, "loose note");
  EXPECT_TRUE(loose.email_disabled);
  EXPECT_TRUE(loose.url_disabled);
  EXPECT_EQ(Detail(loose.details, "Vendor:"), "");
  EXPECT_EQ(desktop_.opened,
            (Names{"https://postbox.example", "mailto:help@acme.example", "https://acme.example"}));
}

TEST_F(MainWindowTest, ThePaneShowsTheNotesOfTheHighlightedEntrysOwnVendor) {
  auto vendor = [this](const std::string& name, const std::string& notes) {
    // The notes memo is padded with spaces to its full buffer before the text is copied in, so the
    // buffer must be at least as long as the notes.
    return AddRecord(g_.ven_guard, g_.ven, [&] {
      g_.dictionary.ven.SetText("VEN:NAME", name);
      std::vector<char>& memo = g_.dictionary.ven.Memo("VEN:NOTES").buffer;
      std::fill(memo.begin(), memo.end(), ' ');
      std::copy(notes.begin(), notes.end(), memo.begin());
    });
  };
  ASSERT_EQ(vendor("Acme Bank", "Ask for Jo"), 0);
  ASSERT_EQ(vendor("Postbox", "Closed on Sundays"), 0);
  ASSERT_EQ(vendor("Quiet", ""), 0);
  ASSERT_EQ(AddEntry("a acme", 0, 1), 0);
  ASSERT_EQ(AddEntry("b acme", 0, 1), 0);
  ASSERT_EQ(AddEntry("c post", 0, 2), 0);
  ASSERT_EQ(AddEntry("d none", 0, 0), 0);
  ASSERT_EQ(AddEntry("e quiet", 0, 3), 0);
  Names seen;
  auto note = [&seen](ui::Window& w) {
    const std::string details = HeadlessBackend::Shows(w, M::kDetails);
    // The pane is cut from "URL:" on, so the "Notes:" read next is the vendor's and not the
    // entry's.
    const std::string vendor_part = details.substr(details.find("URL:"));
    seen.push_back(Highlighted(w, M::kList) + ": " + Detail(vendor_part, "Notes:"));
  };
  LogIn();
  backend_.Then(note);
  // Starting on "a acme", four Downs reach "e quiet", two Ups return to "c post", and Home goes
  // back to "a acme": eight notes in all, counting the first.
  for (int k : {key::kDown, key::kDown, key::kDown, key::kDown, key::kUp, key::kUp, key::kHome})
    backend_.Key(k).Then(note);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(seen, (Names{"a acme: Ask for Jo", "b acme: Ask for Jo", "c post: Closed on Sundays",
                         "d none: ", "e quiet: ", "d none: ", "c post: Closed on Sundays",
                         "a acme: Ask for Jo"}));
}

TEST_F(MainWindowTest, ThePaneShowsEveryDetailWithTheAddressLinesAligned) {
  AddDetailedSample();
  Shown shown;
  int tabs = 0;
  LogIn();
  // End highlights savings, the last of the two entries.
  backend_.Key(key::kEnd);
  Look(&shown);
  backend_.Then([&](ui::Window& w) {
    // The width of eight digits is taken as one tab stop. Each label is followed by the number of
    // stops that gets past "Category:". For example, if "Category:" measured 54 and the stop 48,
    // tabs would be 54 / 48 + 1 = 2.
    const int stop = w.TextWidth("11111111");
    tabs = w.TextWidth("Category:") / stop + 1;
  });
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(shown.highlighted, "savings");
  const std::string indent(static_cast<size_t>(tabs), '\t');
  EXPECT_EQ(shown.details, "Name:" + indent + "savings\r\n" +          //
                               "Category:" + indent + "Banking\r\n" +  //
                               "User ID:" + indent + "ann\r\n" +       //
                               "Pwd:" + indent + "s3cret!\r\n" +       //
                               "Expires:" + indent + "\r\n" +          //
                               "Notes:" + indent + "\r\n\r\n\r\n" +    //
                               "Vendor:" + indent + "Acme Bank\r\n" +  //
                               "Address:" + indent + "1 High Street\r\n" + indent +
                               "Springfield\r\n" + indent + "Utopia\r\n" +  //
                               "Phone:" + indent + "555-0100\r\n" +         //
                               "FAX:" + indent + "\r\n" +                   //
                               "E-Mail:" + indent + "\r\n" +                //
                               "URL:" + indent + "\r\n" +                   //
                               "Notes:" + indent);
}

TEST_F(MainWindowTest, TheFirstLoginCreatesTheFileItOffers) {
  const std::string created = PathOf("new.vapwd");
  Shown first;
  // LogIn also answers the confirmation asked for a file that does not yet exist, so this login
  // creates new.vapwd.
  LogIn("fresh password");
  Look(&first);
  backend_.Click(M::kExit);
  EXPECT_EQ(Run(created), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_TRUE(std::filesystem::exists(created));
  EXPECT_EQ(first.title, "Vaultara Password Manager - [" + created + "]");
  EXPECT_TRUE(first.names.empty());
  // The empty list says how to add the first entry.
  EXPECT_EQ(first.details.substr(0, first.details.find("\r\n\r\n")),
            "No entries here yet.\r\nTo add one, press Insert, or right-click the list and "
            "choose Insert.");
  EXPECT_TRUE(first.email_disabled);
  EXPECT_TRUE(first.url_disabled);
}

// Cancelling the first login closes only the login window, so the main window never opens.
TEST_F(MainWindowTest, ALoginRefusedAtStartNeverOpensTheWindow) {
  backend_.Click(LoginWindow::kCancel);
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(backend_.windows_closed(), (Names{"Vaultara - Open Password File"}));
}

TEST_F(MainWindowTest, OpeningAnotherFileAsksAgainUntilOneOpens) {
  AddSample();
  const std::string other = PathOf("other.vapwd");
  Shown emptied, reopened, in_other;
  std::string offered;
  LogIn();
  // The login for another file first offers the file already open.
  backend_.Click(M::kOpenAnother).Then([&](ui::Window& w) {
    offered = HeadlessBackend::Shows(w, LoginWindow::kFileName);
  });
  // A wrong password is refused; the person gives up on this login.
  backend_.Type("wrong").Click(LoginWindow::kOk).AnswerMessage(button::kOk);
  // After the refused password, Cancel asks whether to try again, and Yes answers it.
  backend_.Click(LoginWindow::kCancel).AnswerMessage(button::kYes);
  // Asked again, they name another file, which is created.
  backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Type(other);
  backend_.Key(key::kTab).Key(key::kTab).Type("other password").Click(LoginWindow::kOk);
  // The password is asked a second time because other.vapwd is new.
  backend_.Type("other password").Key(key::kEnter);  // again, for the new file
  Look(&in_other);
  size_t keys_kept = 0;
  // Counted while other.vapwd is open.
  backend_.Then([&](ui::Window&) { keys_kept = platform::KeptProtectionKeys(); });
  backend_.Click(M::kOpenAnother).Type(kPassword);
  backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Type(path_);
  backend_.Key(key::kTab).Key(key::kTab).Type(kPassword).Click(LoginWindow::kOk);
  Look(&reopened);
  backend_.Click(M::kClose);
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(offered, path_);
  // Only two message boxes appeared: the refusal and the question.
  EXPECT_EQ(Titles(), (Names{"Invalid Password", "Try again?"}));
  const ui::MessageRequest& question = backend_.messages()[1];
  EXPECT_EQ(question.text,
            "There was no file opened. Would you like to try again?||If not, then the program "
            "will exit.|");
  EXPECT_EQ(question.buttons, button::kYes | button::kNo);
  EXPECT_EQ(question.default_button, button::kYes);
  EXPECT_EQ(question.icon, ui::MessageIcon::kInformation);
  EXPECT_EQ(in_other.title, "Vaultara Password Manager - [" + other + "]");
  // Only the open file's keys are kept: the first file's went with it.
  EXPECT_EQ(keys_kept, 1u);
  EXPECT_TRUE(in_other.names.empty());
  EXPECT_EQ(reopened.title, "Vaultara Password Manager - [" + path_ + "]");
  EXPECT_EQ(reopened.names.size(), 5u);
}

TEST_F(MainWindowTest, AnotherFileWithoutTheChosenCategoryFilesNewEntriesUnderNone) {
  AddSample();
  const std::string other = PathOf("other.vapwd");
  Shown chosen, in_other;
  LogIn();
  backend_.ChooseTab(M::kCategoryTab);
  // "m" completes to Mail before the other file is opened.
  backend_.Click(M::kCategory).Key(key::kShift + key::kHome).Type("m");
  Look(&chosen);
  // A new file has no categories: the entry no longer names one.
  backend_.Click(M::kOpenAnother).Key(key::kShift + key::kTab).Key(key::kShift + key::kTab);
  backend_.Type(other).Key(key::kTab).Key(key::kTab).Type("other password");
  backend_.Click(LoginWindow::kOk).Type("other password").Key(key::kEnter);
  Look(&in_other);
  // The insert goes through with the category entry naming no category.
  backend_.Click(M::kList).Key(key::kInsert).Type("Webmail").Click(EntryForm::kOk);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(chosen.category, "Mail");
  EXPECT_EQ(in_other.category, M::kNoCategory);
  EXPECT_TRUE(in_other.names.empty());
  // A second driver and shell dump the other file's Products table with its password, outside the
  // window.
  store::ZephyronDriver driver{platform::RealPlatform()};
  std::istringstream in;
  std::ostringstream out, err;
  StoreShell shell(platform::RealPlatform(), driver, in, out, err);
  shell.set_owner("other password");
  ASSERT_EQ(shell.Run("dump", {other + "\\!Products"}), StoreShell::kOk) << err.str();
  // The new entry is stored with category id 0.
  EXPECT_NE(out.str().find("\"PRO:TYPSYSID\": 0"), std::string::npos) << out.str();
}

TEST_F(MainWindowTest, DecliningToTryAgainEndsTheWindow) {
  AddSample();
  LogIn();
  // Accepting and cancelling the login again asks again; declining ends it.
  backend_.Click(M::kOpenAnother).Click(LoginWindow::kCancel).AnswerMessage(button::kYes);
  backend_.Click(LoginWindow::kCancel).AnswerMessage(button::kNo);
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(Titles(), (Names{"Try again?", "Try again?"}));
  EXPECT_EQ(backend_.windows_closed().back(), "Vaultara Password Manager - [" + path_ + "]");
}

TEST_F(MainWindowTest, ACategoryInUseCannotBeDeletedFromTheCategories) {
  AddSample();
  std::string browse_title;
  Shown after;
  LogIn();
  backend_.Click(M::kCategories).Then([&](ui::Window& w) { browse_title = w.Shows(0); });
  // The delete is confirmed with Yes, and the refusal that follows is answered with OK.
  backend_.Key(key::kDelete).AnswerMessage(button::kYes).AnswerMessage(button::kOk);
  backend_.Click(CategoryBrowse::kClose);
  Look(&after);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(browse_title, "Browsing Product Categories");
  ASSERT_EQ(backend_.messages().size(), 2u);
  EXPECT_NE(backend_.messages()[1].text.find("cannot be deleted while these references exist"),
            std::string::npos);
  // Both categories remain stored, and the list still has all five entries.
  EXPECT_EQ(Dump("Types").size(), 2u);
  EXPECT_EQ(after.names.size(), 5u);
}

TEST_F(MainWindowTest, TheVendorsAndTheAboutBoxOpenFromTheMenus) {
  AddSample();
  std::string vendors_title, about_title;
  Names about;
  LogIn();
  backend_.Click(M::kVendors).Then([&](ui::Window& w) { vendors_title = w.Shows(0); });
  backend_.Click(VendorBrowse::kClose);
  backend_.Click(M::kAbout).Then([&](ui::Window& w) {
    about_title = w.Shows(0);
    for (int n : {AboutBox::kName, AboutBox::kVersion, AboutBox::kDescription, AboutBox::kOk})
      about.push_back(w.Shows(n));
  });
  // Enter presses the about box's OK.
  backend_.Key(key::kEnter);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(vendors_title, "Vendors");
  EXPECT_EQ(about_title, "About Vaultara");
  ASSERT_EQ(about.size(), 4u);
  EXPECT_EQ(about[0], "Vaultara Password Manager");
  EXPECT_TRUE(about[1].starts_with("Version ")) << about[1];
  EXPECT_FALSE(about[2].empty());
  EXPECT_EQ(about[3], "OK");
}

// What the entry form recalls by Ctrl+' belongs to the open file: after
// "Open Another Password File" it recalls nothing of the first file, its
// password least of all, until an entry of the new file is saved.
TEST_F(MainWindowTest, TheFormsRecallNothingOfAnotherFile) {
  const std::string other = PathOf("other.vapwd");
  std::string recalled_here, recalled_there, recalled_later;
  LogIn();
  // The first Insert saves "Bank" with a password, so the next form's Ctrl+' in the password field
  // recalls that password.
  backend_.Key(key::kInsert).Type("Bank").Click(EntryForm::kPassword).Type("first-file-secret");
  backend_.Click(EntryForm::kOk);
  backend_.Key(key::kInsert).Click(EntryForm::kPassword).Key(key::kCtrl + key::kApostrophe);
  backend_.Then(
      [&](ui::Window& w) { recalled_here = HeadlessBackend::Shows(w, EntryForm::kPassword); });
  // Cancelling the form asks whether to save, and No discards it.
  backend_.Click(EntryForm::kCancel).AnswerMessage(button::kNo);  // "Save Record"
  backend_.Click(M::kOpenAnother);
  backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Type(other);
  backend_.Key(key::kTab).Key(key::kTab).Type("other password").Click(LoginWindow::kOk);
  backend_.Type("other password").Key(key::kEnter);  // again, for the new file
  // In the new file, Ctrl+' recalls nothing until "Mail" is saved with "second".
  backend_.Key(key::kInsert).Click(EntryForm::kPassword).Key(key::kCtrl + key::kApostrophe);
  backend_.Then(
      [&](ui::Window& w) { recalled_there = HeadlessBackend::Shows(w, EntryForm::kPassword); });
  backend_.Click(EntryForm::kName).Type("Mail").Click(EntryForm::kPassword).Type("second");
  backend_.Click(EntryForm::kOk);
  backend_.Key(key::kInsert).Click(EntryForm::kPassword).Key(key::kCtrl + key::kApostrophe);
  backend_.Then(
      [&](ui::Window& w) { recalled_later = HeadlessBackend::Shows(w, EntryForm::kPassword); });
  backend_.Click(EntryForm::kCancel).AnswerMessage(button::kNo).Click(M::kClose);
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(recalled_here, "first-file-secret");
  EXPECT_EQ(recalled_there, "");
  EXPECT_EQ(recalled_later, "second");
}

TEST_F(MainWindowTest, EntriesAreAddedChangedAndDeletedThroughTheList) {
  AddSample();
  Shown inserted, changed, deleted;
  std::string form_title;
  // What the form shows as it opens on an insert: its category and vendor.
  Names form_links;
  auto note_links = [&form_links](ui::Window& w) {
    form_links.push_back(HeadlessBackend::Shows(w, EntryForm::kCategory) + "/" +
                         HeadlessBackend::Shows(w, EntryForm::kVendor));
  };
  LogIn();
  // An entry added on "By Category" belongs to the category chosen there,
  // and its form says so before it is stored.
  backend_.ChooseTab(M::kCategoryTab);
  // "m" completes to Mail, so the inserted entry is filed under category 2.
  backend_.Click(M::kCategory).Key(key::kShift + key::kHome).Type("m");
  backend_.ClickRow(M::kList, 0).Key(key::kInsert).Then([&](ui::Window& w) {
    form_title = w.Shows(0);
  });
  backend_.Then(note_links);
  backend_.Type("Webmail").Click(EntryForm::kOk);
  Look(&inserted);
  // Renamed, an entry moves to its new place and stays highlighted.
  backend_.ChooseTab(M::kAllTab);
  // Row 0 of All is archive. The typed "zebra" becomes its name, and it moves to the end still
  // highlighted.
  backend_.DoubleClickRow(M::kList, 0).Type("zebra").Click(EntryForm::kOk);
  Look(&changed);
  // The delete removes zebra, which is archive renamed, leaving five names.
  backend_.Key(key::kDelete).AnswerMessage(button::kYes);
  Look(&deleted);
  // The same on "By Vendor".
  backend_.ChooseTab(M::kVendorTab);
  // "p" completes to Postbox, so the next insert is filed under vendor 2.
  backend_.Click(M::kVendor).Key(key::kShift + key::kHome).Type("p");
  backend_.ClickRow(M::kList, 0).Key(key::kInsert).Then(note_links);
  backend_.Type("parcels").Click(EntryForm::kOk);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(form_title, "Update Product");
  EXPECT_EQ(form_links, (Names{"Mail/", "/Postbox"}));
  // The question before the delete names the entry.
  ASSERT_EQ(Titles(), Names{"Confirm Delete"});
  EXPECT_EQ(backend_.messages()[0].text,
            "Are you sure you want to delete the highlighted record?||zebra");
  EXPECT_EQ(inserted.category, "Mail");
  EXPECT_EQ(inserted.names, (Names{"inbox", "Webmail"}));
  EXPECT_EQ(inserted.highlighted, "Webmail");
  EXPECT_EQ(Detail(inserted.details, "Category:"), "Mail");
  EXPECT_EQ(changed.names,
            (Names{"Checking", "inbox", "loose note", "savings", "Webmail", "zebra"}));
  EXPECT_EQ(changed.highlighted, "zebra");
  EXPECT_EQ(deleted.names, (Names{"Checking", "inbox", "loose note", "savings", "Webmail"}));
  const Names stored = Dump("Products");
  // There are six stored records: the four sample entries left, Webmail and parcels. The test
  // expects the last two in that order.
  ASSERT_EQ(stored.size(), 6u);
  const std::string& webmail = stored[stored.size() - 2];
  EXPECT_NE(webmail.find("\"PRO:TYPSYSID\": 2"), std::string::npos) << webmail;
  EXPECT_NE(webmail.find("\"PRO:NAME\": \"Webmail\""), std::string::npos) << webmail;
  EXPECT_NE(stored.back().find("\"PRO:VENSYSID\": 2"), std::string::npos) << stored.back();
}

// A headless desktop that lets a test look at the windows as each popup menu
// opens.
class PeekingBackend : public HeadlessBackend {
 public:
  // The hook runs before the base shows the popup, so it sees the windows as they are at the
  // moment the popup opens.
  int ShowPopupMenu(const std::string& menu, int x, int y) override {
    if (on_popup) on_popup();
    return HeadlessBackend::ShowPopupMenu(menu, x, y);
  }
  std::function<void()> on_popup;
};

using MainWindowPaneTest = MainWindowTestOn<PeekingBackend>;

TEST_F(MainWindowPaneTest, ThePaneFollowsEveryMoveOfTheHighlight) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  for (const char* name : {"alpha", "bravo", "charlie", "delta", "echo",   "foxtrot", "golf",
                           "hotel", "india", "juliet",  "kilo",  "lima",   "mike",    "november",
                           "oscar", "papa",  "quebec",  "romeo", "sierra", "tango",   "uniform"}) {
    // All 21 entries are under Banking, with no vendor.
    ASSERT_EQ(AddEntry(name, 1, 0), 0);
  }
  // Each move, with the highlighted name and the name the pane shows.
  Names seen;
  auto note = [&seen](const std::string& move, const ui::Window& w) {
    seen.push_back(move + ": " + Highlighted(w, M::kList) + " " +
                   Detail(HeadlessBackend::Shows(w, M::kDetails), "Name:"));
  };
  // Queues a step that notes the current window under the given move's label.
  auto look = [&](const std::string& move) {
    backend_.Then([note, move](ui::Window& w) { note(move, w); });
  };
  // Fires for the right-click popup below, noting the window current at that moment.
  backend_.on_popup = [&] { note("popup", *engine_.Current()); };
  LogIn();
  backend_.Key(key::kDown);
  look("key");
  backend_.ClickRow(M::kList, 4);
  look("click");
  backend_.Scroll(M::kList, ui::ScrollAction::kPageDown);
  look("page");
  backend_.Scroll(M::kList, ui::ScrollAction::kBottom);
  look("bottom");
  // "k" on the list searches and highlights kilo.
  backend_.Type("k");
  look("search");
  // Backspace drops the search. The right click on row 2 opens the list's popup, whose answer 0 is
  // queued first.
  backend_.Key(key::kBackspace).AnswerPopup(0).ClickRow(M::kList, 2, key::kMouseRight);
  backend_.ChooseTab(M::kCategoryTab).Click(M::kCategory).Key(key::kShift + key::kHome);
  // "b" chooses Banking on By Category, and "s" on the list locates sierra.
  backend_.Type("b").Click(M::kList).Type("s");
  look("locate");
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  // There are seven notes: key, click, page, bottom, search, popup and locate.
  ASSERT_EQ(seen.size(), 7u);
  for (const std::string& line : seen) {
    const size_t colon = line.find(": ");
    const std::string names = line.substr(colon + 2);
    // The names are single words, so the first blank separates the highlighted name from the
    // pane's name.
    const size_t blank = names.find(' ');
    EXPECT_EQ(names.substr(0, blank), names.substr(blank + 1)) << line;
  }
}

}  // namespace
}  // namespace vaultara::app
