// Whole sessions with the program, from its main procedure to its exit code,
// as a person has them: the login, the main window and every window opened
// from it, by keys, typing, clicks and the answers to boxes. The password
// file is read afterwards from outside the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/category_browse.h"
#include "app/windows/category_form.h"
#include "app/windows/entry_form.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "store/diagnostics/file_info.h"
#include "tests/app/windows/new_file_steps.h"
#include "tests/app/windows/program_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using ui::HeadlessBackend;
using M = MainWindow;
using E = EntryForm;
using L = LoginWindow;
using Names = std::vector<std::string>;

// 31 March 2027 as a day number (day 4 is 1 January 1801).
constexpr int32_t k31March2027 = 82638;

class ProgramSessionTest : public ProgramTestOn<HeadlessBackend> {
 protected:
  int RunProgram(const std::string& initial_file = {}) {
    const int exit_code = ProgramTestOn::RunProgram(initial_file);
    EXPECT_EQ(backend_.steps_left(), 0u) << "the program ended before the script did";
    return exit_code;
  }

  // What a window shows at this point of the script, in a few words: its
  // title, and for the main window its tab's entry, its list and the
  // highlighted row.
  struct Shown {
    std::string title, category, vendor, highlighted, details;
    Names names;
  };
  void Look(Shown* shown) {
    backend_.Then([shown](ui::Window& w) {
      shown->title = w.Shows(0);
      if (w.List(M::kList) == nullptr) return;
      shown->category = HeadlessBackend::Shows(w, M::kCategory);
      shown->vendor = HeadlessBackend::Shows(w, M::kVendor);
      shown->names = Column(w, M::kList);
      shown->highlighted = Highlighted(w, M::kList);
      shown->details = HeadlessBackend::Shows(w, M::kDetails);
    });
  }
  void Note(int control, std::string* shown) {
    backend_.Then([=](ui::Window& w) { *shown = HeadlessBackend::Shows(w, control); });
  }
  // The login's steps when it offers the right file: the password, OK.
  void LogIn(const std::string& password) {
    backend_.Type(password).Click(L::kOk);
    ConfirmIfNew(backend_, password);
  }
  // In the login: another file name typed over the one offered, then the
  // password.
  void LogInTo(const std::string& file, const std::string& password) {
    backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Type(file);
    backend_.Key(key::kTab).Key(key::kTab).Type(password).Click(L::kOk);
    ConfirmIfNew(backend_, password);
  }
};

TEST_F(ProgramSessionTest, AFirstRunCreatesTheFileAndItsFirstEntriesWithNewCategoryAndVendor) {
  const std::string created = PathOf("default.vapwd");
  std::string offered, vendor_shown, category_shown, date_shown, blank_date_shown;
  std::string vendor_completed, category_completed;
  Shown first, added, second, by_category, by_vendor, all;
  backend_.Then([&](ui::Window& w) { offered = HeadlessBackend::Shows(w, L::kFileName); });
  LogIn(kPassword);
  Look(&first);
  // An entry whose vendor and category do not exist yet: a letter no vendor
  // begins with opens the vendors, where the person adds and selects one.
  backend_.Key(key::kInsert).Type("Savings").Key(key::kTab).Type("A");
  backend_.Key(key::kInsert).Type("Acme Bank");
  backend_.Click(VendorForm::kEmail).Type("help@acme.example");
  backend_.Click(VendorForm::kUrl).Type("https://acme.example").Click(VendorForm::kOk);
  backend_.Click(VendorBrowse::kSelect);
  Note(E::kVendor, &vendor_shown);
  // The same for the category.
  backend_.Key(key::kTab).Type("B");
  backend_.Key(key::kInsert).Type("Banking").Key(key::kTab).Type("Banks and cards");
  backend_.Click(CategoryForm::kOk).Click(CategoryBrowse::kSelect);
  Note(E::kCategory, &category_shown);
  backend_.Key(key::kTab).Type("ann").Key(key::kTab).Type("s3cret!").Key(key::kTab);
  backend_.Type("03/31/27").Key(key::kTab);
  Note(E::kExpiryDate, &date_shown);
  backend_.Click(E::kOk);
  Look(&added);
  // An entry with neither category nor vendor nor expiry date.
  backend_.Key(key::kInsert).Type("Door code").Key(key::kTab).Key(key::kTab).Key(key::kTab);
  backend_.Key(key::kTab).Type("4711").Key(key::kTab);
  Note(E::kExpiryDate, &blank_date_shown);
  backend_.Click(E::kOk);
  Look(&second);
  // An entry whose vendor and category now complete as they are typed.
  backend_.Key(key::kInsert).Type("Card PIN").Key(key::kTab).Type("a");
  Note(E::kVendor, &vendor_completed);
  backend_.Key(key::kTab).Type("b");
  Note(E::kCategory, &category_completed);
  backend_.Click(E::kOk);
  backend_.ChooseTab(M::kCategoryTab);
  Look(&by_category);
  backend_.ChooseTab(M::kVendorTab);
  Look(&by_vendor);
  backend_.ChooseTab(M::kAllTab).ClickRow(M::kList, 2);
  Look(&all);
  backend_.Click(M::kExit);

  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(offered, created) << "no settings yet: a file in the current folder";
  EXPECT_EQ(first.title, "Vaultara Password Manager - [" + created + "]");
  EXPECT_TRUE(first.names.empty());
  EXPECT_EQ(vendor_shown, "Acme Bank");
  EXPECT_EQ(category_shown, "Banking");
  EXPECT_EQ(date_shown, "03/31/27");
  EXPECT_EQ(blank_date_shown, "");
  EXPECT_EQ(added.names, (Names{"Savings"}));
  EXPECT_EQ(Detail(added.details, "Category:"), "Banking");
  EXPECT_EQ(Detail(added.details, "Vendor:"), "Acme Bank");
  EXPECT_EQ(Detail(added.details, "Expires:"), "03/31/27");
  EXPECT_EQ(second.names, (Names{"Door code", "Savings"}));
  EXPECT_EQ(second.highlighted, "Door code");
  EXPECT_EQ(Detail(second.details, "Expires:"), "") << "no expiry date shows blank";
  EXPECT_EQ(vendor_completed, "Acme Bank");
  EXPECT_EQ(category_completed, "Banking");
  // The tabs start with no category and no vendor chosen: the entries
  // without one.
  EXPECT_EQ(by_category.category, M::kNoCategory);
  EXPECT_EQ(by_category.names, (Names{"Door code"}));
  EXPECT_EQ(by_vendor.vendor, M::kNoVendor);
  EXPECT_EQ(by_vendor.names, (Names{"Door code"}));
  EXPECT_EQ(all.names, (Names{"Card PIN", "Door code", "Savings"}));
  EXPECT_EQ(all.highlighted, "Savings");

  // The file, read from outside: protected, with what the windows showed.
  EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), created));
  path_ = created;
  EXPECT_EQ(StoredColumn("Vendors", "VEN:NAME"), (Names{"\"Acme Bank\""}));
  EXPECT_EQ(StoredColumn("Vendors", "VEN:EMAIL"), (Names{"\"help@acme.example\""}));
  EXPECT_EQ(StoredColumn("Types", "TYP:NAME"), (Names{"\"Banking\""}));
  EXPECT_EQ(StoredColumn("Types", "TYP:TYPETYPE"), (Names{"1"}));
  EXPECT_EQ(StoredColumn("Products", "PRO:NAME"),
            (Names{"\"Savings\"", "\"Door code\"", "\"Card PIN\""}));
  EXPECT_EQ(StoredColumn("Products", "PRO:VENSYSID"), (Names{"1", "0", "1"}));
  EXPECT_EQ(StoredColumn("Products", "PRO:TYPSYSID"), (Names{"1", "0", "1"}));
  EXPECT_EQ(StoredColumn("Products", "PRO:EXPIREDATE"),
            (Names{std::to_string(k31March2027), "0", "0"}));
  EXPECT_EQ(StoredColumn("Products", "PRO:PASSWORD"), (Names{"\"s3cret!\"", "\"4711\"", "\"\""}));
  // The run is remembered: the file first among the recent ones, and the
  // settings' catalogue written at the end.
  EXPECT_EQ(Setting("MRU", "File1"), created);
  EXPECT_EQ(Setting("__Dont_Touch_Me__", "Sectors"), "0");
}

TEST_F(ProgramSessionTest, ADayWithAFileFilteringChangingDeletingAndOpeningAnotherOne) {
  ASSERT_EQ(AddCategory("Banking"), 0);                                               // 1
  ASSERT_EQ(AddCategory("Mail"), 0);                                                  // 2
  ASSERT_EQ(AddVendor("Acme Bank", "help@acme.example", "https://acme.example"), 0);  // 1
  ASSERT_EQ(AddEntry("Checking", 1, 1), 0);                                           // 1
  ASSERT_EQ(AddEntry("inbox", 2, 0), 0);                                              // 2
  ASSERT_EQ(AddEntry("savings", 1, 1), 0);                                            // 3
  ASSERT_EQ(AddEntry("chess club", 0, 0), 0);                                         // 4
  std::string offered_again;
  Shown opened, filtered, unfiltered, moved, deleted, reopened;
  LogIn(kPassword);
  Look(&opened);
  // The filter on "All Passwords" keeps the names that start with it.
  backend_.Click(M::kLocator).Type("ch").Key(key::kTab);
  Look(&filtered);
  backend_.Click(M::kList).Key(key::kBackspace).Key(key::kBackspace);
  Look(&unfiltered);
  // A new name that sorts last: the list follows the entry there.
  backend_.ClickRow(M::kList, 0).Key(key::kCtrl + key::kEnter);
  backend_.Key(key::kHome).Type("Zero-fee ").Click(E::kOk);
  Look(&moved);
  // The mail entry goes, after the question.
  backend_.ClickRow(M::kList, 1).Key(key::kDelete).AnswerMessage(button::kYes);
  Look(&deleted);
  // "Banking" still has entries and stays; "Mail" has none left and goes.
  backend_.Click(M::kCategories).Key(key::kDelete).AnswerMessage(button::kYes);
  backend_.AnswerMessage(button::kOk);
  backend_.Key(key::kDown).Key(key::kDelete).AnswerMessage(button::kYes);
  backend_.Click(CategoryBrowse::kClose);
  // Another password file: a wrong password, a cancelled login, "Try
  // again?" Yes, and the right password.
  backend_.Click(M::kOpenAnother).Then([&](ui::Window& w) {
    offered_again = HeadlessBackend::Shows(w, L::kFileName);
  });
  backend_.Type("wrong").Click(L::kOk).AnswerMessage(button::kOk);
  backend_.Click(L::kCancel).AnswerMessage(button::kYes);
  LogIn(kPassword);
  Look(&reopened);
  // Once more, and this time the person declines: the program ends.
  backend_.Click(M::kOpenAnother).Click(L::kCancel).AnswerMessage(button::kNo);

  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(opened.title, "Vaultara Password Manager - [" + path_ + "]");
  EXPECT_EQ(opened.names, (Names{"Checking", "chess club", "inbox", "savings"}));
  EXPECT_EQ(filtered.names, (Names{"Checking", "chess club"}));
  EXPECT_EQ(unfiltered.names, opened.names);
  EXPECT_EQ(moved.names, (Names{"chess club", "inbox", "savings", "Zero-fee Checking"}));
  EXPECT_EQ(moved.highlighted, "Zero-fee Checking");
  EXPECT_EQ(Detail(moved.details, "Name:"), "Zero-fee Checking");
  EXPECT_EQ(deleted.names, (Names{"chess club", "savings", "Zero-fee Checking"}));
  EXPECT_EQ(offered_again, path_);
  EXPECT_EQ(reopened.title, opened.title);
  EXPECT_EQ(reopened.names, deleted.names);
  EXPECT_EQ(Titles(),
            (Names{"Confirm Delete", "Confirm Delete", "Referential Integrity Delete Error",
                   "Confirm Delete", "Invalid Password", "Try again?", "Try again?"}));

  EXPECT_EQ(StoredColumn("Products", "PRO:SYSID"), (Names{"1", "3", "4"}));
  EXPECT_EQ(StoredColumn("Products", "PRO:NAME"),
            (Names{"\"Zero-fee Checking\"", "\"savings\"", "\"chess club\""}));
  EXPECT_EQ(StoredColumn("Products", "PRO:TYPSYSID"), (Names{"1", "1", "0"}));
  EXPECT_EQ(StoredColumn("Types", "TYP:NAME"), (Names{"\"Banking\""}));
  EXPECT_EQ(Setting("MRU", "File1"), path_);
}

}  // namespace
}  // namespace vaultara::app
