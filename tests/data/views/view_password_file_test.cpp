/*
 * Builds a small password file through the data dictionary and reads it with a View whose primary
 * file is the entries file, outer-joined to a vendor alias and a category alias. The tests check
 * the rows, their order and which key the view picks. SetUp creates and opens the files and binds
 * each table's record buffer into a pushed expression scope, so filter and order texts can name
 * fields. It then adds the records and fills the declaration. Each ReadRows builds a fresh view
 * over that declaration and reads it to the end, and TearDown releases the view before the
 * dictionary.
 */
#include <gtest/gtest.h>

#include "app/data_dictionary.h"
#include "data/errors/error_state.h"
#include "data/expressions/expression_scope.h"
#include "data/files/statements.h"
#include "data/views/view.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::data {
namespace {

// The main window's list over the password file: entries joined to their
// vendor and category through the aliases, both outer joins by the
// aliases' primary keys.
class ViewPasswordFileTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    dictionary_ = std::make_unique<app::DataDictionary>(driver_);
    dictionary_->SetMasterPassword("correct horse");
    dictionary_->SetPasswordFile(PathOf("mine.vapwd"));
    // The scope pushed here is popped in TearDown; the records bound into it below are what let
    // texts such as PRO:NAME or TYPA:NAME resolve.
    PushScope(false);
    // Only the three base files are created; the aliases typa and vena are opened below but not
    // created here.
    for (app::DictionaryTable* t : {&dictionary_->pro, &dictionary_->typ, &dictionary_->ven}) {
      ASSERT_EQ(Create(t->file), 0);
    }
    for (app::DictionaryTable* t : {&dictionary_->pro, &dictionary_->typ, &dictionary_->ven,
                                    &dictionary_->typa, &dictionary_->vena}) {
      ASSERT_EQ(Open(t->file, 0x42), 0);
      TheScopeStack().BindRecord(t->declaration, t->record.data(), &t->file);
    }
    AddCategory(1, "Banking");
    AddCategory(2, "Mail");
    AddVendor(1, "Acme Bank");
    AddVendor(2, "Postbox");
    // Entries 1 and 2 share vendor 1 and category 1, so the range tests below expect two rows
    // each.
    AddEntry(1, "savings", 1, 1);
    AddEntry(2, "Checking", 1, 1);
    AddEntry(3, "inbox", 2, 2);
    AddEntry(4, "loose note", 0, 0);  // neither vendor nor category
    AddEntry(5, "archive", 2, 0);     // a vendor, no category

    // Each join looks up the alias record by its key from the listed parent field; an entry whose
    // id field is 0 finds no match and shows blank names, as the rows for entries 4 and 5 expect.
    ViewJoin category;
    category.child.file = &dictionary_->typa.file;
    category.key = &dictionary_->typa.Key("TYPA:K__");
    category.parent_fields = {3};  // PRO:TYPSYSID
    ViewJoin vendor;
    vendor.child.file = &dictionary_->vena.file;
    vendor.key = &dictionary_->vena.Key("VENA:K__");
    vendor.parent_fields = {2};  // PRO:VENSYSID
    declaration_.primary.file = &dictionary_->pro.file;
    declaration_.primary.joins = {vendor, category};
    // Errors left from setup are cleared so that the ErrorCode check in ReadRows reflects only the
    // view's own reading.
    ClearErrors();
  }
  void TearDown() override {
    // The view reaches the dictionary's files through declaration_, so it is released before the
    // dictionary.
    view_.reset();
    dictionary_->DestroyStates();
    dictionary_.reset();
    PopScope();
    ScratchFolder::TearDown();
  }

  void AddCategory(int32_t id, const std::string& name) {
    app::DictionaryTable& t = dictionary_->typ;
    t.ClearBuffer();
    t.SetLong("TYP:SYSID", id);
    t.SetLong("TYP:TYPETYPE", app::kCategoryKind);
    t.SetText("TYP:NAME", name);
    ASSERT_EQ(Add(t.file), 0);
  }
  void AddVendor(int32_t id, const std::string& name) {
    app::DictionaryTable& t = dictionary_->ven;
    t.ClearBuffer();
    t.SetLong("VEN:SYSID", id);
    t.SetText("VEN:NAME", name);
    ASSERT_EQ(Add(t.file), 0);
  }
  void AddEntry(int32_t id, const std::string& name, int32_t vendor, int32_t category) {
    app::DictionaryTable& t = dictionary_->pro;
    t.ClearBuffer();
    t.SetLong("PRO:SYSID", id);
    t.SetText("PRO:NAME", name);
    t.SetLong("PRO:VENSYSID", vendor);
    t.SetLong("PRO:TYPSYSID", category);
    ASSERT_EQ(Add(t.file), 0);
  }

  // Each row as "entry name|vendor name|category name".
  std::vector<std::string> ReadRows(const std::string& filter, const std::string& order) {
    // A new view on each call, so the filter, order and chosen key come only from this call's
    // texts; assigning destroys the previous view.
    view_ = std::make_unique<View>(declaration_);
    EXPECT_EQ(view_->Open(), 0);
    view_->SetFilter(filter);
    view_->SetOrder(order);
    std::vector<std::string> rows;
    EXPECT_EQ(view_->Set(), 0);
    // Each Next fills the bound buffers of the entry and both aliases; 33 marks the end of the
    // rows.
    while (view_->Next() == 0) {
      rows.push_back(dictionary_->pro.GetText("PRO:NAME") + "|" +
                     dictionary_->vena.GetText("VENA:NAME") + "|" +
                     dictionary_->typa.GetText("TYPA:NAME"));
    }
    EXPECT_EQ(ErrorCode(), 33);
    return rows;
  }

  store::ZephyronDriver driver_{platform_};
  std::unique_ptr<app::DataDictionary> dictionary_;
  ViewDeclaration declaration_;
  std::unique_ptr<View> view_;
};

using Rows = std::vector<std::string>;

TEST_F(ViewPasswordFileTest, AllEntriesByNameWithTheirVendorAndCategory) {
  // Ordering by lower-cased name puts 'Checking' between 'archive' and 'inbox'; entries 4 and 5
  // keep their rows with blank joined names, which shows the joins are outer.
  EXPECT_EQ(ReadRows("", "LOWER(PRO:NAME)"),
            (Rows{"archive|Postbox|", "Checking|Acme Bank|Banking", "inbox|Postbox|Mail",
                  "loose note||", "savings|Acme Bank|Banking"}));
  EXPECT_EQ(view_->OrderKey(), &dictionary_->pro.Key("PRO:K_NAME"));
}

TEST_F(ViewPasswordFileTest, EntriesOfOneCategoryOrVendorByRange) {
  // Equality on the key's first component, with an order that matches the key, lets the view read
  // category 1 alone through PRO:K_TYPNAME.
  EXPECT_EQ(ReadRows("PRO:TYPSYSID = 1", "PRO:TYPSYSID, LOWER(PRO:NAME)"),
            (Rows{"Checking|Acme Bank|Banking", "savings|Acme Bank|Banking"}));
  EXPECT_EQ(view_->OrderKey(), &dictionary_->pro.Key("PRO:K_TYPNAME"));
  EXPECT_EQ(ReadRows("PRO:VENSYSID = 2", "PRO:VENSYSID, LOWER(PRO:NAME)"),
            (Rows{"archive|Postbox|", "inbox|Postbox|Mail"}));
  EXPECT_EQ(view_->OrderKey(), &dictionary_->pro.Key("PRO:K_VENNAME"));
  // A filter on the joined category's name.
  EXPECT_EQ(ReadRows("TYPA:NAME = 'Mail'", "LOWER(PRO:NAME)"), (Rows{"inbox|Postbox|Mail"}));
}

// The name key leaves out an entry whose name, vendor and category are all
// blank: the view must not read it for the order by name, and lists the
// entry first. A range that keeps blank values out still reads the keys that
// leave them out.
TEST_F(ViewPasswordFileTest, AnEntryWithABlankNameIsListedFirst) {
  AddEntry(6, "", 0, 0);
  EXPECT_EQ(ReadRows("", "LOWER(PRO:NAME)"),
            (Rows{"||", "archive|Postbox|", "Checking|Acme Bank|Banking", "inbox|Postbox|Mail",
                  "loose note||", "savings|Acme Bank|Banking"}));
  // The blank-named entry is missing from PRO:K_NAME, so this order must be served some other way.
  EXPECT_NE(view_->OrderKey(), &dictionary_->pro.Key("PRO:K_NAME"));
  EXPECT_EQ(ReadRows("PRO:TYPSYSID = 1", "PRO:TYPSYSID, LOWER(PRO:NAME)"),
            (Rows{"Checking|Acme Bank|Banking", "savings|Acme Bank|Banking"}));
  EXPECT_EQ(view_->OrderKey(), &dictionary_->pro.Key("PRO:K_TYPNAME"));
  // This filter already excludes the blank name, so the name key can serve the order again.
  EXPECT_EQ(ReadRows("LOWER(PRO:NAME) >= 'i'", "LOWER(PRO:NAME)"),
            (Rows{"inbox|Postbox|Mail", "loose note||", "savings|Acme Bank|Banking"}));
  EXPECT_EQ(view_->OrderKey(), &dictionary_->pro.Key("PRO:K_NAME"));
}

}  // namespace
}  // namespace vaultara::data
