/*
 * These tests drive a view manager over a real password file, where entries are joined to their
 * vendor and category names. They check how sort orders are built from keys and how named filters
 * and ranges combine into the view's filter text. They also read entries forward and backward, and
 * check how open and read failures reach the user. The fixture adds two categories, two vendors
 * and six entries, some with a zero id so their joined names come back blank. Teardown closes the
 * view and kills the manager before the view they use is destroyed.
 */
#include "framework/window/view_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/expressions/expression_scope.h"
#include "data/views/view.h"
#include "tests/framework/data/password_file.h"

namespace vaultara::framework {
namespace {

// The main window's list over a real password file: entries joined to their
// vendor and category through the aliases, driven by a view manager whose
// primary table is PRO.
using Rows = std::vector<std::string>;

class ViewManagerTest : public PasswordFileTest {
 protected:
  // AddEntry takes the name, the category and then the vendor, each by the number noted beside its
  // Add call; 0 matches nothing, which is why archive has no category and it's mine has no vendor.
  void SetUp() override {
    PasswordFileTest::SetUp();
    data::PushScope(false);
    ASSERT_EQ(f().pro_guard.Open(), 0);
    ASSERT_EQ(AddCategory("Banking"), 0);  // 1
    ASSERT_EQ(AddCategory("Mail"), 0);     // 2
    ASSERT_EQ(AddVendor("Acme Bank"), 0);  // 1
    ASSERT_EQ(AddVendor("Postbox"), 0);    // 2
    ASSERT_EQ(AddEntry("savings", 1, 1), 0);
    ASSERT_EQ(AddEntry("Checking", 1, 1), 0);
    ASSERT_EQ(AddEntry("inbox", 2, 2), 0);
    ASSERT_EQ(AddEntry("loose note", 0, 0), 0);
    ASSERT_EQ(AddEntry("archive", 0, 2), 0);
    ASSERT_EQ(AddEntry("it's mine", 2, 0), 0);

    // Both joins read the alias tables VENA and TYPA, so ReadOn takes the joined names from the
    // alias records and not from VEN or TYP.
    data::ViewJoin vendor;
    vendor.child.file = &d().vena.file;
    vendor.key = &d().vena.Key("VENA:K__");
    vendor.parent_fields = {2};  // PRO:VENSYSID
    data::ViewJoin category;
    category.child.file = &d().typa.file;
    category.key = &d().typa.Key("TYPA:K__");
    category.parent_fields = {3};  // PRO:TYPSYSID
    declaration_.primary.file = &d().pro.file;
    declaration_.primary.joins = {vendor, category};
    view_ = std::make_unique<data::View>(declaration_);
    manager_.Initialise(*view_, f().pro_guard);
    // Starts every test with no error state left over from the setup above.
    data::ClearErrors();
  }
  // The manager holds a reference to *view_, so it is closed and killed before view_ is reset, and
  // the PRO guard closes only after that.
  void TearDown() override {
    manager_.CloseView();
    manager_.Kill();
    view_.reset();
    f().pro_guard.Close();
    data::PopScope();
    PasswordFileTest::TearDown();
  }

  data::KeyControlBlock& Key(const char* name) { return d().pro.Key(name); }
  const data::FieldDescriptor& Field(const char* name) { return d().pro.Field(name); }

  // The rows from the manager's position on, as "entry|vendor|category".
  std::vector<std::string> ReadOn(bool forward = true) {
    std::vector<std::string> rows;
    // Any level other than LevelBenign ends the loop, so the end of the rows and a failed read
    // both just end the list.
    while ((forward ? manager_.ReadNext() : manager_.ReadPrevious()) == LevelBenign) {
      rows.push_back(d().pro.GetText("PRO:NAME") + "|" + d().vena.GetText("VENA:NAME") + "|" +
                     d().typa.GetText("TYPA:NAME"));
    }
    return rows;
  }
  std::vector<std::string> AllRows(bool forward = true) {
    manager_.PositionAtStart();
    return ReadOn(forward);
  }

  data::ViewDeclaration declaration_;
  std::unique_ptr<data::View> view_;
  ViewManager manager_;
};

// Sort orders are numbered from 1 in the order they are defined, and the first one defined becomes
// active. SelectSortOrder returns false when nothing changes: 0 stands for 1, which is already
// active, and 3 is out of range.
TEST_F(ViewManagerTest, SortOrdersGiveTheirKeysOrderInTheKeysOwnCase) {
  EXPECT_EQ(manager_.DefineSortOrder(Key("PRO:K_NAME")), 1);
  EXPECT_EQ(manager_.DefineSortOrder(Key("PRO:K_TYPNAME")), 2);
  EXPECT_EQ(manager_.Active()->Order, "LOWER(PRO:NAME)");
  EXPECT_EQ(manager_.FreeComponentName(), "UPPER(PRO:NAME)");
  EXPECT_EQ(manager_.FreeComponentIndex(), 1);
  EXPECT_FALSE(manager_.SelectSortOrder(0)) << "0 means 1, which is active";
  EXPECT_FALSE(manager_.SelectSortOrder(3)) << "there is no third";
  EXPECT_TRUE(manager_.SelectSortOrder(2));
  EXPECT_EQ(manager_.Active()->Order, "PRO:TYPSYSID,LOWER(PRO:NAME)");

  // ExtendOrderText adds a comma and then its text. A leading '*' makes the rest of the text
  // replace the whole order. After PutOrderText("") the new part stands alone, with no comma.
  manager_.ExtendOrderText("PRO:SYSID");
  EXPECT_EQ(manager_.Active()->Order, "PRO:TYPSYSID,LOWER(PRO:NAME),PRO:SYSID");
  manager_.ExtendOrderText("*-PRO:SYSID");
  EXPECT_EQ(manager_.Active()->Order, "-PRO:SYSID");
  manager_.PutOrderText("");
  manager_.ExtendOrderText("PRO:VENSYSID");
  EXPECT_EQ(manager_.Active()->Order, "PRO:VENSYSID");
}

// Each named filter goes into the filter text in parentheses, joined by AND. Clearing "5 Standard"
// removes the filter that was put without a name, which shows that "5 Standard" is the default
// name.
TEST_F(ViewManagerTest, NamedFiltersAndRangesMakeTheViewFilter) {
  manager_.DefineSortOrder(Key("PRO:K_TYPNAME"));
  manager_.PutNamedFilter("", "4 Nothing");
  EXPECT_TRUE(manager_.Active()->Filter == nullptr || manager_.Active()->Filter->empty());
  manager_.PutNamedFilter("SUB(UPPER(PRO:NAME),1,2) = 'IN'", "3 Locator");
  manager_.PutNamedFilter("PRO:VENSYSID <> 0");
  EXPECT_EQ(manager_.ViewFilterText(), "(PRO:VENSYSID <> 0) AND (SUB(UPPER(PRO:NAME),1,2) = 'IN')");
  manager_.PutNamedFilter("", "5 Standard");
  EXPECT_EQ(manager_.ViewFilterText(), "(SUB(UPPER(PRO:NAME),1,2) = 'IN')");

  // A range on the current value of the second component: both components
  // fixed, the quote of the name doubled.
  d().pro.SetLong("PRO:TYPSYSID", 7);
  d().pro.SetText("PRO:NAME", "it's");
  // Ranging on the name, the second component, fixes every component up to it at its current
  // buffer value: TYPSYSID = 7, then UPPER('it''s') with the quote doubled. That leaves no free
  // component, so the index is 0 and the name is empty.
  manager_.LimitRange(Field("PRO:NAME"));
  EXPECT_EQ(manager_.ViewFilterText(),
            "PRO:TYPSYSID = 7 AND UPPER(PRO:NAME) = UPPER('it''s') AND "
            "(SUB(UPPER(PRO:NAME),1,2) = 'IN')");
  EXPECT_EQ(manager_.FreeComponentIndex(), 0) << "no component is left free";
  EXPECT_EQ(manager_.FreeComponentName(), "");

  // Between two variables, and what a change of either does.
  int32_t low = 1;
  int32_t high = 2;
  manager_.PutNamedFilter("", "3 Locator");
  // The limits refer to the two variables and are not copied. The free component becomes 2, the
  // name after the ranged TYPSYSID. RefreshRangeLimits returns true only if a value has changed
  // since it was last read, and it takes low 1, high -3 without complaint.
  manager_.LimitRange(Field("PRO:TYPSYSID"), AnyValue::Refer(low), AnyValue::Refer(high));
  EXPECT_EQ(manager_.ViewFilterText(), "PRO:TYPSYSID >= 1 AND PRO:TYPSYSID <= 2");
  EXPECT_EQ(manager_.FreeComponentIndex(), 2);
  EXPECT_FALSE(manager_.RefreshRangeLimits());
  high = -3;
  EXPECT_TRUE(manager_.RefreshRangeLimits());
  EXPECT_EQ(manager_.ViewFilterText(), "PRO:TYPSYSID >= 1 AND PRO:TYPSYSID <= -3");
}

TEST_F(ViewManagerTest, ReadsAllEntriesByNameBothWaysWithBlankJoinedFields) {
  manager_.DefineSortOrder(Key("PRO:K_NAME"));
  // Sorting ignores case, so Checking comes between archive and inbox. Missing joins read back as
  // empty text.
  const Rows expected{"archive|Postbox|",   "Checking|Acme Bank|Banking",
                      "inbox|Postbox|Mail", "it's mine||Mail",
                      "loose note||",       "savings|Acme Bank|Banking"};
  EXPECT_EQ(AllRows(), expected);
  EXPECT_EQ(view_->OrderKey(), &Key("PRO:K_NAME"));
  EXPECT_EQ(AllRows(false), Rows(expected.rbegin(), expected.rend()));
  EXPECT_TRUE(backend_.messages().empty());

  // Positioned on the value a locator put into the free element.
  d().pro.SetText("PRO:NAME", "In");
  // With "In" in the name buffer, positioning on the free component starts at the first name at or
  // after it, ignoring case. That is inbox, the third expected row, so the list begins at
  // expected.begin() + 2.
  manager_.PositionView(manager_.FreeComponentIndex());
  EXPECT_EQ(ReadOn(), Rows(expected.begin() + 2, expected.end()));
}

TEST_F(ViewManagerTest, ARangeOnAVariableFollowsItsValue) {
  manager_.DefineSortOrder(Key("PRO:K_NAME"));
  EXPECT_EQ(manager_.DefineSortOrder(Key("PRO:K_TYPNAME")), 2);
  manager_.SelectSortOrder(2);
  int32_t category = 1;
  manager_.LimitRange(Field("PRO:TYPSYSID"), AnyValue::Refer(category));
  EXPECT_EQ(manager_.FreeComponentName(), "UPPER(PRO:NAME)");
  // Only category 1 rows pass the range; within it they are ordered by name, ignoring case.
  EXPECT_EQ(AllRows(), (Rows{"Checking|Acme Bank|Banking", "savings|Acme Bank|Banking"}));
  EXPECT_EQ(view_->OrderKey(), &Key("PRO:K_TYPNAME"));

  category = 2;
  // The first refresh sees category change from 1 to 2 and returns true; the second sees no change
  // and returns false.
  EXPECT_TRUE(manager_.RefreshRangeLimits());
  EXPECT_FALSE(manager_.RefreshRangeLimits());
  EXPECT_EQ(AllRows(false), (Rows{"it's mine||Mail", "inbox|Postbox|Mail"}));

  // A new record starts inside the range, numbered.
  EXPECT_EQ(manager_.PrepareNewRecord(), LevelBenign);
  // PrepareNewRecord fills the ranged field from the variable, which gives 2, and leaves the name
  // blank. It also takes the next SYSID, 7 after the six entries of setup, which
  // CancelAutoIncrement then cancels.
  EXPECT_EQ(d().pro.GetLong("PRO:TYPSYSID"), 2);
  EXPECT_EQ(d().pro.GetText("PRO:NAME"), "");
  EXPECT_EQ(d().pro.GetLong("PRO:SYSID"), 7);
  EXPECT_EQ(f().pro.CancelAutoIncrement(), LevelBenign);
}

TEST_F(ViewManagerTest, ARangeOnRelatedFieldsListsTheVendorsEntries) {
  manager_.DefineSortOrder(Key("PRO:K_VENNAME"));
  d().ven.SetLong("VEN:SYSID", 2);
  // The reference points into VEN's record buffer, so changing VEN:SYSID there and calling refresh
  // moves the range from vendor 2 to vendor 1.
  manager_.LimitRangeToFile({AnyValue::Refer(d().ven.Field("VEN:SYSID"), d().ven.record.data())});
  EXPECT_EQ(manager_.ViewFilterText(), "PRO:VENSYSID = 2");
  EXPECT_EQ(AllRows(), (Rows{"archive|Postbox|", "inbox|Postbox|Mail"}));
  d().ven.SetLong("VEN:SYSID", 1);
  EXPECT_TRUE(manager_.RefreshRangeLimits());
  EXPECT_EQ(AllRows(), (Rows{"Checking|Acme Bank|Banking", "savings|Acme Bank|Banking"}));
}

// A derived browse may stop at a row or skip it.
class CheckingManager : public ViewManager {
 public:
  // Return 0 keeps a row, 2 skips it and 1 stops the read with LevelNotify. By name: archive is
  // kept, Checking, inbox and it's mine are skipped for their n, and loose note stops the read
  // before its own n is tested.
  int32_t CheckRow() override {
    const std::string name = names->GetText("PRO:NAME");
    if (name == "loose note") return 1;
    return name.find('n') != std::string::npos ? 2 : 0;
  }
  app::DictionaryTable* names = nullptr;
};

TEST_F(ViewManagerTest, CheckRowSkipsAndStops) {
  CheckingManager checking;
  checking.names = &d().pro;
  checking.Initialise(*view_, f().pro_guard);
  checking.DefineSortOrder(Key("PRO:K_NAME"));
  checking.PositionAtStart();
  std::vector<std::string> names;
  int32_t level = LevelBenign;
  while ((level = checking.ReadNext()) == LevelBenign) names.push_back(d().pro.GetText("PRO:NAME"));
  EXPECT_EQ(level, LevelNotify);
  EXPECT_EQ(names, (std::vector<std::string>{"archive"}))
      << "skips the names with an n, stops at loose note";
  checking.CloseView();
  checking.Kill();
}

// A table opened lazily is opened for real when a view manager takes it.
TEST_F(ViewManagerTest, InitialiseReadiesTheTablesOfTheView) {
  f().pro_guard.Close();
  f().ven.LazyOpen = true;
  ASSERT_EQ(f().ven.Open(), LevelBenign);
  // A lazy open leaves VEN logically open but not yet open on disk.
  ASSERT_FALSE(PhysicallyOpen(f().ven));
  data::ViewDeclaration vendors;
  vendors.primary.file = &d().ven.file;
  data::View view(vendors);
  ViewManager manager;
  // Initialise opens the view's table on disk.
  manager.Initialise(view, f().ven_guard);
  EXPECT_TRUE(PhysicallyOpen(f().ven));
  manager.DefineSortOrder(d().ven.Key("VEN:K_NAME"));
  manager.PositionAtStart();
  EXPECT_EQ(manager.ReadNext(), LevelBenign);
  EXPECT_EQ(d().ven.GetText("VEN:NAME"), "Acme Bank");
  manager.CloseView();
  manager.Kill();
  f().ven.Close();
  // The PRO guard is opened again so that teardown's close has something to close.
  ASSERT_EQ(f().pro_guard.Open(), 0);
}

TEST_F(ViewManagerTest, FailuresAreReportedThroughThePrimaryFileManager) {
  manager_.DefineSortOrder(Key("PRO:K_NAME"));
  manager_.PutNamedFilter("PRO:TYPSYSID = 2");
  manager_.PositionAtStart();
  EXPECT_EQ(view_->Filter(), "(PRO:TYPSYSID = 2)");

  // A filter that does not compile is refused; the view keeps its filter.
  backend_.AnswerMessage(ui::button::kOk).AnswerMessage(ui::button::kOk);
  // Three OK answers are queued in all, one for each message box shown up to the failed read
  // below.
  backend_.AnswerMessage(ui::button::kOk);
  // A filter that does not compile brings a View Open Error. The view keeps its old filter, so
  // only category 2 rows still come back.
  manager_.PutNamedFilter("PRO:NAME = 'unclosed", "3 Locator");
  manager_.PositionAtStart();
  ASSERT_EQ(backend_.messages().size(), 1u);
  EXPECT_EQ(backend_.messages().back().title, "View Open Error");
  EXPECT_EQ(view_->Filter(), "(PRO:TYPSYSID = 2)");
  EXPECT_EQ(ReadOn(), (Rows{"inbox|Postbox|Mail", "it's mine||Mail"}));

  // So is an order that does not parse.
  manager_.PutOrderText("LOWER(");
  // An order that does not parse brings the second message, and the view keeps LOWER(PRO:NAME).
  manager_.PushOrderToView();
  ASSERT_EQ(backend_.messages().size(), 2u);
  EXPECT_EQ(view_->Order(), "LOWER(PRO:NAME)");

  // A read that fails other than at the end: message 1 and a fatal level.
  manager_.PutOrderText("LOWER(PRO:NAME)");
  manager_.PutNamedFilter("", "3 Locator");
  manager_.PositionAtStart();
  ASSERT_EQ(backend_.messages().size(), 2u);
  // Closing PRO's file under the open view makes the next read fail in a way other than reaching
  // the end.
  ASSERT_EQ(data::Close(d().pro.file), 0);
  EXPECT_EQ(manager_.ReadNext(), LevelFatal);
  ASSERT_EQ(backend_.messages().size(), 3u);
  EXPECT_EQ(backend_.messages().back().title, "Record Retrieval Error");
  // The same failure met again is not told again: the rows end there, and
  // the window that reads them stays.
  EXPECT_EQ(manager_.ReadNext(), LevelNotify);
  // A later read in either direction gets LevelNotify, and no new message is shown.
  EXPECT_EQ(manager_.ReadPrevious(), LevelNotify);
  ASSERT_EQ(backend_.messages().size(), 3u);

  // A view that does not open stays closed, and opens at the next try.
  manager_.CloseView();
  ViewManager other;
  // With PRO's file still closed, a new manager over the same view fails to open. Its next
  // PositionAtStart tries again once the file is open.
  other.Initialise(*view_, f().pro_guard);
  other.DefineSortOrder(Key("PRO:K_NAME"));
  backend_.AnswerMessage(ui::button::kOk);
  other.PositionAtStart();
  ASSERT_EQ(backend_.messages().size(), 4u);
  EXPECT_EQ(backend_.messages().back().title, "View Open Error");
  EXPECT_FALSE(other.Opened);
  ASSERT_EQ(data::Open(d().pro.file, 0x42), 0);
  other.PositionAtStart();
  EXPECT_TRUE(other.Opened);
  EXPECT_EQ(other.ReadNext(), LevelBenign);
  EXPECT_EQ(d().pro.GetText("PRO:NAME"), "archive");
  other.CloseView();
  other.Kill();
}

}  // namespace
}  // namespace vaultara::framework
