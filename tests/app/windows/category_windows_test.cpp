// The category browse and form as a person uses them: keys, typing, clicks
// and the answers to their boxes, over a real password file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/category_browse.h"
#include "app/windows/category_form.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using B = CategoryBrowse;
using F = CategoryForm;
using Names = std::vector<std::string>;

// Each test queues its keys, typing, clicks, message answers and checks on backend_ first, and
// only then calls Browse or UpdateCategory, which plays them back against the windows as they
// open.
class CategoryWindowsTest : public TableWindowsTest {
 protected:
  // Runs the browse over the categories of kind 1 with the request.
  uint8_t Browse(uint8_t request = framework::RequestNone) {
    // The browse reads its kind from this buffer field; new categories made from the list are then
    // stored with TYP:TYPETYPE 1, as the dump in the first test shows.
    g_.dictionary.typ.SetLong("TYP:TYPETYPE", kCategoryKind);
    // The global request chooses the mode: RequestSelect shows Select and a Cancel button,
    // RequestView runs no form, and RequestNone is the plain browse.
    framework::Global().request = request;
    const uint8_t response = BrowseCategories(engine_, g_);
    // A step still left means the window closed before the queued script was played out.
    EXPECT_EQ(backend_.steps_left(), 0u);
    return response;
  }
  // From the list: Insert, the name and description typed, OK.
  void Insert(const std::string& name, const std::string& description) {
    backend_.Key(key::kInsert).Type(name).Key(key::kTab).Type(description).Click(F::kOk);
  }
  void ExpectList(const Names& names, const std::string& highlighted, const char* trace) {
    // The lambda captures by value because it runs later, during Browse, after ExpectList has
    // returned.
    backend_.Then([=](ui::Window& w) {
      SCOPED_TRACE(trace);
      EXPECT_EQ(Column(w, B::kList), names);
      EXPECT_EQ(Highlighted(w, B::kList), highlighted);
    });
  }
};

TEST_F(CategoryWindowsTest, AddedCategoriesAreListedByNameAndStoredAsShown) {
  std::string form_title, message, described;
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(w.Text(0), "Browsing Product Categories");
    EXPECT_EQ(w.Frame().width, 242);
    EXPECT_EQ(w.Frame().height, 121);
    EXPECT_EQ(w.Text(B::kClose), "&Close");
    // The Insert, Change and Delete buttons are hidden, yet the tests reach the same actions
    // through the keys.
    EXPECT_TRUE(w.Hidden(B::kSelect));
    for (int hidden : {B::kInsert, B::kChange, B::kDelete}) EXPECT_TRUE(w.Hidden(hidden));
    EXPECT_EQ(w.Text(B::kHelp), "&Help");
  });
  backend_.Key(key::kInsert).Then([&](ui::Window& w) {
    form_title = w.Text(0);
    message = ui::HeadlessBackend::Shows(w, F::kActionMessage);
    EXPECT_EQ(w.Frame().width, 289);
    EXPECT_EQ(w.Frame().height, 56);
    EXPECT_EQ(w.FocusedControl(), F::kName);
  });
  backend_.Type("Web sites").Key(key::kTab).Type("Logins for web sites").Click(F::kOk);
  Insert("banking", "Banks and cards");
  Insert("Email", "");
  // The list is ordered by name without regard to case, so "banking" comes before "Email"; the
  // highlight stays on the last one added.
  ExpectList({"banking", "Email", "Web sites"}, "Email", "three added");
  backend_.Then([&](ui::Window& w) { EXPECT_EQ(Column(w, B::kList, 1)[0], "Banks and cards"); });
  backend_.Click(B::kClose);
  // Close answers ResponseCancelled even after three categories have been stored.
  EXPECT_EQ(Browse(), framework::ResponseCancelled);
  EXPECT_EQ(form_title, "Update Product Categories");
  EXPECT_EQ(message, "Record will be Added");
  EXPECT_TRUE(backend_.messages().empty());
  // Numbered one past the highest, kind 1 from the list's range, parent 0.
  EXPECT_EQ(Dump("Types"),
            (Names{"{\"TYP:SYSID\": 1, \"TYP:PARENTS\": 0, \"TYP:TYPETYPE\": 1, \"TYP:NAME\": "
                   "\"Web sites\", \"TYP:DESCRIPTION\": \"Logins for web sites\"}",
                   "{\"TYP:SYSID\": 2, \"TYP:PARENTS\": 0, \"TYP:TYPETYPE\": 1, \"TYP:NAME\": "
                   "\"banking\", \"TYP:DESCRIPTION\": \"Banks and cards\"}",
                   "{\"TYP:SYSID\": 3, \"TYP:PARENTS\": 0, \"TYP:TYPETYPE\": 1, \"TYP:NAME\": "
                   "\"Email\", \"TYP:DESCRIPTION\": \"\"}"}));
}

TEST_F(CategoryWindowsTest, ADuplicateNameInAnotherCaseIsRefusedAndTheFormStays) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  std::string still_open;
  // "BANKING" clashes with "Banking" regardless of case, so OK raises the duplicate key message
  // and, once it is answered, the form stays open.
  backend_.Key(key::kInsert).Type("BANKING").Click(F::kOk).AnswerMessage(button::kOk);
  backend_.Then([&](ui::Window& w) { still_open = w.Text(0); });
  // Cancel on a changed form asks whether to save the record; No throws the typed name away.
  backend_.Click(F::kCancel).AnswerMessage(button::kNo);
  ExpectList({"Banking"}, "Banking", "after the refusal");
  backend_.Click(B::kClose);
  Browse();
  EXPECT_EQ(still_open, "Update Product Categories");
  ASSERT_EQ(Titles(), (Names{"Duplicate Key Error", "Save Record"}));
  EXPECT_EQ(Dump("Types").size(), 1u);
}

TEST_F(CategoryWindowsTest, ARefusedNewCategoryCancelledLeavesTheOthersAsTheyWere) {
  ASSERT_EQ(AddCategory("Banking", "Banks"), 0);
  ASSERT_EQ(AddCategory("Shops", "Online shops"), 0);
  // Category 1 is the entry's category here, so the refused twins sit beside a category that is in
  // use.
  ASSERT_EQ(AddEntry("My bank", 1, 0), 0);  // in use
  const Names before = Dump("Types");
  for (const char* twin : {"BANKING", "shops"}) {
    SCOPED_TRACE(twin);
    backend_.Key(key::kInsert).Type(twin).Click(F::kOk).AnswerMessage(button::kOk);
    backend_.Click(F::kCancel).AnswerMessage(button::kNo);
    // After each refusal and cancel, the highlight goes back to the first row, not to where the
    // typed twin would have sorted.
    ExpectList({"Banking", "Shops"}, "Banking", "after the cancel");
    backend_.Click(B::kClose);
    Browse();
  }
  EXPECT_EQ(Titles(),
            (Names{"Duplicate Key Error", "Save Record", "Duplicate Key Error", "Save Record"}));
  EXPECT_EQ(Dump("Types"), before);
}

TEST_F(CategoryWindowsTest, ChangeAndTheHistoryKeyThroughTheKeys) {
  ASSERT_EQ(AddCategory("Banking", "Banks"), 0);
  ASSERT_EQ(AddCategory("Shops", "Online shops"), 0);
  std::string change_message, recalled;
  // Ctrl+Enter changes the highlighted category.
  backend_.Key(key::kCtrl + key::kEnter).Then([&](ui::Window& w) {
    change_message = ui::HeadlessBackend::Shows(w, F::kActionMessage);
  });
  // Focus starts on the name, so Tab reaches the description before it is retyped.
  backend_.Key(key::kTab).Type("Banks and cards").Click(F::kOk);
  // A new category recalls the last one completed.
  backend_.Key(key::kInsert).Key(key::kCtrl + key::kApostrophe).Then([&](ui::Window& w) {
    recalled = ui::HeadlessBackend::Shows(w, F::kName);
  });
  backend_.Click(F::kCancel).AnswerMessage(button::kNo);
  backend_.Click(B::kClose);
  Browse();
  EXPECT_EQ(change_message, "Record will be Changed");
  // The changed Banking record is the last one completed, so it is what Ctrl+Apostrophe brings
  // back into the new form's name.
  EXPECT_EQ(recalled, "Banking");
  const Names stored = Dump("Types");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NE(stored[0].find("\"TYP:DESCRIPTION\": \"Banks and cards\""), std::string::npos);
  EXPECT_NE(stored[1].find("\"TYP:NAME\": \"Shops\""), std::string::npos);
}

TEST_F(CategoryWindowsTest, ATypedLetterMovesToTheNextCategoryStartingWithIt) {
  for (const char* name : {"alpha", "Bank", "bills", "Cards", "Games"}) {
    ASSERT_EQ(AddCategory(name), 0);
  }
  backend_.Type("b");
  ExpectList({"alpha", "Bank", "bills", "Cards", "Games"}, "Bank", "b");
  // Typing the same letter again, in either case, moves on from Bank to the next name starting
  // with it.
  backend_.Type("B");
  ExpectList({"alpha", "Bank", "bills", "Cards", "Games"}, "bills", "b again");
  backend_.Type("d");  // none starts with d: the first at or after it
  ExpectList({"alpha", "Bank", "bills", "Cards", "Games"}, "Games", "d");
  backend_.Click(B::kClose);
  Browse();
}

TEST_F(CategoryWindowsTest, ACategoryInUseIsKeptUntilItsEntryIsGone) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddEntry("My bank", 1, 0), 0);
  // Yes answers the delete confirmation and OK the refusal that follows, because an entry still
  // refers to the category.
  backend_.Key(key::kDelete).AnswerMessage(button::kYes).AnswerMessage(button::kOk);
  ExpectList({"Banking"}, "Banking", "refused");
  backend_.Click(B::kClose);
  Browse();
  ASSERT_EQ(Titles().size(), 2u);
  EXPECT_EQ(Titles()[0], "Confirm Delete");
  EXPECT_NE(backend_.messages()[1].text.find("This record is referenced from the file"),
            std::string::npos);
  EXPECT_NE(backend_.messages()[1].text.find("This record cannot be deleted while these "
                                             "references exist."),
            std::string::npos);
  EXPECT_EQ(Dump("Types").size(), 1u);

  ASSERT_EQ(RemoveEntries(), 0);
  backend_.Key(key::kDelete).AnswerMessage(button::kYes);
  // With the list empty the highlight reads "(none)".
  ExpectList({}, "(none)", "deleted");
  backend_.Click(B::kClose);
  Browse();
  EXPECT_TRUE(Dump("Types").empty());
}

TEST_F(CategoryWindowsTest, SelectModeOffersSelectAndCancelAndHandsBackTheChoice) {
  for (const char* name : {"Banking", "Email", "Shops"}) ASSERT_EQ(AddCategory(name), 0);
  backend_.Then([](ui::Window& w) {
    EXPECT_EQ(w.Text(B::kClose), "&Cancel");
    EXPECT_FALSE(w.Hidden(B::kSelect));
    EXPECT_FALSE(w.Disabled(B::kSelect));
  });
  // Rows count from 0, so row 2 of Banking, Email and Shops is Shops, with SYSID 3.
  backend_.ClickRow(B::kList, 2).Click(B::kSelect);
  EXPECT_EQ(Browse(framework::RequestSelect), framework::ResponseCompleted);
  EXPECT_EQ(framework::Global().response, framework::ResponseCompleted);
  // The chosen record is handed back through the typ buffer, which the caller reads after Browse
  // returns.
  EXPECT_EQ(g_.dictionary.typ.GetText("TYP:NAME"), "Shops");
  EXPECT_EQ(g_.dictionary.typ.GetLong("TYP:SYSID"), 3);

  // A double click selects too; Cancel leaves the buffer as it was.
  g_.dictionary.typ.SetText("TYP:NAME", "");
  backend_.DoubleClickRow(B::kList, 1);
  EXPECT_EQ(Browse(framework::RequestSelect), framework::ResponseCompleted);
  EXPECT_EQ(g_.dictionary.typ.GetText("TYP:NAME"), "Email");
  // Cancel leaves the buffer holding Email from the double click, even though row 0 was
  // highlighted.
  backend_.ClickRow(B::kList, 0).Click(B::kClose);
  EXPECT_EQ(Browse(framework::RequestSelect), framework::ResponseCancelled);
  EXPECT_EQ(g_.dictionary.typ.GetText("TYP:NAME"), "Email");
}

TEST_F(CategoryWindowsTest, TheFormOpenedToViewSavesNothing) {
  ASSERT_EQ(AddCategory("Banking", "Banks"), 0);
  std::string message, name;
  backend_.Then([&](ui::Window& w) {
    message = ui::HeadlessBackend::Shows(w, F::kActionMessage);
    name = ui::HeadlessBackend::Shows(w, F::kName);
  });
  // The typed text and OK are queued to show that a view form ignores edits and saves nothing.
  backend_.Type("Changed").Click(F::kOk);
  ASSERT_EQ(g_.typ_guard.Open(), 0);
  g_.dictionary.typ.SetLong("TYP:SYSID", 1);
  // The form shows what is in the buffer, so record 1 is fetched by its key into the buffer while
  // the table is open, before UpdateCategory runs.
  ASSERT_EQ(g_.typ.Fetch(g_.dictionary.typ.Key("TYP:K__")), 0);
  framework::Global().request = framework::RequestView;
  EXPECT_EQ(UpdateCategory(engine_, g_), framework::ResponseCancelled);
  g_.typ_guard.Close();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(message, "View Record");
  EXPECT_EQ(name, "Banking");
  EXPECT_TRUE(backend_.messages().empty());
  const Names stored = Dump("Types");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].find("\"TYP:NAME\": \"Banking\""), std::string::npos);
}

TEST_F(CategoryWindowsTest, ABrowseOpenedToViewRunsNoForm) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  // Insert, Ctrl+Enter and Delete all reach a view-only browse, and none of them opens a form or a
  // message.
  backend_.Key(key::kInsert).Key(key::kCtrl + key::kEnter).Key(key::kDelete);
  ExpectList({"Banking"}, "Banking", "nothing ran");
  backend_.Click(B::kClose);
  EXPECT_EQ(Browse(framework::RequestView), framework::ResponseCancelled);
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(Dump("Types").size(), 1u);
}

}  // namespace
}  // namespace vaultara::app
