// The entry form when the disk fails under it. A write or a flush that fails
// while OK saves an entry, or while a delete removes one, shows the
// framework's message, keeps the form with what was typed, and leaves the
// file as it was, read from outside the program; the user can then try
// again. A power cut at any write or flush of a save leaves, once the file
// is opened again, either the old entry or the new one, never a mix, in a
// file that checks clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/integrity_check.h"
#include "tests/app/windows/entry_form_fixture.h"
#include "tests/platform/child_process.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using F = EntryForm;
using Names = std::vector<std::string>;
using platform::FaultInjection;

class EntryFormFaultsTest : public EntryFormFixture {
 protected:
  // A fault armed at the n-th write or flush from the moment it is armed.
  struct Fault {
    const char* call;  // "write" or "flush"
    uint64_t n;
    void Arm(FaultInjection& faults) const {
      faults.Reset();
      if (std::string(call) == "write") {
        faults.FailWrite(n);
      } else {
        faults.FailFlush(n);
      }
    }
  };

  // Arms the fault at this point of the script, as the person's next step
  // begins.
  void ArmBeforeNextStep(const Fault& fault) {
    backend_.Then([this, fault](ui::Window&) { fault.Arm(faults_); });
  }

  // Entry 1, "Shop", with a password.
  void AddShop() {
    ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
    ChangeEntry(1, [](DictionaryTable& pro) { pro.SetText("PRO:PASSWORD", "pw-old"); });
  }
  // The new entry's fields typed into the form from its first field.
  void TypeEntry() {
    backend_.Key(key::kHome).Key(key::kShift + key::kEnd).Type("Bank login");
    backend_.Key(key::kTab).Key(key::kTab).Key(key::kTab).Type("ann");
    backend_.Key(key::kTab).Type("pw-new").Key(key::kTab).Key(key::kTab).Type("note");
  }
  // Checks, while the form is still open after the failure, that it shows
  // what was typed and that the file holds what it held as OK was pressed.
  void ExpectFormAndFileKept(const std::shared_ptr<Names>& file) {
    backend_.Then([this, file](ui::Window& w) {
      EXPECT_EQ(w.Text(0), "Update Product");
      EXPECT_EQ(ui::HeadlessBackend::Shows(w, F::kName), "Bank login");
      EXPECT_EQ(ui::HeadlessBackend::Shows(w, F::kUserId), "ann");
      EXPECT_EQ(ui::HeadlessBackend::Shows(w, F::kPassword), "pw-new");
      EXPECT_EQ(ui::HeadlessBackend::Shows(w, F::kNotes), "note");
      EXPECT_EQ(Dump("Products"), *file) << "the failed save changed the file";
    });
  }
};

constexpr const char* kShop =
    "{\"PRO:SYSID\": 1, \"PRO:VENSYSID\": 0, \"PRO:TYPSYSID\": 0, \"PRO:NAME\": \"Shop\", "
    "\"PRO:USERID\": \"\", \"PRO:PASSWORD\": \"pw-old\", \"PRO:EXPIREDATE\": 0, \"PRO:NOTES\": "
    "\"\"}";
constexpr const char* kBankLogin =
    "{\"PRO:SYSID\": 1, \"PRO:VENSYSID\": 0, \"PRO:TYPSYSID\": 0, \"PRO:NAME\": \"Bank login\", "
    "\"PRO:USERID\": \"ann\", \"PRO:PASSWORD\": \"pw-new\", \"PRO:EXPIREDATE\": 0, "
    "\"PRO:NOTES\": \"note\"}";

TEST_F(EntryFormFaultsTest, AFailedSaveShowsTheMessageKeepsTheFormAndTheFile) {
  const struct {
    uint8_t request;
    Fault fault;
    bool retry;  // OK again (else Cancel, not saving)
    const char* message;
  } cases[] = {
      {framework::RequestInsert, {"write", 1}, true, "Record Insert Error"},
      {framework::RequestInsert, {"flush", 1}, false, "Record Insert Error"},
      {framework::RequestChange, {"write", 1}, false, "Record was not updated"},
      {framework::RequestChange, {"flush", 1}, true, "Record was not updated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault.call) + " " + std::to_string(c.request));
    ASSERT_EQ(RemoveEntries(), 0);
    const bool insert = c.request == framework::RequestInsert;
    if (!insert) {
      AddShop();
    }
    const Names before_form = Dump("Products");
    const size_t shown = backend_.messages().size();
    TypeEntry();
    // What the file holds as OK is pressed: for an insert, the numbered
    // placeholder the form stored when it opened.
    auto at_ok = std::make_shared<Names>();
    backend_.Then([this, at_ok](ui::Window&) { *at_ok = Dump("Products"); });
    ArmBeforeNextStep(c.fault);
    backend_.Click(F::kOk).AnswerMessage(button::kOk);
    ExpectFormAndFileKept(at_ok);
    if (c.retry) {
      backend_.Click(F::kOk);
    } else {
      backend_.Click(F::kCancel).AnswerMessage(button::kNo);
    }
    const uint8_t response = Form(c.request, insert ? 0 : 1);
    EXPECT_EQ(response, c.retry ? framework::ResponseCompleted : framework::ResponseCancelled);
    const Names all = Titles();
    const Names titles(all.begin() + static_cast<long>(shown), all.end());
    EXPECT_EQ(titles, c.retry ? Names{c.message} : (Names{c.message, "Save Record"}));
    EXPECT_EQ(Dump("Products"), c.retry ? Names{kBankLogin} : before_form)
        << "after the form, the file holds the entry saved, or nothing new";
  }
}

TEST_F(EntryFormFaultsTest, AFailedDeleteAsksToTryAgainAndKeepsTheEntryUntilItSucceeds) {
  const struct {
    Fault fault;
    int again;  // the answer to "Record Delete Error"
  } cases[] = {
      {{"write", 1}, button::kNo}, {{"flush", 1}, button::kNo}, {{"write", 1}, button::kYes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault.call) + " " + std::to_string(c.again));
    ASSERT_EQ(RemoveEntries(), 0);
    ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
    const Names before = Dump("Products");
    const size_t shown = backend_.messages().size();
    backend_.AnswerMessage(button::kYes).AnswerMessage(button::kOk).AnswerMessage(c.again);
    c.fault.Arm(faults_);
    const uint8_t response = Form(framework::RequestDelete, 1);
    const bool deleted = c.again == button::kYes;
    EXPECT_EQ(response, deleted ? framework::ResponseCompleted : framework::ResponseCancelled);
    const Names all = Titles();
    const Names titles(all.begin() + static_cast<long>(shown), all.end());
    EXPECT_EQ(titles, (Names{"Confirm Delete", "Record was not deleted", "Record Delete Error"}));
    EXPECT_EQ(Dump("Products"), deleted ? Names{} : before);
  }
}

// A power cut at one write or flush of the save: the process ends there,
// and the machine keeps none, some or a torn part of what was written since
// the last flush.
TEST_F(EntryFormFaultsTest, APowerCutAtAnyPointOfASaveLeavesTheOldOrTheNewEntry) {
  AddShop();
  ASSERT_EQ(Dump("Products"), Names{kShop});
  const std::string original = PathOf("original.vapwd");
  std::filesystem::copy_file(path_, original);
  auto restore = [&] {
    std::filesystem::copy_file(original, path_, std::filesystem::copy_options::overwrite_existing);
  };

  // The save once whole, counting its writes and flushes.
  TypeEntry();
  backend_.Then([this](ui::Window&) { faults_.Reset(); });
  backend_.Click(F::kOk);
  ASSERT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
  const uint64_t writes = faults_.writes(), flushes = faults_.flushes();
  ASSERT_GT(writes, 0u);
  ASSERT_GT(flushes, 0u);
  ASSERT_EQ(Dump("Products"), Names{kBankLogin});

  using Loss = FaultInjection::PowerLoss;
  int old_seen = 0, new_seen = 0;
  for (const bool at_write : {true, false}) {
    for (uint64_t n = 1; n <= (at_write ? writes : flushes); ++n) {
      for (const Loss loss : {Loss::kDropUnflushed, Loss::kKeepSomeSectors, Loss::kTearOneSector}) {
        SCOPED_TRACE(std::string(at_write ? "write " : "flush ") + std::to_string(n) + " loss " +
                     std::to_string(static_cast<int>(loss)));
        restore();
        const int status = platform::ExitStatusOf([&] {
          TypeEntry();
          backend_.Then([&](ui::Window&) {
            faults_.Reset();
            faults_.SimulatePowerLoss(loss, n);
            if (at_write) {
              faults_.CrashAtWrite(n);
            } else {
              faults_.CrashAtFlush(n);
            }
          });
          backend_.Click(F::kOk);
          Form(framework::RequestChange, 1);
          return 0;
        });
        ASSERT_EQ(status, FaultInjection::kCrashExitCode);
        // Opened again as the program opens it, then checked.
        const Names after = Dump("Products");
        EXPECT_TRUE(after == Names{kShop} || after == Names{kBankLogin}) << after.at(0);
        (after == Names{kShop} ? old_seen : new_seen) += 1;
        store::InspectedFile inspected;
        ASSERT_TRUE(
            store::OpenForInspection(platform::RealPlatform(), path_, kPassword, &inspected).ok());
        std::vector<std::string> problems;
        EXPECT_TRUE(store::CheckIntegrity(*inspected, &problems).ok());
        EXPECT_EQ(problems, Names{});
      }
    }
  }
  EXPECT_GT(old_seen, 0) << "a cut before the save was durable keeps the old entry";
  EXPECT_GT(new_seen, 0) << "a cut after it keeps the new one";
}

}  // namespace
}  // namespace vaultara::app
