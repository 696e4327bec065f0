// The category form on the desktop: the same person's insert and cancel,
// sent as Qt key and mouse events to real widgets.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "framework/window/window_prompter.h"
#include "tests/framework/window/category_form.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::framework {
namespace {

namespace qt = ui::qt;

// The fixture gives each test a scratch folder, an error log and a password file with its PRO
// guard open, and points the reporter at a prompter on the same scripted Qt desktop, so any prompt
// the form raises shows up in desktop_.messages.
class CategoryFormQtTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    reporter_.Initialise(PathOf("AFWError.Log"));
    reporter_.SetPrompter(&prompter_);
    file_ = std::make_unique<PasswordFile>(driver_, reporter_, PathOf("mine.vapwd"));
    ASSERT_EQ(file_->pro_guard.Open(), LevelBenign);
    Global() = HandOff{};
  }
  // Teardown undoes SetUp in reverse: the guard closes before the file object is destroyed, and
  // the reporter is killed only once the file that reports through it is gone.
  void TearDown() override {
    file_->pro_guard.Close();
    file_.reset();
    reporter_.Kill();
    data::ClearErrors();
    ScratchFolder::TearDown();
  }
  // The script is queued before the form runs, because the form consumes its steps while it runs;
  // the TYP record is primed fresh as type 1 on every call.
  uint8_t Insert(const qt::Script& script) {
    EXPECT_EQ(file_->typ.PrimeNewRecord(), LevelBenign);
    file_->dictionary.typ.SetLong("TYP:TYPETYPE", 1);
    desktop_.Give(script);
    return RunCategoryForm(engine_, *file_, reporter_, history_, RequestInsert);
  }
  int32_t Count() { return data::RecordsFile(*file_->typ.File); }

  store::ZephyronDriver driver_{platform::RealPlatform()};
  qt::ScriptedQtBackend desktop_;
  ui::WindowEngine engine_{desktop_};
  framework::WindowPrompter prompter_{engine_};
  ErrorReporter reporter_;
  std::unique_ptr<PasswordFile> file_;
  // One history buffer, blank at the start, is shared by both inserts in a test, so the second
  // insert's history key can recall what the first one saved.
  std::vector<char> history_ = std::vector<char>(172, ' ');
};

TEST_F(CategoryFormQtTest, InsertingAndCancellingThroughRealWidgets) {
  std::string shown;
  // Reads the name box whenever the description has focus, which is after Tab has left the name,
  // so shown holds what the name field really displayed.
  desktop_.before_step = [&](ui::Window& w) {
    if (w.FocusedControl() == CategoryForm::kDescription) {
      shown = static_cast<QLineEdit*>(desktop_.ControlWidget(w, CategoryForm::kName))
                  ->text()
                  .toStdString();
    }
  };
  EXPECT_EQ(Insert({qt::Type("Travel"), qt::Key(ui::key::kTab), qt::Type("Trips"),
                    qt::Click(CategoryForm::kOk)}),
            ResponseCompleted);
  EXPECT_EQ(desktop_.steps_left(), 0u);
  EXPECT_EQ(shown, "Travel");
  EXPECT_EQ(Count(), 1);
  app::DictionaryTable& typ = file_->dictionary.typ;
  typ.SetLong("TYP:SYSID", 1);
  ASSERT_EQ(file_->typ.Fetch(typ.Key("TYP:K__")), LevelBenign);
  EXPECT_EQ(typ.GetText("TYP:NAME"), "Travel");
  EXPECT_EQ(typ.GetText("TYP:DESCRIPTION"), "Trips");

  // The history key recalls it; Cancel asks, and No removes the placeholder.
  shown.clear();
  // This answers the Save Record question that Cancel raises; No drops the placeholder, so the
  // count below stays at 1.
  desktop_.message_answers.push_back(ui::button::kNo);
  EXPECT_EQ(
      Insert({qt::Key(kHistoryKey), qt::Key(ui::key::kTab), qt::Click(CategoryForm::kCancel)}),
      ResponseCancelled);
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].title, "Save Record");
  EXPECT_EQ(shown, "Travel");
  EXPECT_EQ(Count(), 1);
}

}  // namespace
}  // namespace vaultara::framework
