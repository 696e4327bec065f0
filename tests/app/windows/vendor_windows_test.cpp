// The vendor browse and form as a person uses them: keys, typing, clicks
// and the answers to their boxes, over a real password file; the e-mail and
// web addresses go to a desktop that notes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using B = VendorBrowse;
using F = VendorForm;
using Names = std::vector<std::string>;
using ui::HeadlessBackend;

// Splits text at each CRLF pair, keeping the part after the last one, so "a\r\nb" gives {"a",
// "b"}, a trailing CRLF gives a final empty line and empty text gives one empty line.
Names Lines(const std::string& text) {
  Names lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Each test first queues its script of keys, clicks and checks on backend_, then calls Browse,
// which plays the script while the windows run.
class VendorWindowsTest : public TableWindowsTest {
 protected:
  // The request chooses the browse's mode, and RequestSelect turns it into a picker. Checking
  // steps_left after the run makes a script that the windows stopped reading before its end fail
  // the test.
  uint8_t Browse(uint8_t request = framework::RequestNone) {
    framework::Global().request = request;
    const uint8_t response = BrowseVendors(engine_, g_, desktop_);
    EXPECT_EQ(backend_.steps_left(), 0u);
    return response;
  }
  // What the browse shows at this point of the script.
  struct Shown {
    // The list's first and second columns, read row by row.
    Names names, urls;
    std::string highlighted;
    // The details pane's text split at its CRLF line breaks.
    Names details;
    bool email_disabled = false, url_disabled = false;
  };
  // Look only queues a step, so the snapshot is taken when the script reaches it during Browse.
  // The Shown it fills must outlive that call.
  void Look(Shown* shown) {
    backend_.Then([shown](ui::Window& w) {
      shown->names = Column(w, B::kList);
      shown->urls = Column(w, B::kList, 1);
      shown->highlighted = Highlighted(w, B::kList);
      shown->details = Lines(HeadlessBackend::Shows(w, B::kDetails));
      shown->email_disabled = w.Disabled(B::kEmail);
      shown->url_disabled = w.Disabled(B::kUrl);
    });
  }
  // The tabs that reach the details pane's value column.
  void Indent(std::string* indent) {
    // A tab stop is taken as the width of eight "1"s, and the label is followed by one tab more
    // than the whole stops it spans. With "Address:" at 45 and a stop at 40, 45 / 40 + 1 gives 2
    // tabs.
    backend_.Then([indent](ui::Window& w) {
      const int stop = w.TextWidth("11111111");
      const int tabs = w.TextWidth("Address:") / stop + 1;
      indent->assign(static_cast<size_t>(tabs), '\t');
    });
  }
};

// The browse opens empty. Insert adds a vendor through the form, a double-click changes it, and
// Delete, answered Yes, removes it again; snapshots are taken between the steps.
TEST_F(VendorWindowsTest, AddChangeAndDeleteWithThePaneAndTheAddressButtons) {
  Shown empty, added, changed, deleted;
  std::string form_title, message, indent;
  // In plain browse mode the Select button and the three record buttons are hidden, so the keys
  // and the double-click do that work.
  backend_.Then([](ui::Window& w) {
    EXPECT_EQ(w.Text(0), "Vendors");
    EXPECT_EQ(w.Frame().width, 418);
    EXPECT_EQ(w.Frame().height, 212);
    EXPECT_EQ(w.Text(B::kClose), "&Close");
    EXPECT_TRUE(w.Hidden(B::kSelect));
    for (int hidden : {B::kInsert, B::kChange, B::kDelete}) EXPECT_TRUE(w.Hidden(hidden));
    EXPECT_EQ(w.Text(B::kEmail), "&Email");
    EXPECT_EQ(w.Text(B::kUrl), "&URL");
  });
  Look(&empty);
  // Insert opens the form with focus on the name and a message saying the record will be added.
  backend_.Key(key::kInsert).Then([&](ui::Window& w) {
    form_title = w.Text(0);
    message = HeadlessBackend::Shows(w, F::kActionMessage);
    EXPECT_EQ(w.Frame().width, 251);
    EXPECT_EQ(w.Frame().height, 148);
    EXPECT_EQ(w.FocusedControl(), F::kName);
  });
  backend_.Type("Acme Tools").Key(key::kTab);
  // Enter inside the address field starts a new line rather than pressing OK, which gives the
  // three-line address checked in the pane.
  backend_.Type("1 High Street")
      .Key(key::kEnter)
      .Type("Springfield")
      .Key(key::kEnter)
      .Type("Utopia");
  // After the phone, the three Tabs pass the fax and the e-mail, which stay empty, and reach the
  // web address.
  backend_.Key(key::kTab).Type("555-0100").Key(key::kTab).Key(key::kTab).Key(key::kTab);
  backend_.Type("https://acme.example").Key(key::kTab).Type("Pays on time").Click(F::kOk);
  Look(&added);
  // The web address goes to the desktop; "&Email" is disabled.
  backend_.Click(B::kUrl).Click(B::kEmail);
  // Changing the vendor: an e-mail address enables "&Email".
  backend_.DoubleClickRow(B::kList, 0);
  // From the name, four Tabs pass the address, the phone and the fax and reach the e-mail field.
  for (int i = 0; i < 4; ++i) backend_.Key(key::kTab);
  backend_.Type("sales@acme.example").Click(F::kOk);
  Look(&changed);
  backend_.Click(B::kEmail);
  Indent(&indent);
  backend_.ClickRow(B::kList, 0).Key(key::kDelete).AnswerMessage(button::kYes);
  Look(&deleted);
  backend_.Click(B::kClose);
  // Closing the plain browse answers ResponseCancelled even after records were changed.
  EXPECT_EQ(Browse(), framework::ResponseCancelled);

  EXPECT_TRUE(empty.names.empty());
  EXPECT_TRUE(empty.email_disabled);
  EXPECT_TRUE(empty.url_disabled);
  EXPECT_EQ(form_title, "Update Vendor");
  EXPECT_EQ(message, "Record will be Added");
  EXPECT_EQ(added.names, Names{"Acme Tools"});
  EXPECT_EQ(added.urls, Names{"https://acme.example"});
  EXPECT_TRUE(added.email_disabled);
  EXPECT_FALSE(added.url_disabled);
  EXPECT_FALSE(changed.email_disabled);
  // Only two openings are noted: the web address clicked while "&Email" was disabled, and then the
  // mailto form of the e-mail added later.
  EXPECT_EQ(desktop_.opened, (Names{"https://acme.example", "mailto:sales@acme.example"}));

  // The pane: every field on its line, the address's continuation lines
  // under its first value.
  ASSERT_EQ(changed.details.size(), 9u);
  // The lines run Vendor, the three address lines, phone, fax, e-mail, web address and notes, so
  // the second and third address lines take the places of indices 2 and 3.
  EXPECT_EQ(changed.details[0].substr(0, 7), "Vendor:");
  EXPECT_EQ(changed.details[0].substr(changed.details[0].find_last_of('\t') + 1), "Acme Tools");
  EXPECT_EQ(changed.details[1].substr(changed.details[1].find_last_of('\t') + 1), "1 High Street");
  EXPECT_EQ(changed.details[2], indent + "Springfield");
  EXPECT_EQ(changed.details[3], indent + "Utopia");
  // An empty field still shows its label and its tabs, with nothing after them.
  EXPECT_EQ(changed.details[5], "FAX:" + std::string(indent.size(), '\t'));
  EXPECT_EQ(changed.details[6].substr(changed.details[6].find_last_of('\t') + 1),
            "sales@acme.example");
  EXPECT_EQ(changed.details[8].substr(changed.details[8].find_last_of('\t') + 1), "Pays on time");
  EXPECT_TRUE(deleted.names.empty());
  EXPECT_TRUE(deleted.email_disabled);
  ASSERT_FALSE(deleted.details.empty());
  // With no vendor left, the pane keeps only the first label and its tabs.
  EXPECT_EQ(deleted.details[0], "Vendor:" + indent) << "no vendor, no details";
  // Dump reads the stored file, so this shows the deletion was written and not only removed from
  // the list.
  EXPECT_TRUE(Dump("Vendors").empty());
}

TEST_F(VendorWindowsTest, WhatTheFormStoredIsWhatItShowed) {
  backend_.Key(key::kInsert).Type("Acme").Key(key::kTab);
  backend_.Type("1 High Street").Key(key::kEnter).Type("Utopia").Key(key::kTab);
  backend_.Type("555-0100").Key(key::kTab).Type("555-0101").Key(key::kTab);
  backend_.Type("a@acme.example").Key(key::kTab).Type("https://acme.example").Key(key::kTab);
  // Enter in the notes also makes a line break, stored as "\r\n" like the address.
  backend_.Type("first").Key(key::kEnter).Type("second").Click(F::kOk);
  // Two vendors of one name are allowed.
  backend_.Key(key::kInsert).Type("Acme").Click(F::kOk);
  backend_.Click(B::kClose);
  Browse();
  // No message box was raised while adding either record.
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(
      Dump("Vendors"),
      (Names{"{\"VEN:SYSID\": 1, \"VEN:NAME\": \"Acme\", \"VEN:ADDRESS\": \"1 High "
             "Street\\r\\nUtopia\", \"VEN:PHONE\": \"555-0100\", \"VEN:FAX\": \"555-0101\", "
             "\"VEN:EMAIL\": \"a@acme.example\", \"VEN:URL\": \"https://acme.example\", "
             "\"VEN:NOTES\": \"first\\r\\nsecond\"}",
             "{\"VEN:SYSID\": 2, \"VEN:NAME\": \"Acme\", \"VEN:ADDRESS\": \"\", "
             "\"VEN:PHONE\": \"\", \"VEN:FAX\": \"\", \"VEN:EMAIL\": \"\", \"VEN:URL\": \"\", "
             "\"VEN:NOTES\": \"\"}"}));
}

TEST_F(VendorWindowsTest, CtrlApostropheRecallsTheLastVendorsNotesWithItsFields) {
  backend_.Key(key::kInsert).Type("Acme").Click(F::kPhone).Type("555-0100");
  backend_.Click(F::kNotes).Type("first").Key(key::kEnter).Type("second").Click(F::kOk);
  const int recall = key::kCtrl + key::kApostrophe;
  std::string phone, notes;
  // Ctrl+' in the new form's phone field fills in the phone of the vendor added before.
  backend_.Key(key::kInsert).Type("Beta").Click(F::kPhone).Key(recall);
  backend_.Then([&](ui::Window& w) { phone = HeadlessBackend::Shows(w, F::kPhone); });
  // The same key in the notes field brings back the earlier notes whole, line break included.
  backend_.Click(F::kNotes).Key(recall);
  backend_.Then([&](ui::Window& w) { notes = HeadlessBackend::Shows(w, F::kNotes); });
  backend_.Click(F::kOk).Click(B::kClose);
  Browse();
  EXPECT_EQ(phone, "555-0100");
  EXPECT_EQ(notes, "first\r\nsecond");
  const Names stored = Dump("Vendors");
  ASSERT_EQ(stored.size(), 2u);
  // Stored gives a field's text as it appears in the dump, with its quotes and escaped CRLF.
  EXPECT_EQ(Stored(stored[1], "VEN:NOTES"), "\"first\\r\\nsecond\"");
}

TEST_F(VendorWindowsTest, ThePaneAndTheButtonsFollowTheHighlight) {
  ASSERT_EQ(AddVendor("Apple", "", "https://apple.example"), 0);
  ASSERT_EQ(AddVendor("Mozilla", "info@mozilla.example", ""), 0);
  Shown first, second, typed;
  Look(&first);
  backend_.Key(key::kDown);
  Look(&second);
  backend_.Click(B::kEmail).Click(B::kUrl);  // the second is disabled: nothing
  // Going back to the first row, the URL button opens Apple's web address, so the opened list ends
  // with it.
  backend_.ClickRow(B::kList, 0).Click(B::kUrl);
  // Typing "m" from "Apple" moves the highlight to the name that begins with it, whatever its
  // case.
  backend_.ClickRow(B::kList, 0).Type("m");
  Look(&typed);
  backend_.Click(B::kClose);
  Browse();
  EXPECT_EQ(first.highlighted, "Apple");
  EXPECT_TRUE(first.email_disabled);
  EXPECT_FALSE(first.url_disabled);
  EXPECT_EQ(first.details[0].substr(first.details[0].find_last_of('\t') + 1), "Apple");
  EXPECT_EQ(second.highlighted, "Mozilla");
  EXPECT_FALSE(second.email_disabled);
  EXPECT_TRUE(second.url_disabled);
  EXPECT_EQ(second.details[0].substr(second.details[0].find_last_of('\t') + 1), "Mozilla");
  EXPECT_EQ(typed.highlighted, "Mozilla");
  EXPECT_EQ(desktop_.opened, (Names{"mailto:info@mozilla.example", "https://apple.example"}));
}

TEST_F(VendorWindowsTest, AVendorInUseIsKeptUntilItsEntryIsGone) {
  ASSERT_EQ(AddVendor("Acme"), 0);
  ASSERT_EQ(AddEntry("Shop login", 0, 1), 0);
  // Two boxes follow: the delete prompt, answered Yes, then the refusal, answered OK.
  backend_.Key(key::kDelete).AnswerMessage(button::kYes).AnswerMessage(button::kOk);
  backend_.Click(B::kClose);
  Browse();
  ASSERT_EQ(backend_.messages().size(), 2u);
  // The second box explains the refusal, and the vendor stays stored.
  EXPECT_NE(backend_.messages()[1].text.find("This record cannot be deleted while these "
                                             "references exist."),
            std::string::npos);
  EXPECT_EQ(Dump("Vendors").size(), 1u);
  // Once no entry refers to the vendor, the same delete succeeds.
  ASSERT_EQ(RemoveEntries(), 0);
  backend_.Key(key::kDelete).AnswerMessage(button::kYes).Click(B::kClose);
  Browse();
  EXPECT_TRUE(Dump("Vendors").empty());
}

TEST_F(VendorWindowsTest, SelectModeStartsAtTheTypedNameAndHandsBackTheChoice) {
  for (const char* name : {"Apple", "Mozilla", "Zed"}) ASSERT_EQ(AddVendor(name), 0);
  Shown start;
  backend_.Then([](ui::Window& w) {
    EXPECT_EQ(w.Text(B::kClose), "&Cancel");
    EXPECT_FALSE(w.Hidden(B::kSelect));
  });
  Look(&start);
  backend_.Click(B::kSelect);
  // Before a select, the vendor buffer's name says where to start. The browse highlights the first
  // name that begins with "mo", whatever its case.
  g_.dictionary.ven.SetText("VEN:NAME", "mo");
  // Select copies the highlighted record back into the vendor buffer, with Mozilla's SYSID of 2 as
  // the second vendor added.
  EXPECT_EQ(Browse(framework::RequestSelect), framework::ResponseCompleted);
  EXPECT_EQ(start.highlighted, "Mozilla");
  EXPECT_EQ(g_.dictionary.ven.GetText("VEN:NAME"), "Mozilla");
  EXPECT_EQ(g_.dictionary.ven.GetLong("VEN:SYSID"), 2);

  g_.dictionary.ven.SetText("VEN:NAME", "");
  g_.dictionary.ven.SetLong("VEN:SYSID", 0);
  // Cancelling with Escape after a move leaves the cleared buffer untouched, name and SYSID alike.
  backend_.Key(key::kDown).Key(key::kEscape);
  EXPECT_EQ(Browse(framework::RequestSelect), framework::ResponseCancelled);
  EXPECT_EQ(g_.dictionary.ven.GetText("VEN:NAME"), "");
  EXPECT_EQ(g_.dictionary.ven.GetLong("VEN:SYSID"), 0);
}

}  // namespace
}  // namespace vaultara::app
