/*
 * Checks the application-wide objects built on the dictionary: a file manager per table, relation
 * guards between them, and their startup and shutdown. The fixture starts the objects against a
 * scratch folder with a reporter that records messages and answers Yes. Tests then add and delete
 * records through the managers and guards, check that a category referenced by an entry cannot be
 * deleted, check that opening registers the memos as expression symbols, and check that shutdown
 * followed by startup leaves the same setup.
 */
#include "app/global_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "data/expressions/expression_scope.h"
#include "data/files/statements.h"
#include "framework/data/message_levels.h"
#include "store/diagnostics/file_info.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

// A reporter that answers Yes and remembers the last text it showed.
class NotingReporter : public framework::ErrorReporter {
 public:
  int32_t ShowMessageBox(int32_t, const std::string& text, const std::string&,
                         framework::PromptIcon, int32_t buttons, int32_t, int32_t) override {
    // Only the latest text is kept, so a test clears it before a step it expects to stay silent.
    last = text;
    // Answering Yes whenever Yes is offered lets any confirmation proceed, so only a refusal by
    // the code itself stops an operation.
    return (buttons & framework::answer::kYes) != 0 ? framework::answer::kYes
                                                    : framework::answer::kOk;
  }
  std::string last;
};

class GlobalObjectsTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The settings file is written at shut-down: into the scratch folder.
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    // Startup comes before the password and file are set. Nothing opens a table until a test calls
    // Open or Insert.
    objects_.GlobalStartup(PathOf("AFWError.Log"));
    objects_.dictionary.SetMasterPassword("pw");
    objects_.dictionary.SetPasswordFile(PathOf("mine.vapwd"));
  }
  void TearDown() override {
    objects_.GlobalShutdown();
    ScratchFolder::TearDown();
  }
  int32_t Add(framework::FileManager& manager, DictionaryTable& table, const char* name) {
    // PrimeNewRecord prepares the buffer and its auto number. A nonzero result is returned before
    // any field is set.
    if (int32_t primed = manager.PrimeNewRecord(); primed != 0) return primed;
    // Only a category needs its kind set, so the name key sees all categories in one group.
    if (&table == &objects_.dictionary.typ) table.SetLong("TYP:TYPETYPE", kCategoryKind);
    table.SetText(table.prefix + ":NAME", name);
    return manager.Insert();
  }

  store::ZephyronDriver driver_{platform_};
  NotingReporter reporter_;
  GlobalObjects objects_{driver_, reporter_, platform_};
};

TEST_F(GlobalObjectsTest, TablesAreSetUpAsTheProgramUsesThem) {
  GlobalObjects& g = objects_;
  // ManagerOf maps a dictionary table to its manager, aliases included.
  EXPECT_EQ(&g.ManagerOf(g.dictionary.vena), &g.vena);
  EXPECT_EQ(g.vena.AliasedFile, &g.ven);
  EXPECT_EQ(g.typa.AliasedFile, &g.typ);
  EXPECT_EQ(g.typa_guard.AliasFile, &g.typ_guard);
  EXPECT_EQ(g.vena_guard.AliasFile, &g.ven_guard);
  for (framework::FileManager* m : std::initializer_list<framework::FileManager*>{
           &g.dum, &g.pro, &g.ven, &g.typ, &g.vena, &g.typa}) {
    EXPECT_FALSE(m->LazyOpen);
    EXPECT_TRUE(m->Create);
    EXPECT_EQ(m->LockRecover, 10);
    ASSERT_FALSE(m->Keys.empty());
    // The check above guards front(): an empty key list would make it undefined.
    EXPECT_EQ(m->Keys.front().AutoInc, 1);  // the primary key is numbered
  }
  for (framework::RelationGuard* r : {&g.pro_guard, &g.typ_guard, &g.vena_guard}) {
    EXPECT_TRUE(r->UseLogout);
  }
  // The entry guard holds four relations to its parents, none with a delete mode.
  EXPECT_EQ(g.pro_guard.Relations.size(), 4u);  // the parents, no modes
  ASSERT_EQ(g.typ_guard.Relations.size(), 1u);
  // RelationRestrict on the category guard is what refuses deleting a category still in use below.
  EXPECT_EQ(g.typ_guard.Relations[0].DeleteMode, framework::RelationRestrict);
  ASSERT_EQ(g.typa_guard.Relations.size(), 1u);
  EXPECT_EQ(g.typa_guard.Relations[0].DeleteMode, framework::RelationNone);
}

TEST_F(GlobalObjectsTest, ACategoryInUseIsKeptUntilNoEntryRefersToIt) {
  GlobalObjects& g = objects_;
  ASSERT_EQ(g.pro_guard.Open(), 0);
  ASSERT_EQ(Add(g.typ, g.dictionary.typ, "Banking"), 0);
  const int32_t category = g.dictionary.typ.GetLong("TYP:SYSID");
  // The first auto number in an empty table is 1.
  EXPECT_EQ(category, 1);
  EXPECT_NE(Add(g.typ, g.dictionary.typ, "BANKING"), 0);  // the name key has no duplicates
  // The refused insert had already taken an auto number. Cancelling it lets the sequence continue
  // as if the failed add never happened.
  g.typ.CancelAutoIncrement(&g.typ_guard);
  ASSERT_EQ(g.pro.PrimeNewRecord(), 0);
  g.dictionary.pro.SetText("PRO:NAME", "Savings");
  g.dictionary.pro.SetLong("PRO:TYPSYSID", category);
  ASSERT_EQ(g.pro.Insert(), 0);

  g.dictionary.typ.SetLong("TYP:SYSID", category);
  // Fetch by the primary key loads the category into the buffer that typ_guard.Delete acts on.
  ASSERT_EQ(g.typ.Fetch(g.dictionary.typ.Key("TYP:K__")), 0);
  EXPECT_NE(g.typ_guard.Delete(false), 0);
  EXPECT_NE(reporter_.last.find("This record is referenced from the file"), std::string::npos);

  // Removing the entry asks nothing about its category.
  reporter_.last.clear();
  // The entry just inserted is still current in its buffer, so this deletes it.
  ASSERT_EQ(g.pro_guard.Delete(false), 0);
  EXPECT_EQ(reporter_.last, "");
  // The category is fetched again before the second delete attempt, which now succeeds because no
  // entry refers to it.
  ASSERT_EQ(g.typ.Fetch(g.dictionary.typ.Key("TYP:K__")), 0);
  EXPECT_EQ(g.typ_guard.Delete(false), 0);
  g.pro_guard.Close();
}

TEST_F(GlobalObjectsTest, EntriesAndVendorsNotesAreNamedForExpressions) {
  GlobalObjects& g = objects_;
  data::PushScope(false);
  ASSERT_EQ(g.pro_guard.Open(), 0);
  for (const char* name : {"PRO:Notes", "VEN:Notes"}) {
    // The expression symbols exist only once the scope is pushed and the guard has opened its
    // files.
    const data::Symbol* notes = data::TheScopeStack().Find(name);
    ASSERT_NE(notes, nullptr) << name;
    EXPECT_EQ(notes->variable.element_size, 8000u) << name;
  }
  // The symbol's address is the memo buffer itself, so expressions read and write the live memo.
  EXPECT_EQ(data::TheScopeStack().Find("PRO:Notes")->variable.address,
            g.dictionary.pro.Memo("PRO:NOTES").buffer.data());
  g.pro_guard.Close();
  data::PopScope();
}

TEST_F(GlobalObjectsTest, ShutdownThenStartupAgainIsClean) {
  objects_.GlobalShutdown();
  EXPECT_FALSE(objects_.started());
  objects_.GlobalStartup(PathOf("AFWError.Log"));
  EXPECT_TRUE(objects_.started());
  // Restarting rebuilds the relations once: the count stays at four rather than doubling.
  EXPECT_EQ(objects_.pro_guard.Relations.size(), 4u);
}

}  // namespace
}  // namespace vaultara::app
