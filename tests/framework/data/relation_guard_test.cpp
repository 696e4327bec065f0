/*
 * Exercises RelationGuard on the password file's categories, vendors and entries. A category or
 * vendor still named by an entry is refused on delete, with a box shown while the wait cursor is
 * on. A changed category number is carried to its entries, cleared in them or refused, according
 * to the relation's update mode. A cascaded delete hit by a failing write or flush at any step is
 * checked on reopening to have removed all of its records or none.
 */
#include "framework/data/relation_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "data/files/statements.h"
#include "tests/framework/data/password_file.h"

namespace vaultara::framework {
namespace {

// Opens the entries with their related tables and fills them: category 1
// "Banking" with the entries 1 "Mail" and 2 "Web", and entry 3 "Other" in no
// category. The category is left in its buffer.
class RelationGuardTest : public PasswordFileTest {
 protected:
  // Uses ASSERT, which only returns from this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test on a failed step.
  void OpenOnOneCategoryWithTwoEntries() {
    ASSERT_EQ(f().pro_guard.Open(), 0);
    ASSERT_EQ(AddCategory("Banking"), 0);
    ASSERT_EQ(AddEntry("Mail", 1, 0), 0);
    ASSERT_EQ(AddEntry("Web", 1, 0), 0);
    ASSERT_EQ(AddEntry("Other", 0, 0), 0);
    ASSERT_EQ(Load(f().typ, d().typ, 1), 0);
  }
};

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
    // Queues Yes for the delete confirmation and OK for the refusal box that follows.
    backend_.AnswerMessage(ui::button::kYes).AnswerMessage(ui::button::kOk);
    EXPECT_EQ(c.guard->Delete(true), LevelNotify) << c.table->prefix;
    ASSERT_GE(backend_.messages().size(), 2u);
    EXPECT_EQ(backend_.messages().back().title, "Referential Integrity Delete Error");
    EXPECT_EQ(backend_.messages().back().text, refused);
    EXPECT_EQ(c.table->GetLong(c.table->prefix + ":SYSID"), 1) << "the buffer keeps the record";
    // The question comes before the wait cursor, the refusal while it shows.
    const std::vector<bool>& busy = backend_.busy_when_shown;
    // The second-to-last box is the confirmation and the last is the refusal; the cursor must be
    // off again once Delete returns.
    EXPECT_FALSE(busy[busy.size() - 2]);
    EXPECT_TRUE(busy.back());
    EXPECT_FALSE(backend_.busy());
  }
  // Mail and Web still hold category 1, and Mail holds vendor 1, so neither refused delete removed
  // anything.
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

TEST_F(RelationGuardTest, ChangedLinkingValuesAreCarriedOverClearedOrRefused) {
  struct Case {
    uint8_t mode;
    int32_t expected_link;  // the entries' TYPSYSID afterwards
    int32_t result;
  };
  for (const Case& c : {Case{RelationCascade, 5, 0}, Case{RelationClear, 0, 0},
                        Case{RelationRestrict, 1, LevelNotify}}) {
    // Each mode gets a fresh, empty file at its own path; assigning file_ destroys the previous
    // PasswordFile once the new one is built.
    file_ = std::make_unique<PasswordFile>(driver_, reporter_,
                                           PathOf("update" + std::to_string(c.mode) + ".vapwd"));
    // Relations[0] of the category guard is the link to the entries that Link registered, so only
    // its update mode changes here while its delete mode stays Restrict.
    f().typ_guard.Relations[0].UpdateMode = c.mode;
    ASSERT_NO_FATAL_FAILURE(OpenOnOneCategoryWithTwoEntries());
    // Saves the category's current linking value, SYSID 1, before the buffer is changed to 5.
    f().typ_guard.SaveLinkingValues();
    d().typ.SetLong("TYP:SYSID", 5);
    if (c.result != 0) backend_.AnswerMessage(ui::button::kOk);
    EXPECT_EQ(f().typ_guard.Update(), c.result) << int(c.mode);
    for (int32_t id : {1, 2}) {
      ASSERT_EQ(Load(f().pro, d().pro, id), 0);
      EXPECT_EQ(d().pro.GetLong("PRO:TYPSYSID"), c.expected_link) << int(c.mode);
    }
    // Entry 3 has no category, so every mode leaves its TYPSYSID at 0.
    ASSERT_EQ(Load(f().pro, d().pro, 3), 0);
    EXPECT_EQ(d().pro.GetLong("PRO:TYPSYSID"), 0);
    if (c.result != 0) {
      EXPECT_EQ(backend_.messages().back().title, "Referential Integrity Update Error");
      EXPECT_EQ(d().typ.GetLong("TYP:SYSID"), 1) << "the linking field is set back";
      EXPECT_EQ(Load(f().typ, d().typ, 1), 0) << "the category keeps its number";
    } else {
      EXPECT_EQ(Load(f().typ, d().typ, 5), 0);
    }
    f().pro_guard.Close();
  }
}

// A failed write or flush anywhere in a cascaded delete leaves the category
// and all its entries, or none of them: never a part.
TEST_F(RelationGuardTest, ACascadedDeleteThatFailsMidWayLeavesNothingHalfDone) {
  // Answers boxes itself, No to questions and OK otherwise, so the fault loop needs no queued
  // answers from the backend.
  AnsweringReporter answering;
  answering.Initialise(PathOf("answering.log"));
  for (bool flushes : {false, true}) {
    bool completed = false;
    // n picks which write or flush fails; it rises until the delete runs without reaching the nth
    // one, with 99 as the cap.
    for (uint64_t n = 1; n < 100 && !completed; ++n) {
      const std::string path = PathOf((flushes ? "flush" : "write") + std::to_string(n) + ".vapwd");
      file_ = std::make_unique<PasswordFile>(driver_, answering, path);
      f().typ_guard.Relations[0].DeleteMode = RelationCascade;
      ASSERT_NO_FATAL_FAILURE(OpenOnOneCategoryWithTwoEntries());

      faults_.Reset();
      if (flushes) {
        faults_.FailFlush(n);
      } else {
        faults_.FailWrite(n);
      }
      const int32_t result = f().typ_guard.Delete(false);
      // The fault struck only if the operation count reached n during the delete.
      const bool struck = (flushes ? faults_.flushes() : faults_.writes()) >= n;
      faults_.Reset();
      f().pro_guard.Close();
      file_.reset();

      // Reopening through a new PasswordFile shows what the faulted run left in the file.
      file_ = std::make_unique<PasswordFile>(driver_, answering, path);
      ASSERT_EQ(f().pro_guard.Open(), 0);
      const int32_t categories = Count(f().typ);
      const int32_t entries = Count(f().pro);
      f().pro_guard.Close();
      // All is the starting 1 category and 3 entries; none is the category with Mail and Web gone,
      // leaving only Other.
      const bool all = categories == 1 && entries == 3;
      const bool none = categories == 0 && entries == 1;
      EXPECT_TRUE(all || none) << (flushes ? "flush " : "write ") << n << ": " << categories
                               << " categories, " << entries << " entries";
      if (result != 0) {
        EXPECT_TRUE(all) << "a failed delete changed something at " << n;
      } else {
        EXPECT_TRUE(none) << "a delete reported done is not at " << n;
      }
      // A run the fault never reached is a full, unfaulted delete, which ends the search and must
      // succeed.
      completed = !struck;
      if (!struck) {
        EXPECT_EQ(result, 0);
      }
    }
    EXPECT_TRUE(completed) << "the delete never got past the faults";
  }
  answering.Kill();
}

}  // namespace
}  // namespace vaultara::framework
