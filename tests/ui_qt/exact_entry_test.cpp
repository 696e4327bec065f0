// Entries that keep what is typed exactly, on both backends: a date with
// four digits of year, and a text whose blank at the end is refused, not
// dropped.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/pictures/date_time.h"
#include "data/pictures/system_formats.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::ui::qt {
namespace {

struct DatedForm {
  int32_t expires = 0;
  std::string name;

  // 1 date, 2 name, 3 Close.
  WindowDeclaration Declaration() {
    WindowDeclaration d;
    d.title = "Dated";
    d.width = 160;
    d.height = 60;
    ControlDeclaration date = EntryOf(UseVariable::OfLong(&expires), "@d17b");
    ControlDeclaration text =
        EntryOf(UseVariable::OfText(&name, 20), "@s20", entry_setting::kExactText);
    ControlDeclaration close = Declare(ControlKind::kButton, "&Close");
    close.action = StandardAction::kClose;
    d.controls = {date, text, close};
    return d;
  }
};

// Nothing here answers a refusal by selecting the entry again, as the
// program's forms do: the person clicks back into it.
const Script kTyping = {
    Type("01/15/2028"), Key(key::kTab), Type("end "),         Key(key::kTab),  // refused
    Click(2),           Key(key::kEnd), Key(key::kBackspace), Key(key::kTab), Click(3),
};

TEST(TwoBackendsTest, AFourDigitYearAndABlankAtTheEndAreKeptOrRefusedAlike) {
  // The short date as the program shows it where the system's has two
  // digits of year.
  data::SystemFormats formats;
  formats.short_date = "MM/dd/yyyy";
  data::InstallSystemFormats(formats);
  DatedForm headless_form, qt_form;
  HeadlessBackend headless;
  Give(headless, kTyping);
  const Log expected = RunLogged(headless, headless_form.Declaration());
  ScriptedQtBackend desktop;
  desktop.Give(kTyping);
  const Log seen = RunLogged(desktop, qt_form.Declaration());
  data::ResetSystemFormats();
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(
      std::count_if(seen.begin(), seen.end(),
                    [](const Seen& s) { return s.code == event::kRejected && s.control == 2; }),
      1);
  for (DatedForm* f : {&headless_form, &qt_form}) {
    EXPECT_EQ(f->expires, data::DayNumber(2028, 1, 15));
    EXPECT_EQ(f->name, "end");
  }
}

}  // namespace
}  // namespace vaultara::ui::qt
