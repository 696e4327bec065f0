// What a person may type or paste into the forms that is not what the field
// holds: more characters than it takes, characters outside the program's
// character set, control characters, and dates the date picture cannot
// read. Each is cut or refused as it is typed, nothing crashes, and the
// record stored (read back from outside the program) holds exactly what the
// form showed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/entry_dates.h"
#include "app/vault/dictionary_file_opener.h"
#include "app/windows/category_form.h"
#include "app/windows/login_window.h"
#include "app/windows/vendor_form.h"
#include "data/pictures/date_time.h"
#include "store/diagnostics/file_info.h"
#include "tests/app/windows/entry_form_fixture.h"
#include "tests/app/windows/new_file_steps.h"
#include "ui/key_codes.h"
#include "ui/window_services.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
using Names = std::vector<std::string>;

// One thing typed into one control, what the control shows afterwards, and
// the field's value as the store's dump gives it.
struct Typed {
  const char* trace;
  int control;
  std::string typed;  // UTF-8, as a person types or pastes it
  std::string shown;  // UTF-8
  const char* field;
  std::string stored;  // the dump's JSON value
  int beeps;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Repeated(char c, size_t n) { return std::string(n, c); }

class FormBadInputTest : public EntryFormFixture {
 protected:
  // Opens a new record of table through its guard, runs form (which
  // inserts it) after the steps scripted, and closes the table.
  uint8_t Insert(framework::RelationGuard& guard, framework::FileManager& manager,
                 DictionaryTable& table, const std::function<uint8_t()>& form) {
    EXPECT_EQ(guard.Open(), framework::LevelBenign);
    table.ClearBuffer();
    EXPECT_EQ(manager.PrimeNewRecord(true), framework::LevelBenign);
    framework::Global().request = framework::RequestInsert;
    const uint8_t response = form();
    guard.Close();
    EXPECT_EQ(backend_.steps_left(), 0u);
    return response;
  }

  // What typing text into the focused control does: what the control
  // shows afterwards and how many beeps the typing gave, noted as the
  // script reaches them.
  struct Outcome {
    std::string shown;
    int beeps = 0;
  };
  void TypeAndNote(int control, const std::string& text, Outcome* outcome) {
    backend_.Then([this, outcome](ui::Window&) { outcome->beeps = backend_.beeps(); });
    backend_.Type(text);
    backend_.Then([this, control, outcome](ui::Window& w) {
      outcome->shown = ui::HeadlessBackend::Shows(w, control);
      outcome->beeps = backend_.beeps() - outcome->beeps;
    });
  }

  // For each case: a new record, the name typed first (unless the case
  // types it), then the case's text into its control; what the control
  // shows, the beeps, and after OK the stored field.
  void Sweep(const std::vector<Typed>& cases, int name, int ok, const std::string& table,
             const std::function<uint8_t()>& run) {
    for (const Typed& c : cases) {
      SCOPED_TRACE(c.trace);
      Outcome typed;
      if (c.control != name) backend_.Type("Named");
      backend_.Click(c.control);
      TypeAndNote(c.control, c.typed, &typed);
      backend_.Click(ok);
      EXPECT_EQ(run(), framework::ResponseCompleted);
      EXPECT_EQ(typed.shown, c.shown);
      EXPECT_EQ(typed.beeps, c.beeps);
      const Names stored = Dump(table);
      ASSERT_EQ(stored.size(), 1u);
      EXPECT_EQ(Stored(stored.at(0), c.field), c.stored) << stored.at(0);
      EXPECT_TRUE(backend_.messages().empty());
      ClearTable(table);
    }
  }

  void ClearTable(const std::string& table) {
    if (table == "Products") {
      ASSERT_EQ(RemoveEntries(), 0);
      return;
    }
    DictionaryTable& t = table == "Types" ? g_.dictionary.typ : g_.dictionary.ven;
    framework::RelationGuard& guard = table == "Types" ? g_.typ_guard : g_.ven_guard;
    ASSERT_EQ(guard.Open(), 0);
    for (;;) {
      data::SetKey(t.Key(t.prefix + ":K__"));
      if (data::Next(t.file) != 0) break;
      ASSERT_EQ(data::Delete(t.file), 0);
    }
    guard.Close();
  }

  uint8_t EntryForm() {
    return Insert(g_.pro_guard, g_.pro, g_.dictionary.pro,
                  [this] { return UpdateProduct(engine_, g_, desktop_); });
  }
};

// Pasted text with control characters where a single line is typed.
const std::string kPasted = std::string("pa\tss\nwo") + '\0' + "rd\x1b\r";
// The same in a text box: tabs stay, every kind of line break becomes one.
const std::string kPastedLines = std::string("one\ntwo\r\nthree\rfour\tend") + '\0' + "\x1b";
const std::string kLinesStored = R"("one\r\ntwo\r\nthree\r\nfour\tend")";
const std::string kNotInCharacterSet = "pass\xC4\x81";           // a-macron
const std::string kInCharacterSet = "caf\xC3\xA9 \xE2\x82\xAC";  // e-acute, euro

TEST_F(FormBadInputTest, TheEntryFormCutsAndRefusesWhatItsFieldsCannotHold) {
  using F = app::EntryForm;
  ASSERT_EQ(AddVendor("Acme"), 0);
  const std::vector<Typed> cases = {
      {"name too long", F::kName, Repeated('n', 70), Repeated('n', 60), "PRO:NAME",
       Quoted(Repeated('n', 60)), 10},
      {"user id too long", F::kUserId, Repeated('u', 300), Repeated('u', 255), "PRO:USERID",
       Quoted(Repeated('u', 255)), 45},
      {"password too long", F::kPassword, Repeated('p', 300), Repeated('p', 255), "PRO:PASSWORD",
       Quoted(Repeated('p', 255)), 45},
      {"notes too long", F::kNotes, Repeated('x', 8010), Repeated('x', 8000), "PRO:NOTES",
       Quoted(Repeated('x', 8000)), 10},
      {"name in the character set", F::kName, kInCharacterSet, kInCharacterSet, "PRO:NAME",
       Quoted(kInCharacterSet), 0},
      {"password outside it", F::kPassword, kNotInCharacterSet, "", "PRO:PASSWORD", "\"\"", 1},
      {"name pasted", F::kName, kPasted, "password", "PRO:NAME", "\"password\"", 5},
      {"user id pasted", F::kUserId, kPasted, "password", "PRO:USERID", "\"password\"", 5},
      {"password pasted", F::kPassword, kPasted, "password", "PRO:PASSWORD", "\"password\"", 5},
      {"vendor pasted", F::kVendor, "A\tc\nme", "Acme", "PRO:VENSYSID", "1", 2},
      {"notes pasted", F::kNotes, kPastedLines, "one\r\ntwo\r\nthree\r\nfour\tend", "PRO:NOTES",
       kLinesStored, 2},
  };
  Sweep(cases, F::kName, F::kOk, "Products", [this] { return EntryForm(); });
}

TEST_F(FormBadInputTest, TheCategoryAndVendorFormsCutAndRefuseWhatTheirFieldsCannotHold) {
  using C = CategoryForm;
  Sweep(
      {
          {"name too long", C::kName, Repeated('n', 61), Repeated('n', 60), "TYP:NAME",
           Quoted(Repeated('n', 60)), 1},
          {"description too long", C::kDescription, Repeated('d', 120), Repeated('d', 100),
           "TYP:DESCRIPTION", Quoted(Repeated('d', 100)), 20},
          {"description outside the set", C::kDescription, kNotInCharacterSet, "",
           "TYP:DESCRIPTION", "\"\"", 1},
          {"description pasted", C::kDescription, kPasted, "password", "TYP:DESCRIPTION",
           "\"password\"", 5},
      },
      C::kName, C::kOk, "Types", [this] {
        return Insert(g_.typ_guard, g_.typ, g_.dictionary.typ,
                      [this] { return UpdateCategory(engine_, g_); });
      });

  using V = VendorForm;
  Sweep(
      {
          {"address too long", V::kAddress, Repeated('a', 510), Repeated('a', 500), "VEN:ADDRESS",
           Quoted(Repeated('a', 500)), 10},
          {"e-mail too long", V::kEmail, Repeated('e', 61), Repeated('e', 60), "VEN:EMAIL",
           Quoted(Repeated('e', 60)), 1},
          {"web address too long", V::kUrl, Repeated('w', 101), Repeated('w', 100), "VEN:URL",
           Quoted(Repeated('w', 100)), 1},
          {"phone pasted", V::kPhone, "555\t0100\n", "5550100", "VEN:PHONE", "\"5550100\"", 2},
          {"fax outside the set", V::kFax, kNotInCharacterSet, "", "VEN:FAX", "\"\"", 1},
          {"address pasted", V::kAddress, kPastedLines, "one\r\ntwo\r\nthree\r\nfour\tend",
           "VEN:ADDRESS", kLinesStored, 2},
          {"notes pasted", V::kNotes, kPasted, "pa\tss\r\nword\r\n", "VEN:NOTES",
           R"("pa\tss\r\nword\r\n")", 2},
      },
      V::kName, V::kOk, "Vendors", [this] {
        return Insert(g_.ven_guard, g_.ven, g_.dictionary.ven,
                      [this] { return UpdateVendor(engine_, g_); });
      });
}

TEST_F(FormBadInputTest, ADateThePictureCannotReadIsRefusedAndTheDateStoredStays) {
  using F = app::EntryForm;
  ASSERT_EQ(AddEntry("Dated", 0, 0), 0);
  ChangeEntry(1, [](DictionaryTable& pro) { pro.SetLong("PRO:EXPIREDATE", 72326); });  // 05.01.1999
  // A month that is not one, a year before the first day the program
  // counts, no month at all.
  for (const char* date : {"5.x.1999", "01.00.2020", "01.01.1700", "12..1999"}) {
    SCOPED_TRACE(date);
    int focus = 0, beeps = 0;
    std::string shown;
    auto type_over_date = [&] {
      backend_.Click(F::kExpiryDate).Key(key::kHome).Key(key::kShift + key::kEnd).Type(date);
    };
    // Leaving the date: refused with a beep, the date shown again, the
    // focus kept there.
    type_over_date();
    backend_.Then([&](ui::Window&) { beeps = backend_.beeps(); });
    backend_.Key(key::kTab);
    backend_.Then([&](ui::Window& w) {
      beeps = backend_.beeps() - beeps;
      focus = w.FocusedControl();
      shown = ui::HeadlessBackend::Shows(w, F::kExpiryDate);
    });
    // OK straight after a bad date: refused the same way, the form saves
    // the date it had.
    backend_.Click(F::kName).Key(key::kEnd).Type("!");
    type_over_date();
    backend_.Click(F::kOk);
    EXPECT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(focus, F::kExpiryDate);
    EXPECT_EQ(shown, "05.01.1999");
    EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:EXPIREDATE"), "72326");
    EXPECT_TRUE(backend_.messages().empty());
  }
  EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:NAME"), "\"Dated!!!!\"");
}

// Where the system's short date shows two digits of year, the program
// shows four: a year typed in full is stored, never cut to its century.
TEST_F(FormBadInputTest, AFourDigitYearIsStoredWhereTheSystemShowsTwo) {
  using F = app::EntryForm;
  struct TwoDigitYears : data::InternationalSettings {
    std::optional<std::string> Get(std::string_view key) override {
      if (key == "sShortDate") return "MM/dd/yy";
      return std::nullopt;
    }
  } settings;
  LoadProgramDateFormats(settings);
  ASSERT_EQ(AddEntry("Dated", 0, 0), 0);
  std::string shown;
  backend_.Click(F::kExpiryDate).Key(key::kHome).Key(key::kShift + key::kEnd).Type("01/15/2028");
  backend_.Key(key::kTab);
  backend_.Then([&](ui::Window& w) { shown = ui::HeadlessBackend::Shows(w, F::kExpiryDate); });
  backend_.Click(F::kOk);
  EXPECT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
  EXPECT_EQ(shown, "01/15/2028");
  EXPECT_EQ(Stored(Dump("Products").at(0), "PRO:EXPIREDATE"),
            std::to_string(data::DayNumber(2028, 1, 15)));
  EXPECT_EQ(ShortDate(data::DayNumber(2028, 1, 15)), "01/15/2028");
  EXPECT_EQ(ParseDate("01/15/2028"), data::DayNumber(2028, 1, 15));
}

// Blanks at the end of a text, which the file does not keep, are refused
// with a message naming the field (never its value), the text kept on screen
// to mend; nothing is stored until it is mended.
TEST_F(FormBadInputTest, BlanksAtTheEndAreRefusedNotDropped) {
  using F = app::EntryForm;
  ASSERT_EQ(AddEntry("Blanks", 0, 0), 0);
  int focus = 0;
  std::string shown;
  backend_.Click(F::kPassword).Type("hunter2 ").Key(key::kTab);
  backend_.AnswerMessage(ui::button::kOk);
  backend_.Then([&](ui::Window& w) {
    focus = w.FocusedControl();
    shown = ui::HeadlessBackend::Shows(w, F::kPassword);
  });
  backend_.Key(key::kEnd).Key(key::kBackspace).Key(key::kTab);
  backend_.Click(F::kNotes).Type("kept ").Click(F::kOk);  // refused as the focus leaves
  backend_.AnswerMessage(ui::button::kOk);
  backend_.Key(key::kEnd).Key(key::kBackspace).Click(F::kOk);
  EXPECT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
  ASSERT_EQ(backend_.messages().size(), 2u);
  EXPECT_EQ(backend_.messages()[0].text,
            "password: ends in a blank, which a password file does not keep");
  EXPECT_EQ(backend_.messages()[1].text,
            "notes: ends in a blank, which a password file does not keep");
  EXPECT_EQ(focus, F::kPassword);
  EXPECT_EQ(shown, "hunter2 ");  // kept on screen to mend
  const std::string stored = Dump("Products").at(0);
  EXPECT_EQ(Stored(stored, "PRO:PASSWORD"), "\"hunter2\"");
  EXPECT_EQ(Stored(stored, "PRO:NOTES"), "\"kept\"");
}

// A category's name is given once, whatever the case of its letters, beyond
// A to Z too: the second is refused as the name key refuses one.
TEST_F(FormBadInputTest, ACategoryNameDifferingOnlyInCaseIsRefused) {
  using C = CategoryForm;
  ASSERT_EQ(AddCategory("\xC9pargne"), 0);  // "Épargne" in Windows-1252
  backend_.Type("\xC3\x89PARGNE").Click(C::kOk);
  backend_.AnswerMessage(ui::button::kOk);
  backend_.Click(C::kCancel);
  backend_.AnswerMessage(ui::button::kNo);  // not saved
  // Primed as the categories' browse primes a new one: of the program's kind.
  EXPECT_EQ(Insert(g_.typ_guard, g_.typ, g_.dictionary.typ,
                   [this] {
                     g_.dictionary.typ.SetLong("TYP:TYPETYPE", kCategoryKind);
                     return UpdateCategory(engine_, g_);
                   }),
            framework::ResponseCancelled);
  ASSERT_FALSE(backend_.messages().empty());
  EXPECT_NE(backend_.messages()[0].text.find("By Name"), std::string::npos)
      << backend_.messages()[0].text;
  EXPECT_EQ(Dump("Types").size(), 1u);
}

TEST_F(FormBadInputTest, TheLoginCutsAndRefusesWhatItsEntriesCannotHold) {
  using L = LoginWindow;
  DictionaryFileOpener opener(g_.dictionary, g_.typ, faults_, platform::Argon2Parameters{1, 8, 1});
  const struct {
    const char* trace;
    int control;
    std::string first, typed;  // typed one after the other
    std::string shown;
    int beeps;
  } cases[] = {
      {"file name too long", L::kFileName, "", Repeated('f', 300), Repeated('f', 255), 45},
      {"file name outside the set", L::kFileName, "named", kNotInCharacterSet, "named", 1},
      {"file name pasted", L::kFileName, "", std::string("my\tfi\nle") + '\0' + ".vapwd",
       "myfile.vapwd", 3},
      {"password too long", L::kPassword, "", Repeated('p', 120), Repeated('*', 100), 20},
      {"password outside the set", L::kPassword, "ok", kNotInCharacterSet, "**", 1},
      {"password pasted", L::kPassword, "", kPasted, Repeated('*', 8), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    Outcome typed;
    // The window starts on the password; the file name is two steps back.
    if (c.control == L::kFileName)
      backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab);
    backend_.Type(c.first);
    TypeAndNote(c.control, c.typed, &typed);
    backend_.Click(L::kCancel);
    EXPECT_FALSE(Login(engine_, reporter_, opener, faults_));
    EXPECT_EQ(typed.shown, c.shown);
    EXPECT_EQ(typed.beeps, c.beeps);
  }
  // A password pasted with control characters opens the file with the
  // characters that were taken, and no others.
  const std::string file = PathOf("pasted.vapwd");
  backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Type(file);
  backend_.Key(key::kTab).Key(key::kTab).Type(kPasted).Click(L::kOk);
  ConfirmIfNew(backend_, kPasted);
  ASSERT_TRUE(Login(engine_, reporter_, opener, faults_));
  store::InspectedFile inspected;
  EXPECT_TRUE(
      store::OpenForInspection(platform::RealPlatform(), file, "password", &inspected).ok());
  EXPECT_TRUE(backend_.messages().empty());
}

}  // namespace
}  // namespace vaultara::app
