#include "framework/data/file_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "data/error_state.h"
#include "data/state_bits.h"
#include "data/statements.h"
#include "framework/data/program_halt.h"
#include "platform/fault_injection.h"
#include "store/driver/zephyron_driver.h"
#include "tests/framework/data/password_file.h"
#include "tests/platform/scratch_folder.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::framework {
namespace {

// A reporter that answers every box itself, as a person who says No to
// every question and OK to everything else, and remembers what it showed.
class AnsweringReporter : public ErrorReporter {
 public:
  int32_t ShowMessageBox(int32_t, const std::string& text, const std::string& title,
                         ui::MessageIcon, int32_t buttons, int32_t, int32_t) override {
    shown.push_back(title + ": " + text);
    return (buttons & ui::button::kNo) != 0 ? ui::button::kNo : ui::button::kOk;
  }
  std::vector<std::string> shown;
};

class PasswordFileTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    path_ = PathOf("mine.vapwd");
    reporter_.Initialise(PathOf("AFWError.Log"));
    reporter_.SetWindowEngine(&engine_);
    file_ = std::make_unique<PasswordFile>(driver_, reporter_, path_);
    data::ClearErrors();
  }
  void TearDown() override {
    file_.reset();
    reporter_.Kill();
    data::ClearErrors();
    ScratchFolder::TearDown();
  }

  app::DataDictionary& d() { return file_->dictionary; }
  PasswordFile& f() { return *file_; }

  int32_t AddCategory(const std::string& name) {
    if (int32_t primed = f().typ.PrimeNewRecord(); primed != 0) return primed;
    d().typ.SetLong("TYP:TYPETYPE", 1);
    d().typ.SetText("TYP:NAME", name);
    return f().typ.Insert();
  }
  int32_t AddVendor(const std::string& name) {
    if (int32_t primed = f().ven.PrimeNewRecord(); primed != 0) return primed;
    d().ven.SetText("VEN:NAME", name);
    return f().ven.Insert();
  }
  int32_t AddEntry(const std::string& name, int32_t category, int32_t vendor) {
    if (int32_t primed = f().pro.PrimeNewRecord(); primed != 0) return primed;
    d().pro.SetText("PRO:NAME", name);
    d().pro.SetLong("PRO:TYPSYSID", category);
    d().pro.SetLong("PRO:VENSYSID", vendor);
    d().pro.SetText("PRO:PASSWORD", "s3cret");
    return f().pro.Insert();
  }
  // Reads the record with that SYSID into the table's buffer.
  int32_t Load(FileManager& manager, app::DictionaryTable& table, int32_t id) {
    table.SetLong(table.prefix + ":SYSID", id);
    return manager.Fetch(table.Key(table.prefix + ":K__"));
  }
  int32_t Count(FileManager& manager) { return data::RecordsFile(*manager.File); }
  bool PhysicallyOpen(FileManager& manager) {
    const data::DriverState* state = manager.File->state();
    return state != nullptr && (state->bits & data::state::kOpen) != 0;
  }

  platform::FaultInjection faults_{platform::RealPlatform()};
  store::ZephyronDriver driver_{faults_};
  ui::HeadlessBackend backend_;
  ui::WindowEngine engine_{backend_};
  ErrorReporter reporter_;
  std::string path_;
  std::unique_ptr<PasswordFile> file_;
};

TEST_F(PasswordFileTest, NewCategoriesAreNumberedFromOneAndACancelledInsertLeavesNothing) {
  ASSERT_EQ(f().typ_guard.Open(), 0);
  ASSERT_EQ(f().typ.PrimeNewRecord(), 0);
  EXPECT_EQ(d().typ.GetLong("TYP:SYSID"), 1);
  EXPECT_EQ(Count(f().typ), 1) << "the placeholder is stored at once";
  d().typ.SetLong("TYP:TYPETYPE", 1);
  d().typ.SetText("TYP:NAME", "Banking");
  ASSERT_EQ(f().typ.Insert(), 0);

  ASSERT_EQ(f().typ.PrimeNewRecord(), 0);
  EXPECT_EQ(d().typ.GetLong("TYP:SYSID"), 2);
  d().typ.SetText("TYP:NAME", "Half typed");
  // Reading another record meanwhile does not move the cancel elsewhere.
  ASSERT_EQ(Load(f().typ, d().typ, 1), 0);
  ASSERT_EQ(f().typ_guard.CancelAutoIncrement(), 0);
  EXPECT_EQ(Count(f().typ), 1);
  ASSERT_EQ(Load(f().typ, d().typ, 1), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Banking");

  ASSERT_EQ(AddCategory("Shopping"), 0);
  EXPECT_EQ(d().typ.GetLong("TYP:SYSID"), 2);
  // A read between prime and insert does not make the insert rewrite it.
  ASSERT_EQ(f().typ.PrimeNewRecord(), 0);
  EXPECT_EQ(d().typ.GetLong("TYP:SYSID"), 3);
  int32_t mine = f().typ.SnapshotRecord();
  ASSERT_EQ(Load(f().typ, d().typ, 1), 0);
  f().typ.RestoreRecordSnapshot(&mine);
  d().typ.SetLong("TYP:TYPETYPE", 1);
  d().typ.SetText("TYP:NAME", "Travel");
  ASSERT_EQ(f().typ.Insert(), 0);
  for (auto [id, name] : {std::pair{1, "Banking"}, {2, "Shopping"}, {3, "Travel"}}) {
    ASSERT_EQ(Load(f().typ, d().typ, id), 0);
    EXPECT_EQ(d().typ.GetText("TYP:NAME"), name);
  }

  // The alias numbers through the real table and inserts through its own
  // buffer; the real table's buffer is left as it was.
  ASSERT_EQ(f().typa_guard.Open(), 0);
  ASSERT_EQ(f().typa.PrimeNewRecord(), 0);
  EXPECT_EQ(d().typa.GetLong("TYPA:SYSID"), 4);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Travel");
  d().typa.SetLong("TYPA:TYPETYPE", 1);
  d().typa.SetText("TYPA:NAME", "Games");
  ASSERT_EQ(f().typa.Insert(), 0);
  ASSERT_EQ(Load(f().typ, d().typ, 4), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Games");
  EXPECT_EQ(Count(f().typ), 4);
  f().typa_guard.Close();
  f().typ_guard.Close();
  EXPECT_TRUE(backend_.messages().empty());
}

TEST_F(PasswordFileTest, ACategoryNameThatDiffersOnlyInCaseIsADuplicate) {
  ASSERT_EQ(f().typ_guard.Open(), 0);
  ASSERT_EQ(AddCategory("Banking"), 0);
  backend_.AnswerMessage(ui::button::kOk);
  EXPECT_EQ(AddCategory("BANKING"), LevelNotify);
  ASSERT_EQ(backend_.messages().size(), 1u);
  EXPECT_EQ(backend_.messages()[0].title, "Duplicate Key Error");
  EXPECT_EQ(backend_.messages()[0].text,
            "Adding this record creates a duplicate entry for the key: By Name");
  // The form is still open on its placeholder; cancelling removes it.
  EXPECT_EQ(Count(f().typ), 2);
  ASSERT_EQ(f().typ_guard.CancelAutoIncrement(), 0);
  EXPECT_EQ(Count(f().typ), 1);
  // The quiet form only notes the message.
  ASSERT_EQ(f().typ.PrimeNewRecord(), 0);
  d().typ.SetLong("TYP:TYPETYPE", 1);
  d().typ.SetText("TYP:NAME", "banking");
  EXPECT_EQ(f().typ.InsertQuietly(), LevelNotify);
  EXPECT_EQ(f().typ.SelectThreadInfo().LastError, 13);
  EXPECT_EQ(backend_.messages().size(), 1u);
  f().typ_guard.Close();
}

TEST_F(PasswordFileTest, AReferencedCategoryOrVendorIsNotDeletedUntilItsLastEntryIsGone) {
  ASSERT_EQ(f().pro_guard.Open(), 0);
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddCategory("Unused"), 0);
  ASSERT_EQ(AddVendor("Acme"), 0);
  ASSERT_EQ(AddEntry("Mail", 1, 1), 0);
  ASSERT_EQ(AddEntry("Web", 1, 0), 0);
  const std::string refused =
      "This record is referenced from the file " + path_ +
      "\\!Products. This record cannot be deleted while these references exist.";

  struct Case {
    FileManager* manager;
    app::DictionaryTable* table;
    RelationGuard* guard;
  };
  for (const Case& c :
       {Case{&f().typ, &d().typ, &f().typ_guard}, Case{&f().ven, &d().ven, &f().ven_guard}}) {
    ASSERT_EQ(Load(*c.manager, *c.table, 1), 0);
    backend_.AnswerMessage(ui::button::kYes).AnswerMessage(ui::button::kOk);
    EXPECT_EQ(c.guard->Delete(true), LevelNotify) << c.table->prefix;
    ASSERT_GE(backend_.messages().size(), 2u);
    EXPECT_EQ(backend_.messages().back().title, "Referential Integrity Delete Error");
    EXPECT_EQ(backend_.messages().back().text, refused);
    EXPECT_EQ(c.table->GetLong(c.table->prefix + ":SYSID"), 1) << "the buffer keeps the record";
  }
  EXPECT_EQ(Count(f().typ), 2);
  EXPECT_EQ(Count(f().ven), 1);
  EXPECT_EQ(Count(f().pro), 2);

  // Declining the confirmation changes nothing.
  ASSERT_EQ(Load(f().typ, d().typ, 2), 0);
  backend_.AnswerMessage(ui::button::kNo);
  EXPECT_EQ(f().typ_guard.Delete(true), LevelNotify);
  EXPECT_EQ(Count(f().typ), 2);
  // A category nothing refers to goes at once.
  EXPECT_EQ(f().typ_guard.Delete(false), 0);
  EXPECT_EQ(Count(f().typ), 1);

  // Removing the entry asks nothing about categories or vendors.
  const size_t shown = backend_.messages().size();
  ASSERT_EQ(Load(f().pro, d().pro, 1), 0);
  EXPECT_EQ(f().pro_guard.Delete(false), 0);
  EXPECT_EQ(backend_.messages().size(), shown);
  ASSERT_EQ(Load(f().ven, d().ven, 1), 0);
  EXPECT_EQ(f().ven_guard.Delete(false), 0) << "no entry refers to the vendor any more";
  ASSERT_EQ(Load(f().typ, d().typ, 1), 0);
  backend_.AnswerMessage(ui::button::kOk);
  EXPECT_EQ(f().typ_guard.Delete(false), LevelNotify) << "Web still refers to it";
  ASSERT_EQ(Load(f().pro, d().pro, 2), 0);
  EXPECT_EQ(f().pro_guard.Delete(false), 0);
  ASSERT_EQ(Load(f().typ, d().typ, 1), 0);
  EXPECT_EQ(f().typ_guard.Delete(false), 0);
  EXPECT_EQ(Count(f().typ), 0);
  EXPECT_EQ(Count(f().ven), 0);
  EXPECT_EQ(Count(f().pro), 0);
  f().pro_guard.Close();
}

}  // namespace
}  // namespace vaultara::framework
