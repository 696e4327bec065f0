// The entry form as a person uses it: keys, typing, clicks and the answers
// to its boxes, over a real password file, run as the main window's list
// runs it (the record in the PRO buffer, a new one primed for an insert).
#include "app/windows/entry_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/category_browse.h"
#include "app/windows/vendor_browse.h"
#include "tests/app/windows/entry_form_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using F = EntryForm;
using Names = std::vector<std::string>;
using ui::HeadlessBackend;

constexpr int32_t k5January1999 = 72326;

using EntryFormTest = EntryFormFixture;

TEST_F(EntryFormTest, AnInsertCompletesVendorAndCategoryAndStoresWhatItShowed) {
  AddLinks();
  std::string message, vendor, category, date;
  // This step runs as the form first shows, before any key, so it sees the opening layout and
  // focus.
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(w.Text(0), "Update Product");
    EXPECT_EQ(w.Frame().width, 275);
    EXPECT_EQ(w.Frame().height, 176);
    EXPECT_EQ(w.FocusedControl(), F::kName);
    EXPECT_TRUE(w.Hidden(F::kVendorLookup));
    EXPECT_TRUE(w.Hidden(F::kCategoryLookup));
    EXPECT_EQ(w.Text(F::kExpiryDatePrompt), "Expire Date:");
    EXPECT_EQ(w.Text(F::kOk), "&OK");
  });
  // Noted at opening, so it holds the insert's action message before any typing changes the form.
  Note(F::kActionMessage, &message);
  backend_.Type("Bank login").Key(key::kTab);
  backend_.Then([](ui::Window& w) {
    EXPECT_EQ(w.FocusedControl(), F::kVendor);
    // The vendor look-up stays hidden until its field has focus.
    EXPECT_FALSE(w.Hidden(F::kVendorLookup)) << "the look-up shows with its entry";
  });
  // "mo" completes to the first vendor name beginning with it, Mozilla, as the later check
  // expects; "b" below completes the category to Banking.
  backend_.Type("mo");
  Note(F::kVendor, &vendor);
  backend_.Key(key::kTab).Type("b");
  Note(F::kCategory, &category);
  backend_.Key(key::kTab).Type("ann").Key(key::kTab).Type("s3cret").Key(key::kTab);
  // Typed in the fixture's dd.MM.yyyy order, not the default short date.
  backend_.Type("05.01.1999").Key(key::kTab);
  Note(F::kExpiryDate, &date);
  // Enter in the notes starts a new line, which the expected dump holds as \r\n between "first"
  // and "second".
  backend_.Type("first").Key(key::kEnter).Type("second").Click(F::kOk);
  EXPECT_EQ(Form(framework::RequestInsert), framework::ResponseCompleted);
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(message, "Record will be Added");
  EXPECT_EQ(vendor, "Mozilla");
  EXPECT_EQ(category, "Banking");
  EXPECT_EQ(date, "05.01.1999");
  EXPECT_EQ(Dump("Products"),
            Names{"{\"PRO:SYSID\": 1, \"PRO:VENSYSID\": 2, \"PRO:TYPSYSID\": 1, \"PRO:NAME\": "
                  "\"Bank login\", \"PRO:USERID\": \"ann\", \"PRO:PASSWORD\": \"s3cret\", "
                  "\"PRO:EXPIREDATE\": " +
                  std::to_string(k5January1999) + ", \"PRO:NOTES\": \"first\\r\\nsecond\"}"});
}

// By the cases below, AddEntry's two numbers are stored as category, then vendor: Known's 1, 2 is
// stored as vendor 2 (Mozilla), category 1 (Banking).
TEST_F(EntryFormTest, TheVendorAndCategoryShowByNameAsTheyWillBeStored) {
  AddLinks();
  ASSERT_EQ(AddEntry("Known", 1, 2), 0);
  // Stored as vendor 9, category 7, which the "both gone" case expects to keep.
  ASSERT_EQ(AddEntry("Gone", 7, 9), 0);  // neither id names a record
  const struct {
    const char* trace;
    uint8_t request;
    int32_t sysid, vendor, category;
    const char* shown_vendor;
    const char* shown_category;
    const char* stored_ids;  // vendor and category after OK
  } cases[] = {
      {"change, both known", framework::RequestChange, 1, 0, 0, "Mozilla", "Banking", "2 1"},
      {"change, both gone", framework::RequestChange, 2, 0, 0, "", "", "9 7"},
      {"insert with the ids preset", framework::RequestInsert, 0, 3, 2, "Zed", "Email", "3 2"},
      // A new entry is never filed under a record that is not there.
      {"insert with ids of none", framework::RequestInsert, 0, 8, 9, "", "", "0 0"},
  };
  // The cases keep adding entries, so each insert becomes the newest line of the dump.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    std::string vendor, category;
    Note(F::kVendor, &vendor);
    Note(F::kCategory, &category);
    // A new name, so that a change is saved; the links are left alone.
    backend_.Key(key::kEnd).Type("!").Click(F::kOk);
    EXPECT_EQ(Form(c.request, c.sysid, c.vendor, c.category), framework::ResponseCompleted);
    EXPECT_EQ(vendor, c.shown_vendor);
    EXPECT_EQ(category, c.shown_category);
    // An insert has no sysid, so it is taken as the dump's size; after Known, Gone and the first
    // insert that is 3, the third line.
    const int32_t sysid = c.sysid != 0 ? c.sysid : static_cast<int32_t>(Dump("Products").size());
    const std::string line = Dump("Products").at(static_cast<size_t>(sysid - 1));
    // Stored gives the field's text as dumped, so the two ids compare as one string such as "2 1".
    EXPECT_EQ(Stored(line, "PRO:VENSYSID") + " " + Stored(line, "PRO:TYPSYSID"), c.stored_ids);
  }
  EXPECT_TRUE(backend_.messages().empty());
}

// In view mode, typing and OK neither save nor complete: the response is Cancelled and the file
// unchanged.
TEST_F(EntryFormTest, ViewShowsTheEntryAndOkSavesNothing) {
  AddLinks();
  // By the same order, 2, 1 shows vendor Acme and category Email.
  ASSERT_EQ(AddEntry("Mail", 2, 1), 0);
  std::string message, vendor, category, date;
  Note(F::kActionMessage, &message);
  Note(F::kVendor, &vendor);
  Note(F::kCategory, &category);
  Note(F::kExpiryDate, &date);
  backend_.Type("Changed").Click(F::kOk);
  const Names before = Dump("Products");
  EXPECT_EQ(Form(framework::RequestView, 1), framework::ResponseCancelled);
  EXPECT_EQ(message, "View Record");
  EXPECT_EQ(vendor, "Acme");
  EXPECT_EQ(category, "Email");
  // An expiry date of 0 shows as an empty field.
  EXPECT_EQ(date, "") << "no expiry date shows blank";
  EXPECT_TRUE(backend_.messages().empty()) << "nothing is asked";
  EXPECT_EQ(Dump("Products"), before);
}

// Typing a letter no vendor begins with opens the vendor browse in place of completing.
TEST_F(EntryFormTest, ANameNoVendorBeginsWithOpensTheVendorBrowseToPickOne) {
  AddLinks();
  ASSERT_EQ(AddEntry("Shop", 1, 1), 0);
  std::string browse_title, highlighted, vendor, message;
  Note(F::kActionMessage, &message);
  // Tab moves from the name to the vendor field.
  backend_.Key(key::kTab).Type("q");
  // This step runs while the browse is open, so Text(0) is the browse's title.
  backend_.Then([&](ui::Window& w) {
    browse_title = w.Text(0);
    highlighted = Highlighted(w, VendorBrowse::kList);
  });
  // Row 1 of Acme, Mozilla, Zed is Mozilla, which replaces the typed "q".
  backend_.ClickRow(VendorBrowse::kList, 1).Click(VendorBrowse::kSelect);
  Note(F::kVendor, &vendor);
  backend_.Click(F::kOk);
  EXPECT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
  EXPECT_EQ(message, "Record will be Changed");
  EXPECT_EQ(browse_title, "Vendors");
  EXPECT_EQ(highlighted, "Zed") << "the browse starts at the first name not below the typed one";
  EXPECT_EQ(vendor, "Mozilla");
  EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:VENSYSID"), "2");
  // Picking a vendor leaves the category id as it was.
  EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:TYPSYSID"), "1");
}

TEST_F(EntryFormTest, EmptyingTheCategoryStoresTheEntryWithoutOne) {
  AddLinks();
  ASSERT_EQ(AddEntry("Shop", 2, 1), 0);
  std::string category;
  // Two Tabs reach the category, which shows "Email"; five Backspaces take its five letters.
  backend_.Key(key::kTab).Key(key::kTab).Key(key::kEnd);
  for (int i = 0; i < 5; ++i) backend_.Key(key::kBackspace);
  Note(F::kCategory, &category);
  backend_.Click(F::kOk);
  EXPECT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
  EXPECT_EQ(category, "");
  // An empty category is stored as 0 while the vendor stays 1.
  EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:TYPSYSID"), "0");
  EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:VENSYSID"), "1");
}

TEST_F(EntryFormTest, CtrlApostropheRecallsTheLastCompletedEntry) {
  backend_.Type("First").Key(key::kTab).Key(key::kTab).Key(key::kTab).Type("ann");
  backend_.Key(key::kTab).Type("pw-1").Key(key::kTab).Type("05.01.1999").Key(key::kTab);
  backend_.Type("note").Click(F::kOk);
  ASSERT_EQ(Form(framework::RequestInsert), framework::ResponseCompleted);

  // A cancelled form completes nothing: the next one still recalls the first.
  backend_.Type("Second").Key(key::kTab).Key(key::kTab).Key(key::kTab).Key(key::kTab);
  // Cancel asks Save Record, and No leaves without saving, so nothing is completed for recall.
  backend_.Type("pw-2").Click(F::kCancel).AnswerMessage(button::kNo);
  ASSERT_EQ(Form(framework::RequestInsert), framework::ResponseCancelled);

  const int recall = key::kCtrl + key::kApostrophe;
  Names shown(5);
  backend_.Key(recall);
  Note(F::kName, &shown[0]);
  // Three Tabs pass the vendor and category to reach the user id.
  backend_.Key(key::kTab).Key(key::kTab).Key(key::kTab).Key(recall);
  Note(F::kUserId, &shown[1]);
  backend_.Key(key::kTab).Key(recall);
  Note(F::kPassword, &shown[2]);
  backend_.Key(key::kTab).Key(recall);
  Note(F::kExpiryDate, &shown[3]);
  backend_.Key(key::kTab).Key(recall);
  Note(F::kNotes, &shown[4]);
  // Escape asks Save Record too, which is the second title below.
  backend_.Key(key::kEscape).AnswerMessage(button::kNo);
  EXPECT_EQ(Form(framework::RequestInsert), framework::ResponseCancelled);
  EXPECT_EQ(shown, (Names{"First", "ann", "pw-1", "05.01.1999", "note"}));
  // Only the two cancelled forms asked anything; the completed insert showed no box.
  EXPECT_EQ(Titles(), (Names{"Save Record", "Save Record"}));
  EXPECT_EQ(Dump("Products").size(), 1u) << "the cancelled inserts left no record";
}

TEST_F(EntryFormTest, APasswordIsCopiedOutAndAnotherPastedIn) {
  ASSERT_EQ(AddEntry("Bank", 0, 0), 0);
  ChangeEntry(1, [](DictionaryTable& pro) { pro.SetText("PRO:PASSWORD", "old-Pa55"); });
  std::string copied;
  // Ctrl+A selects the whole password so that Ctrl+C copies all of it.
  backend_.Click(F::kPassword).Key(key::kCtrl + 'A').Key(key::kCtrl + 'C');
  backend_.Then([&](ui::Window&) {
    copied = backend_.clipboard();
    // The clipboard ends with a newline, which the stored password is expected not to keep.
    backend_.set_clipboard("N3w pass phrase\n");  // as a generator copies it
  });
  backend_.Key(key::kCtrl + 'A').Key(key::kCtrl + 'V').Click(F::kOk);
  EXPECT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
  EXPECT_EQ(copied, "old-Pa55");
  EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:PASSWORD"), "\"N3w pass phrase\"");
  // No beep, so the paste was taken whole.
  EXPECT_EQ(backend_.beeps(), 0);
}

TEST_F(EntryFormTest, CancellingChangesAsksToSaveThem) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  const struct {
    int answer;
    uint8_t response;
    const char* stored_name;
  } cases[] = {
      {button::kNo, framework::ResponseCancelled, "\"Shop\""},
      {button::kCancel, framework::ResponseCancelled,
       "\"Shop\""},  // back to the form, then Escape, No
      {button::kYes, framework::ResponseCompleted, "\"Shopping\""},
  };
  // Each pass appends "ping"; only Yes saves "Shopping", so the passes before it start again from
  // "Shop".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const size_t asked = backend_.messages().size();
    // The same typing goes before every answer, so only the answer differs between cases.
    backend_.Key(key::kEnd).Type("ping").Click(F::kCancel).AnswerMessage(c.answer);
    if (c.answer == button::kCancel) {
      backend_.Then([](ui::Window& w) { EXPECT_EQ(w.Text(0), "Update Product"); });
      backend_.Key(key::kEscape).AnswerMessage(button::kNo);
    }
    EXPECT_EQ(Form(framework::RequestChange, 1), c.response);
    // Indexed from the count before this pass, so it checks this pass's first box.
    EXPECT_EQ(Titles().at(asked), "Save Record");
    EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:NAME"), c.stored_name);
  }
}

// A delete only asks Confirm Delete: No keeps the entry, Yes removes it.
TEST_F(EntryFormTest, DeleteAsksAndNeverShowsTheForm) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  backend_.AnswerMessage(button::kNo);
  EXPECT_EQ(Form(framework::RequestDelete, 1), framework::ResponseCancelled);
  EXPECT_EQ(Dump("Products").size(), 1u);
  backend_.AnswerMessage(button::kYes);
  EXPECT_EQ(Form(framework::RequestDelete, 1), framework::ResponseCompleted);
  EXPECT_TRUE(Dump("Products").empty());
  EXPECT_EQ(Titles(), (Names{"Confirm Delete", "Confirm Delete"}));
  // The delete asked without ever opening the form's window.
  EXPECT_TRUE(backend_.windows_closed().empty()) << "no window was shown";
}

}  // namespace
}  // namespace vaultara::app
