// The desktop's opener follows each file's text: the program starts in
// UTF-8, makes new files in it, and opens an older Windows-1252 file (with
// a master password beyond ASCII) as before, working in its text then.
#include <gtest/gtest.h>

#include "data/files/statements.h"
#include "platform/code_page.h"
#include "tests/app/vault/login_opener_fixture.h"

namespace vaultara::app {
namespace {

using platform::TextEncoding;

class FileTextTest : public LoginOpenerFixture {
 protected:
  // Whether the entries' table keeps UTF-8.
  bool EntriesInUtf8() {
    EXPECT_EQ(objects_.pro_guard.Open(), 0);
    const bool utf8 =
        !data::GetProperty(objects_.dictionary.pro.file, store::kTextUtf8Property).empty();
    objects_.pro_guard.Close();
    return utf8;
  }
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
