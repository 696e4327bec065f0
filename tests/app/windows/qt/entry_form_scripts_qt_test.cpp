// The entry form of a UTF-8 password file on the desktop's real widgets:
// text of every script typed through Qt is stored byte for byte, and the
// notes' editor shows it as typed.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <string>

#include "app/windows/entry_form.h"
#include "platform/code_page.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "tests/platform/script_samples.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
namespace key = ui::key;
using F = EntryForm;

class EntryFormScriptsQtTest : public TableWindowsTestOn<qt::ScriptedQtBackend> {
 protected:
  void SetUp() override {
    platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
    TableWindowsTestOn::SetUp();
  }
  void TearDown() override {
    TableWindowsTestOn::TearDown();
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
  }
};

TEST_F(EntryFormScriptsQtTest, TextOfEveryScriptTypedIsStoredByteForByte) {
  int32_t sysid = 0;
  std::string notes_shown;  // what the notes' editor shows before each step
  backend_.before_step = [&](ui::Window& w) {
    if (auto* notes = static_cast<QPlainTextEdit*>(backend_.ControlWidget(w, F::kNotes))) {
      notes_shown = notes->toPlainText().toStdString();
    }
  };
  for (const platform::ScriptSample& t : platform::ScriptSamples()) {
    backend_.Give({qt::Type(t.name), qt::Key(key::kTab), qt::Key(key::kTab), qt::Key(key::kTab),
                   qt::Type(t.user), qt::Key(key::kTab), qt::Type(t.password), qt::Key(key::kTab),
                   qt::Key(key::kTab), qt::Type(t.notes), qt::Click(F::kOk)});
    EXPECT_EQ(g_.pro_guard.Open(), framework::LevelBenign);
    ASSERT_EQ(g_.pro.PrimeNewRecord(), framework::LevelBenign);
    framework::Global().request = framework::RequestInsert;
    EXPECT_EQ(UpdateProduct(engine_, g_, desktop_), framework::ResponseCompleted) << t.name;
    g_.pro_guard.Close();
    const platform::ScriptSample back = StoredEntry(++sysid);
    EXPECT_EQ(back.name, t.name);
    EXPECT_EQ(back.user, t.user) << t.name;
    EXPECT_EQ(back.password, t.password) << t.name;
    EXPECT_EQ(back.notes, t.notes) << t.name;
    EXPECT_EQ(notes_shown, t.notes) << t.name;
  }
  EXPECT_EQ(backend_.beeps, 0);
}

}  // namespace
}  // namespace vaultara::app
