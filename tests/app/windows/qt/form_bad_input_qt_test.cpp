// Text pasted into the entry form's real widgets through the desktop's
// input method: control characters and a character the program's set
// cannot hold are refused with a beep, and the entry is stored with what
// was taken.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <string>
#include <vector>

#include "app/windows/entry_form.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
namespace key = ui::key;
using F = EntryForm;

using FormBadInputQtTest = TableWindowsTestOn<qt::ScriptedQtBackend>;

TEST_F(FormBadInputQtTest, PastedControlCharactersAreRefusedAndTheRestStored) {
  // Before the step that follows the tabs, the person pastes into the
  // user id: a tab, a line break and a NUL among the letters, then a text
  // with a character outside the program's set.
  int step = 0;
  backend_.before_step = [&](ui::Window& w) {
    if (++step != 5) return;
    for (const QString& pasted : {QString::fromUtf8("a\tn\nn", 5) + QChar(0) + QString("!"),
                                  QString::fromUtf8("x\xC4\x81")}) {
      QInputMethodEvent event;
      event.setCommitString(pasted);
      QCoreApplication::sendEvent(backend_.FocusTarget(w), &event);
    }
  };
  backend_.Give({qt::Type("Bank"), qt::Key(key::kTab), qt::Key(key::kTab), qt::Key(key::kTab),
                 qt::Key(key::kEnd), qt::Click(F::kOk)});
  EXPECT_EQ(g_.pro_guard.Open(), framework::LevelBenign);
  ASSERT_EQ(g_.pro.PrimeNewRecord(), framework::LevelBenign);
  framework::Global().request = framework::RequestInsert;
  EXPECT_EQ(UpdateProduct(engine_, g_, desktop_), framework::ResponseCompleted);
  g_.pro_guard.Close();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(backend_.beeps, 4) << "three control characters and the text outside the set";
  const std::vector<std::string> stored = Dump("Products");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].find("\"PRO:NAME\": \"Bank\", \"PRO:USERID\": \"ann!\""), std::string::npos)
      << stored[0];
}

}  // namespace
}  // namespace vaultara::app
