// The desktop's opener follows each file's text: the program starts in
// UTF-8, makes new files in it, and opens an older Windows-1252 file (with
// a master password beyond ASCII) as before, working in its text then.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/global_objects.h"
#include "app/vault/dictionary_file_opener.h"
#include "data/expressions/expression_scope.h"
#include "data/files/statements.h"
#include "framework/data/error_reporter.h"
#include "platform/code_page.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

using platform::TextEncoding;

class FileTextTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    objects_.GlobalStartup(PathOf("AFWError.Log"));
    data::PushScope(false);
  }
  void TearDown() override {
    data::PopScope();
    objects_.GlobalShutdown();
    platform::SetProgramTextEncoding(TextEncoding::kWindows1252);
    ScratchFolder::TearDown();
  }
  OpenOutcome OpenAsTheLoginDoes(const std::string& name, const std::string& password) {
    DictionaryFileOpener opener(objects_.dictionary, objects_.typ, platform_,
                                platform::Argon2Parameters{1, 8, 1});
    opener.NameTables(PathOf(name));
    opener.Prepare(password);
    const OpenOutcome outcome = opener.Open(password);
    if (outcome == OpenOutcome::kOpened) opener.Opened(PathOf(name));
    return outcome;
  }
  // Whether the entries' table keeps UTF-8.
  bool EntriesInUtf8() {
    EXPECT_EQ(objects_.pro_guard.Open(), 0);
    const bool utf8 =
        !data::GetProperty(objects_.dictionary.pro.file, store::kTextUtf8Property).empty();
    objects_.pro_guard.Close();
    return utf8;
  }

  store::ZephyronDriver driver_{platform_};
  framework::ErrorReporter reporter_;
  GlobalObjects objects_{driver_, reporter_, platform_};
};

TEST_F(FileTextTest, ANewFileKeepsUtf8AndAnOlderOneItsCodePage) {
  // An older file: made in Windows-1252, its master password "café" in
  // that code page's bytes.
  platform::SetProgramTextEncoding(TextEncoding::kWindows1252);
  objects_.dictionary.SetMasterPassword("caf\xE9");
  objects_.dictionary.SetPasswordFile(PathOf("old.vapwd"));
  ASSERT_EQ(objects_.typ_guard.Open(), 0);
  objects_.typ_guard.Close();

  // The program starts in UTF-8, as the desktop does.
  platform::SetProgramTextEncoding(TextEncoding::kUtf8);
  EXPECT_EQ(OpenAsTheLoginDoes("new.vapwd", "żółw"), OpenOutcome::kOpened);
  EXPECT_EQ(platform::ProgramTextEncoding(), TextEncoding::kUtf8);
  EXPECT_TRUE(EntriesInUtf8());

  EXPECT_EQ(OpenAsTheLoginDoes("old.vapwd", "café"), OpenOutcome::kOpened);
  EXPECT_EQ(platform::ProgramTextEncoding(), TextEncoding::kWindows1252);
  EXPECT_FALSE(EntriesInUtf8());

  // Back to the new one, with its password beyond Windows-1252.
  EXPECT_EQ(OpenAsTheLoginDoes("new.vapwd", "żółw"), OpenOutcome::kOpened);
  EXPECT_EQ(platform::ProgramTextEncoding(), TextEncoding::kUtf8);
  EXPECT_EQ(OpenAsTheLoginDoes("new.vapwd", "zolw"), OpenOutcome::kInvalidPassword);
}

}  // namespace
}  // namespace vaultara::app
