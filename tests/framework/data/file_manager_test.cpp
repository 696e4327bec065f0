#include "framework/data/file_manager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "data/errors/error_state.h"
#include "data/expressions/expression_scope.h"
#include "data/files/state_bits.h"
#include "data/files/statements.h"
#include "framework/data/file_registry.h"
#include "framework/data/program_halt.h"
#include "platform/fault_injection.h"
#include "platform/forwarding.h"
#include "store/driver/zephyron_driver.h"
#include "tests/framework/data/password_file.h"
#include "tests/platform/scratch_folder.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::framework {
namespace {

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

// Another station, in a process of its own, sets the password of entry 1.
int ChangeInAnotherProcess(const std::string& path, const std::string& password) {
  store::ZephyronDriver driver(platform::RealPlatform());
  ErrorReporter errors;
  errors.Silent = true;
  PasswordFile other(driver, errors, path);
  if (other.pro_guard.Open() != 0) return 1;
  other.dictionary.pro.SetLong("PRO:SYSID", 1);
  if (other.pro.Fetch(other.dictionary.pro.Key("PRO:K__")) != 0) return 2;
  other.dictionary.pro.SetText("PRO:PASSWORD", password);
  if (other.pro_guard.Update(false) != 0) return 3;
  other.pro_guard.Close();
  return 0;
}

TEST_F(PasswordFileTest, AnUpdateOfAnEntryAnotherStationChangedIsRefusedAndNothingIsLost) {
  ASSERT_EQ(f().pro_guard.Open(), 0);
  ASSERT_EQ(AddEntry("Mail", 0, 0), 0);
  struct Round {
    bool recall;
    const char* theirs;
    const char* text;
  };
  const std::vector<Round> rounds = {
      {false, "theirs", "This record was changed by another station."},
      {true, "theirs again",
       "This record was changed by another station. Those changes will now be displayed. Use "
       "the Ditto Button or Ctrl+' to recall your changes."},
  };
  for (const Round& round : rounds) {
    // The form holds the entry, read under watch, and the user types.
    data::Watch(*f().pro.File);
    ASSERT_EQ(Load(f().pro, d().pro, 1), 0);
    f().pro_guard.SaveLinkingValues();
    d().pro.SetText("PRO:PASSWORD", "mine");

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(ChangeInAnotherProcess(path_, round.theirs));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    backend_.AnswerMessage(ui::button::kOk);
    EXPECT_EQ(f().pro_guard.Update(round.recall), LevelNotify);
    ASSERT_FALSE(backend_.messages().empty());
    EXPECT_EQ(backend_.messages().back().title, "Record Was Not Updated");
    EXPECT_EQ(backend_.messages().back().text, round.text);
    // The other station's change is shown, and it is what the file holds.
    EXPECT_EQ(d().pro.GetText("PRO:PASSWORD"), round.theirs);
    ASSERT_EQ(Load(f().pro, d().pro, 1), 0);
    EXPECT_EQ(d().pro.GetText("PRO:PASSWORD"), round.theirs);
  }
  // Typed again over what is now on file, the user's change goes in.
  data::Watch(*f().pro.File);
  ASSERT_EQ(Load(f().pro, d().pro, 1), 0);
  d().pro.SetText("PRO:PASSWORD", "mine");
  EXPECT_EQ(f().pro_guard.Update(true), 0);
  ASSERT_EQ(Load(f().pro, d().pro, 1), 0);
  EXPECT_EQ(d().pro.GetText("PRO:PASSWORD"), "mine");
  EXPECT_EQ(Count(f().pro), 1);
  f().pro_guard.Close();
}

TEST_F(PasswordFileTest, OpensAreCountedAndTheFileIsOpenedOnceAndClosedByTheLastClose) {
  EXPECT_FALSE(std::filesystem::exists(path_));
  ASSERT_EQ(f().typ.Open(), 0) << "a missing file is created and opened";
  EXPECT_TRUE(PhysicallyOpen(f().typ));
  ASSERT_EQ(f().typ.Open(), 0);
  EXPECT_EQ(f().typ.SelectThreadInfo().Opened, 2);
  f().typ.Close();
  EXPECT_TRUE(PhysicallyOpen(f().typ));
  f().typ.Close();
  EXPECT_FALSE(PhysicallyOpen(f().typ));
  f().typ.Close();  // one too many does no harm
  EXPECT_EQ(f().typ.SelectThreadInfo().Opened, 0);

  // Opening the entries through their guard opens the categories, vendors
  // and aliases with them, each once, however the relations loop back.
  ASSERT_EQ(f().pro_guard.Open(), 0);
  for (FileManager* m : {&f().pro, &f().typ, &f().typa, &f().ven, &f().vena}) {
    EXPECT_TRUE(PhysicallyOpen(*m));
    EXPECT_EQ(m->SelectThreadInfo().Opened, 1);
  }
  // Quick scans follow the relations the same way, each table once.
  f().pro_guard.SwitchQuickScan(true, 3);
  f().typ_guard.SwitchQuickScan(false, 2);
  // An open table's fields are known to expressions by their labels.
  EXPECT_NE(data::TheScopeStack().Find("PRO:NAME"), nullptr);
  f().pro_guard.Close();
  for (FileManager* m : {&f().pro, &f().typ, &f().typa, &f().ven, &f().vena}) {
    EXPECT_FALSE(PhysicallyOpen(*m));
  }
  EXPECT_TRUE(backend_.messages().empty());

  // The program's end (DESTROY with flag 0) releases what a manager keeps.
  EXPECT_EQ(TheFileRegistry().ManagerOf(f().typ.File), &f().typ);
  ASSERT_EQ(f().typ.Open(), 0);
  f().typ.Close();
  data::Destroy(*f().typ.File, 0);
  EXPECT_TRUE(f().typ.CleanedUp);
  EXPECT_EQ(TheFileRegistry().ManagerOf(f().typ.File), nullptr);
}

TEST_F(PasswordFileTest, AFileWithoutWriteAccessIsOpenedReadOnlyAfterOneMessage) {
  ASSERT_EQ(f().typ.Open(), 0);
  ASSERT_EQ(AddCategory("Banking"), 0);
  f().typ.Close();
  d().DestroyStates();
  denying_.deny_writes = true;

  backend_.AnswerMessage(ui::button::kOk);
  ASSERT_EQ(f().typ.Open(), 0);
  ASSERT_EQ(backend_.messages().size(), 1u);
  EXPECT_EQ(backend_.messages()[0].title, "Access Denied");
  EXPECT_EQ(backend_.messages()[0].text,
            "Could not get write access to " + path_ + "\\!Types so trying read-only.");
  EXPECT_EQ(f().typ.OpenMode, 0x40);
  ASSERT_EQ(Load(f().typ, d().typ, 1), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Banking");
  f().typ.Close();
}

TEST_F(PasswordFileTest, MisuseAndMissingFilesEndTheProgramThroughItsShutDown) {
  f().typ.LazyOpen = true;
  backend_.AnswerMessage(ui::button::kOk).AnswerMessage(ui::button::kOk);
  EXPECT_THROW(f().typ.Use(), ProgramHalt);
  EXPECT_EQ(backend_.messages()[0].title, "File Usage Error");

  f().ven.Create = false;
  backend_.AnswerMessage(ui::button::kOk).AnswerMessage(ui::button::kOk);
  EXPECT_THROW(f().ven.Open(), ProgramHalt);
  EXPECT_EQ(backend_.messages()[2].title, "File Access Error");
  EXPECT_NE(backend_.messages()[2].text.find(path_ + "\\!Vendors"), std::string::npos);
  // Quietly, the same failure is only noted.
  EXPECT_EQ(f().ven.OpenQuietly(), LevelNotify);
  EXPECT_EQ(f().ven.SelectThreadInfo().LastError, 23);

  // A file that cannot be created ends the program too, after the attempt
  // to read it without write access.
  denying_.deny_writes = true;
  backend_.AnswerMessage(ui::button::kOk)
      .AnswerMessage(ui::button::kOk)
      .AnswerMessage(ui::button::kOk);
  EXPECT_THROW(f().pro.Open(), ProgramHalt);
  denying_.deny_writes = false;
  ASSERT_EQ(backend_.messages().size(), 7u);
  EXPECT_EQ(backend_.messages()[4].title, "Access Denied");
  EXPECT_EQ(backend_.messages()[5].title, "File Creation Error");
  EXPECT_EQ(backend_.messages()[6].title, "Halt");

  // With lazy open the file is opened at its first use.
  ASSERT_EQ(f().typ.Open(), 0);
  EXPECT_FALSE(PhysicallyOpen(f().typ));
  EXPECT_EQ(f().typ.Use(), 0);
  EXPECT_TRUE(PhysicallyOpen(f().typ));
  f().typ.Close();
  EXPECT_FALSE(PhysicallyOpen(f().typ));
}

TEST_F(PasswordFileTest, KeysSnapshotsAndSteps) {
  EXPECT_EQ(f().typ.KeyOrderText(d().typ.Key("TYP:K_NAME")), "TYP:TYPETYPE,UPPER(TYP:NAME)");
  EXPECT_EQ(f().typ.KeyOrderText(d().typ.Key("TYP:K_NAME"), 2), "UPPER(TYP:NAME)");
  EXPECT_EQ(f().typ.KeyReadingOrder(d().typ.Key("TYP:K_NAME")), "TYP:TYPETYPE,LOWER(TYP:NAME)");
  EXPECT_EQ(f().pro.ComponentCount(d().pro.Key("PRO:K_VENNAME")), 2);
  EXPECT_EQ(f().pro.ComponentName(d().pro.Key("PRO:K_VENNAME"), 1), "PRO:VENSYSID");
  EXPECT_EQ(f().pro.PrimaryKey, 1);
  EXPECT_TRUE(f().pro.HasAutoInc);

  ASSERT_EQ(f().pro_guard.Open(), 0);
  ASSERT_EQ(AddEntry("Mail", 0, 0), 0);
  // A record with one memo takes three consecutive ids.
  d().pro.Memo("PRO:NOTES").buffer[0] = 'n';
  int32_t id = f().pro.SnapshotRecord();
  EXPECT_EQ(f().pro.SnapshotCount(), 3u);
  EXPECT_TRUE(f().pro.BufferUnchanged(id));
  d().pro.Memo("PRO:NOTES").buffer[0] = 'x';
  EXPECT_FALSE(f().pro.BufferUnchanged(id));
  d().pro.Memo("PRO:NOTES").buffer[0] = 'n';
  d().pro.SetText("PRO:NAME", "Changed");
  EXPECT_FALSE(f().pro.BufferUnchanged(id));
  f().pro.RestoreRecordSnapshot(&id);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(f().pro.SnapshotCount(), 0u);
  EXPECT_EQ(d().pro.GetText("PRO:NAME"), "Mail");
  EXPECT_EQ(d().pro.Memo("PRO:NOTES").buffer[0], 'n');

  // Steps run off the end quietly.
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddCategory("Shopping"), 0);
  data::SetKey(d().typ.Key("TYP:K_NAME"));
  ASSERT_EQ(f().typ.Next(), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Banking");
  ASSERT_EQ(f().typ.Next(), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Shopping");
  EXPECT_EQ(f().typ.Next(), LevelNotify);
  EXPECT_TRUE(f().typ.AtEndOfFile());
  data::SetKey(d().typ.Key("TYP:K_NAME"));
  EXPECT_EQ(f().typ.Previous(), 0);
  EXPECT_FALSE(f().typ.AtEndOfFile());
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Shopping");
  d().typ.SetLong("TYP:SYSID", 99);
  EXPECT_EQ(f().typ.FetchOrClear(d().typ.Key("TYP:K__")), LevelNotify);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "");
  EXPECT_TRUE(backend_.messages().empty());
  f().pro_guard.Close();
}

TEST_F(PasswordFileTest, AProcedureThatLooksUpAnotherRecordLeavesItsCallersRecord) {
  reporter_.EnterProcedure("PRObu");
  ASSERT_EQ(f().typ.Open(), 0);
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddCategory("Shopping"), 0);
  data::SetKey(d().typ.Key("TYP:K_NAME"));
  ASSERT_EQ(f().typ.Next(), 0);
  ASSERT_EQ(d().typ.GetText("TYP:NAME"), "Banking");

  reporter_.EnterProcedure("TYPfe");
  ASSERT_EQ(f().typ.Open(), 0);
  ASSERT_EQ(Load(f().typ, d().typ, 2), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Shopping");
  f().typ.Close();
  reporter_.LeaveProcedure();

  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Banking");
  EXPECT_TRUE(PhysicallyOpen(f().typ));
  // The caller's position is back too: its sequence reads again the record
  // it stood on, then goes on.
  ASSERT_EQ(f().typ.Next(), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Banking");
  ASSERT_EQ(f().typ.Next(), 0);
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Shopping");
  f().typ.Close();
  reporter_.LeaveProcedure();
}

// Another station that takes the number this one is about to store: before
// each of the next `races` adds on the watched table it adds a category of
// its own with the highest number + 1, through a dictionary of its own.
class RacingStation : public data::FileCallbackInterface {
 public:
  RacingStation(data::FileDriver& driver, const std::string& path, int races)
      : other_(driver), races_(races) {
    other_.SetMasterPassword("correct horse");
    other_.SetPasswordFile(path);
  }
  ~RacingStation() override { other_.DestroyStates(); }
  bool OperationStarting(data::Op op, const data::OperationCall&, std::string*,
                         std::string*) override {
    if (op != data::Op::kAdd || races_ == 0) return true;
    --races_;
    app::DictionaryTable& typ = other_.typ;
    if (typ.file.state() == nullptr) {
      data::Open(typ.file, platform::access_mode::kReadWrite | platform::access_mode::kDenyNone);
    }
    typ.ClearBuffer();
    data::SetKey(typ.Key("TYP:K__"));
    const int32_t highest = data::Previous(typ.file) == 0 ? typ.GetLong("TYP:SYSID") : 0;
    typ.ClearBuffer();
    typ.SetLong("TYP:SYSID", highest + 1);
    typ.SetLong("TYP:TYPETYPE", 1);
    typ.SetText("TYP:NAME", "Theirs " + std::to_string(highest + 1));
    data::PushErrors();
    data::Add(typ.file);
    data::PopErrors();
    return true;
  }
  bool OperationFinished(data::Op, const data::OperationCall&, std::string*,
                         std::string*) override {
    return true;
  }

 private:
  app::DataDictionary other_;
  int races_;
};

TEST_F(PasswordFileTest, ANumberTakenByAnotherStationIsComputedAgainAndOnlyThreeMissesAsk) {
  ASSERT_EQ(f().typ_guard.Open(), 0);
  {
    RacingStation station(driver_, path_, 2);
    data::AttachCallback(*f().typ.File, station);
    ASSERT_EQ(f().typ.PrimeNewRecord(), 0);
    data::DetachCallback(*f().typ.File, station);
  }
  EXPECT_EQ(d().typ.GetLong("TYP:SYSID"), 3) << "1 and 2 were taken meanwhile";
  EXPECT_TRUE(backend_.messages().empty());
  ASSERT_EQ(f().typ_guard.CancelAutoIncrement(), 0);
  EXPECT_EQ(Count(f().typ), 2);

  {
    RacingStation station(driver_, path_, 3);
    data::AttachCallback(*f().typ.File, station);
    backend_.AnswerMessage(ui::button::kNo);
    EXPECT_EQ(f().typ.PrimeNewRecord(), LevelNotify);
    data::DetachCallback(*f().typ.File, station);
  }
  ASSERT_EQ(backend_.messages().size(), 1u);
  EXPECT_EQ(backend_.messages()[0].title, "Auto Increment Error");
  EXPECT_FALSE(f().typ.SelectThreadInfo().AutoIncDone);
  EXPECT_EQ(Count(f().typ), 5);
  f().typ_guard.Close();
}

}  // namespace
}  // namespace vaultara::framework
