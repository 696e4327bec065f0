// The entry form of a UTF-8 password file: names, user ids, passwords and
// notes of every script typed into it are stored byte for byte, each field
// taking text up to its room in bytes and never a character cut in two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/entry_form.h"
#include "platform/code_page.h"
#include "tests/app/windows/entry_form_fixture.h"
#include "tests/platform/script_samples.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
using F = EntryForm;

using platform::Repeat;
using Texts = platform::ScriptSample;

class EntryFormScriptsTest : public EntryFormFixture {
 protected:
  // The file is made, and its tables, while the program works in UTF-8, as
  // a new file is.
  void SetUp() override {
    platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
    EntryFormFixture::SetUp();
  }
  void TearDown() override {
    EntryFormFixture::TearDown();
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
  }
  void TypeEntry(const Texts& t) {
    backend_.Type(t.name).Key(key::kTab).Key(key::kTab).Key(key::kTab);
    backend_.Type(t.user).Key(key::kTab).Type(t.password).Key(key::kTab).Key(key::kTab);
    backend_.Type(t.notes).Click(F::kOk);
  }
};

TEST_F(EntryFormScriptsTest, TextOfEveryScriptTypedIsStoredByteForByte) {
  int32_t sysid = 0;
  for (const Texts& t : platform::ScriptSamples()) {
    TypeEntry(t);
    ASSERT_EQ(Form(framework::RequestInsert), framework::ResponseCompleted) << t.name;
    EXPECT_TRUE(backend_.messages().empty()) << t.name;
    const Texts back = StoredEntry(++sysid);
    EXPECT_EQ(back.name, t.name);
    EXPECT_EQ(back.user, t.user) << t.name;
    EXPECT_EQ(back.password, t.password) << t.name;
    EXPECT_EQ(back.notes, t.notes) << t.name;
  }
  EXPECT_EQ(backend_.beeps(), 0);
}

// A character that would pass a field's room is refused whole with a beep;
// Backspace takes a whole character away.
TEST_F(EntryFormScriptsTest, AFieldTakesNoCharacterPastItsRoomNorCutsOne) {
  std::string shown;
  backend_.Type(Repeat("ł", 29) + "x" + "ł");  // 61 bytes: the last is refused
  Note(F::kName, &shown);
  backend_.Key(key::kBackspace).Type("🚋");  // 58 + 4 bytes: refused
  std::string after;
  Note(F::kName, &after);
  backend_.Type("é").Click(F::kOk);
  ASSERT_EQ(Form(framework::RequestInsert), framework::ResponseCompleted);
  EXPECT_EQ(shown, Repeat("ł", 29) + "x");
  EXPECT_EQ(after, Repeat("ł", 29));
  EXPECT_EQ(backend_.beeps(), 2);
  EXPECT_EQ(StoredEntry(1).name, Repeat("ł", 29) + "é");
}

}  // namespace
}  // namespace vaultara::app
