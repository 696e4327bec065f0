// The vendor and category type-ahead pairs as a person types into them, key
// by key, over a real password file: what each entry shows (the completed
// part in brackets, as it is selected) and the id the PRO buffer receives.
#include "app/windows/type_ahead_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/windows/category_form.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "tests/app/windows/type_ahead_pair_window.h"
#include "ui/headless/headless_backend.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
using P = PairWindow;
using ui::HeadlessBackend;
using Names = std::vector<std::string>;

class TypeAheadEntryTest : public TableWindowsTest {
 protected:
  // What an entry shows, its selected part in brackets, and the id.
  std::string Snap(ui::Window& w, int entry, const char* id_field) {
    const ui::Control* c = w.Find(entry);
    std::string text = c->screen;
    const size_t from = std::min(c->sel_start, c->caret), to = std::max(c->sel_start, c->caret);
    if (to > from) text = text.substr(0, from) + "[" + text.substr(from, to - from) + "]";
    return text + " " + std::to_string(g_.dictionary.pro.GetLong(id_field));
  }
  // Notes what the entry shows after the step just scripted.
  void Note(Names* seen, int entry = P::kVendor) {
    const char* field = entry == P::kVendor ? "PRO:VENSYSID" : "PRO:TYPSYSID";
    backend_.Then([this, seen, entry, field](ui::Window& w) {
      seen->push_back(w.Text(0) == "Pairs" ? Snap(w, entry, field) : w.Text(0));
    });
  }
  void Keys(const std::vector<int>& keys, Names* seen, int entry = P::kVendor) {
    for (int k : keys) {
      backend_.Key(k);
      Note(seen, entry);
    }
  }
  void Typed(const std::string& text, Names* seen, int entry = P::kVendor) {
    for (char ch : text) {
      backend_.Type(std::string(1, ch));
      Note(seen, entry);
    }
  }
  uint8_t Run(uint32_t mode = type_ahead::kProgramMode) {
    framework::Global().request = framework::RequestNone;
    P window(engine_, g_, desktop_, mode);
    const uint8_t response = window.Run();
    EXPECT_EQ(backend_.steps_left(), 0u);
    return response;
  }
  int32_t AddKind(const std::string& name, uint8_t kind) {
    if (g_.typ_guard.Open() != 0) return -1;
    int32_t result = g_.typ.PrimeNewRecord();
    if (result == 0) {
      g_.dictionary.typ.SetLong("TYP:TYPETYPE", kind);
      g_.dictionary.typ.SetText("TYP:NAME", name);
      result = g_.typ.Insert();
    }
    g_.typ_guard.Close();
    return result;
  }
};

TEST_F(TypeAheadEntryTest, TypingCompletesBackspaceTakesBackAndBlanksStayTyped) {
  for (const char* name : {"Acme", "Acme Tools", "Apple", "Mozilla"}) {
    ASSERT_EQ(AddVendor(name), 0);
  }
  Names seen;
  backend_.Key(key::kTab);
  Typed("ap", &seen);
  Keys({key::kBackspace, key::kBackspace}, &seen);
  Typed("acme t", &seen);
  backend_.Key(key::kEnd);
  Keys({key::kBackspace}, &seen);
  backend_.Click(P::kClose);
  Run();
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(seen, (Names{
                      "A[cme] 1",
                      "Ap[ple] 3",
                      // Backspace takes back the completion with the typed "p",
                      // then the "A": an empty entry names no vendor.
                      "A[cme] 1",
                      " 0",
                      // The blank after "acme" stays typed, so "t" continues it.
                      "A[cme] 1",
                      "Ac[me] 1",
                      "Acm[e] 1",
                      "Acme 1",
                      "Acme  1",
                      "Acme T[ools] 2",
                      // Backspace at the end of the whole name erases its last letter.
                      "Acme Tool[s] 2",
                  }));
}

TEST_F(TypeAheadEntryTest, ArrowsStepThroughTheNamesAndOffTheEnds) {
  for (const char* name : {"Acme", "Apple", "Mozilla"}) ASSERT_EQ(AddVendor(name), 0);
  Names seen;
  backend_.Key(key::kTab);
  Keys({key::kDown, key::kDown, key::kDown, key::kDown, key::kUp, key::kUp}, &seen);
  Typed("a", &seen);
  Keys({key::kUp, key::kDown}, &seen);
  backend_.Click(P::kClose);
  Run();
  EXPECT_EQ(seen, (Names{"[Acme] 1", "[Apple] 2", "[Mozilla] 3", " 0", "[Mozilla] 3", "[Apple] 2",
                         "A[cme] 1", " 0", "[Acme] 1"}));
}

TEST_F(TypeAheadEntryTest, AMismatchOpensTheBrowseToChooseOrEscape) {
  for (const char* name : {"Acme", "Apple", "Mozilla", "Zed"}) ASSERT_EQ(AddVendor(name), 0);
  Names seen;
  std::string highlighted, request_button;
  backend_.Key(key::kTab);
  Typed("am", &seen);
  // The browse opened in select mode, at the first name not below "am".
  backend_.Then([&](ui::Window& w) {
    highlighted = Highlighted(w, VendorBrowse::kList);
    request_button = w.Text(VendorBrowse::kClose);
  });
  backend_.Click(VendorBrowse::kSelect);
  Note(&seen);
  // Escape from the browse: the entry shows again the vendor it names.
  backend_.Key(key::kEnd);
  Typed("q", &seen);
  backend_.Key(key::kEscape);
  Note(&seen);
  backend_.Key(key::kTab).Then([&](ui::Window& w) { seen.push_back(w.Text(0)); });
  backend_.Click(P::kClose);
  Run();
  EXPECT_EQ(backend_.beeps(), 0) << "a mismatch is silent";
  EXPECT_EQ(highlighted, "Apple");
  EXPECT_EQ(request_button, "&Cancel");
  EXPECT_EQ(seen, (Names{"A[cme] 1", "Vendors", "Apple 2", "Vendors", "Apple 2", "Pairs"}));
}

// Select all and type: the typed letter replaces the name and completes
// anew. A look-up left without a choice never leaves a name on screen that
// names no record: the linked one comes back, or nothing.
TEST_F(TypeAheadEntryTest, ReplacingTheTextCompletesAndACancelledLookupShowsTheLink) {
  for (const char* name : {"Acme", "Banking", "Mozilla"}) ASSERT_EQ(AddVendor(name), 0);
  Names seen;
  backend_.Key(key::kTab);
  Typed("m", &seen);
  Keys({key::kCtrl + 'A'}, &seen);
  Typed("b", &seen);
  backend_.Key(key::kShift + key::kHome);
  Note(&seen);
  Typed("x", &seen);  // no name begins with x: the browse opens
  backend_.Key(key::kEscape);
  Note(&seen);
  // From an empty entry, a cancelled look-up leaves it empty.
  backend_.Key(key::kCtrl + 'A').Key(key::kBackspace);
  Typed("q", &seen);
  backend_.Key(key::kEscape);
  Note(&seen);
  backend_.Click(P::kClose);
  Run();
  EXPECT_EQ(seen, (Names{"M[ozilla] 3", "[Mozilla] 3", "B[anking] 2", "[Banking] 2", "Vendors",
                         "Banking 2", "Vendors", " 0"}));
}

TEST_F(TypeAheadEntryTest, ANewRecordMadeFromTheLookupStartsWithWhatWasTyped) {
  for (const char* name : {"Acme", "Mozilla", "Zed"}) ASSERT_EQ(AddVendor(name), 0);
  ASSERT_EQ(AddCategory("Banking"), 0);
  Names seen;
  std::string highlighted, vendor_form_name, category_form_name;
  backend_.Key(key::kTab);
  // No vendor starts with "n": the browse opens at the nearest name.
  Typed("n", &seen);
  backend_.Then([&](ui::Window& w) { highlighted = Highlighted(w, VendorBrowse::kList); });
  backend_.Key(key::kInsert).Then([&](ui::Window& w) {
    vendor_form_name = HeadlessBackend::Shows(w, VendorForm::kName);
  });
  backend_.Key(key::kEnd).Type("ullsoft").Click(VendorForm::kOk).Key(key::kEnter);
  Note(&seen);
  // A category the same way, from its own kind's browse.
  backend_.Key(key::kTab);
  Typed("t", &seen, P::kCategory);
  backend_.Key(key::kInsert).Then([&](ui::Window& w) {
    category_form_name = HeadlessBackend::Shows(w, CategoryForm::kName);
  });
  backend_.Key(key::kEnd).Type("ravel").Click(CategoryForm::kOk).Key(key::kEnter);
  Note(&seen, P::kCategory);
  backend_.Click(P::kClose);
  Run();
  EXPECT_EQ(highlighted, "Zed");
  EXPECT_EQ(vendor_form_name, "n");
  EXPECT_EQ(category_form_name, "t");
  EXPECT_EQ(seen, (Names{"Vendors", "nullsoft 4", "Browsing Product Categories", "travel 2"}));
}

TEST_F(TypeAheadEntryTest, TheLookupButtonShowsWithThePairAndAltDownPressesIt) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddCategory("Email"), 0);
  ASSERT_EQ(AddKind("Bills", 2), 0);  // another kind: the filter keeps it out
  Names buttons, seen;
  auto note_buttons = [&](ui::Window& w) {
    buttons.push_back(std::to_string(w.FocusedControl()) + ":" +
                      (w.Visible(P::kVendorLookup) ? "v" : "-") +
                      (w.Visible(P::kCategoryLookup) ? "c" : "-"));
  };
  backend_.Then(note_buttons).Key(key::kAlt + key::kDown).Then(note_buttons);
  backend_.Key(key::kTab).Then(note_buttons).Key(key::kTab).Then(note_buttons);
  Keys({key::kDown, key::kDown, key::kDown}, &seen, P::kCategory);
  Typed("b", &seen, P::kCategory);
  Typed("i", &seen, P::kCategory);  // "Bills" is not a category: the browse opens
  backend_.Key(key::kEscape);       // and nothing picked, the linked "Banking" is back
  Note(&seen, P::kCategory);
  backend_.Key(key::kAlt + key::kDown);
  Note(&seen, P::kCategory);
  backend_.ClickRow(CategoryBrowse::kList, 1).Click(CategoryBrowse::kSelect);
  Note(&seen, P::kCategory);
  backend_.Key(key::kTab).Then(note_buttons);
  backend_.Click(P::kClose);
  Run();
  EXPECT_EQ(buttons, (Names{"2:--", "2:--", "5:v-", "7:-c", "10:--"}));
  EXPECT_EQ(seen,
            (Names{"[Banking] 1", "[Email] 2", " 0", "B[anking] 1", "Browsing Product Categories",
                   "Banking 1", "Browsing Product Categories", "Email 2"}));
}

TEST_F(TypeAheadEntryTest, CategoriesCompleteWithinTheirKindWhereverTheyStand) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddCategory("Email"), 0);
  ASSERT_EQ(AddCategory("Travel"), 0);
  ASSERT_EQ(AddKind("Email lists", 2), 0);  // last: its kind is left in the buffer
  Names seen;
  backend_.Key(key::kTab).Key(key::kTab);
  Typed("em", &seen, P::kCategory);
  Keys({key::kBackspace, key::kBackspace}, &seen, P::kCategory);
  Typed("t", &seen, P::kCategory);
  Keys({key::kUp, key::kDown, key::kDown}, &seen, P::kCategory);
  backend_.Click(P::kClose);
  Run();
  EXPECT_EQ(seen, (Names{"E[mail] 2", "Em[ail] 2", "E[mail] 2", " 0", "T[ravel] 3", "[Email] 2",
                         "[Travel] 3", " 0"}));
}

TEST_F(TypeAheadEntryTest, ADoubleClickOpensTheBrowse) {
  ASSERT_EQ(AddVendor("Acme"), 0);
  Names seen;
  backend_.Key(key::kTab).DoubleClick(P::kVendor);
  Note(&seen);
  backend_.Click(VendorBrowse::kSelect);
  Note(&seen);
  backend_.Click(P::kClose);
  Run();
  EXPECT_EQ(seen, (Names{"Vendors", "Acme 1"}));
}

TEST_F(TypeAheadEntryTest, WithoutTheLookupModeAMismatchIsRefusedWithASound) {
  for (const char* name : {"Acme", "Apple"}) ASSERT_EQ(AddVendor(name), 0);
  Names seen;
  backend_.Key(key::kTab);
  Typed("apx", &seen);
  Typed("x", &seen);
  backend_.Key(key::kUp);  // "Acme", all of it selected
  Typed("acme x", &seen);
  backend_.Click(P::kClose);
  Run(type_ahead::kHideButton | type_ahead::kExclamationSound);
  EXPECT_EQ(backend_.beeps(), 3);
  EXPECT_EQ(seen, (Names{"A[cme] 1", "Ap[ple] 2", "Ap[ple] 2", "Ap[ple] 2",
                         // A typed blank stays when the letter after it is refused.
                         "A[cme] 1", "Ac[me] 1", "Acm[e] 1", "Acme 1", "Acme  1", "Acme  1"}));
}

TEST_F(TypeAheadEntryTest, TwoHundredVendors) {
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Vendor %03d", i);
    ASSERT_EQ(AddVendor(name), 0);
  }
  Names seen;
  backend_.Key(key::kTab);
  Typed("vendor 15", &seen);
  Keys({key::kDown, key::kUp, key::kUp}, &seen);
  backend_.Key(key::kEnd);
  Typed("x", &seen);
  backend_.Key(key::kDown).Key(key::kDown).Click(VendorBrowse::kSelect);
  Note(&seen);
  backend_.Click(P::kClose);
  Run();
  ASSERT_EQ(seen.size(), 14u);
  EXPECT_EQ(seen[0], "V[endor 000] 1");
  EXPECT_EQ(seen[8], "Vendor 15[0] 151");
  EXPECT_EQ(seen[9], "[Vendor 151] 152");
  EXPECT_EQ(seen[10], "[Vendor 150] 151");
  EXPECT_EQ(seen[11], "[Vendor 149] 150");
  EXPECT_EQ(seen[12], "Vendors");
  EXPECT_EQ(seen[13], "Vendor 152 153") << "the browse started at \"Vendor 150\"";
}

}  // namespace
}  // namespace vaultara::app
