// Type-ahead over names in every script, in a password file that keeps
// UTF-8: letters typed on the main window's list and on the vendor browse's
// list find the name they begin through the names' keys, whatever their
// case, with the accents typed preferred among the names that begin alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/main_window.h"
#include "app/windows/vendor_browse.h"
#include "platform/code_page.h"
#include "tests/app/windows/main_window_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
using M = MainWindow;
using Names = std::vector<std::string>;

// Added in no order; the keys put accented letters beside their base letter
// and other scripts after the Latin one.
const Names kNames = {"Ωmega", "Lucy", "Émile",  "Łódź", "Ende", "Marek", "Lodowa",
                      "Emil",  "Lena", "Ἀθῆναι", "Жук",  "北京", "emu"};
const Names kSorted = {"Emil", "Émile", "emu",    "Ende",  "Lena", "Lodowa", "Łódź",
                       "Lucy", "Marek", "Ἀθῆναι", "Ωmega", "Жук",  "北京"};

class TypeAheadScriptsTest : public MainWindowTestOn<ui::HeadlessBackend> {
 protected:
  void SetUp() override {
    platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
    MainWindowTestOn::SetUp();
  }
  void TearDown() override {
    MainWindowTestOn::TearDown();
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
  }
  // The highlighted row of a list, and the rows it shows.
  struct Shown {
    std::string highlighted;
    Names rows;
  };
  void Look(int list, Shown* shown) {
    backend_.Then([=](ui::Window& w) {
      shown->highlighted = Highlighted(w, list);
      shown->rows = Column(w, list);
    });
  }
  // Types each text on the list (after Backspace for every character the
  // one before left) and notes what the list shows then.
  std::vector<Shown> TypeEach(int list, const Names& typed) {
    std::vector<Shown> shown(typed.size());
    size_t left = 0;
    for (size_t i = 0; i < typed.size(); ++i) {
      for (; left > 0; --left) backend_.Key(key::kBackspace);
      backend_.Type(typed[i]);
      left = platform::Utf8CharacterCount(typed[i]);
      Look(list, &shown[i]);
    }
    return shown;
  }
};

// "All Passwords" lists the names that begin with the letters typed,
// letter case aside.
TEST_F(TypeAheadScriptsTest, LettersTypedOnTheMainListNarrowItToTheNamesTheyBegin) {
  for (const std::string& name : kNames) ASSERT_EQ(AddEntry(name, 0, 0), 0);
  Shown all;
  LogIn();
  Look(M::kList, &all);
  backend_.Click(M::kList);
  const std::vector<Shown> shown = TypeEach(M::kList, {"ŁÓ", "łó", "É", "e", "ἀθ", "жу", "北"});
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(all.rows, kSorted);
  const std::vector<Names> expected = {{"Łódź"},   {"Łódź"}, {"Émile"}, {"Emil", "emu", "Ende"},
                                       {"Ἀθῆναι"}, {"Жук"},  {"北京"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].rows, expected[i]) << i;
    EXPECT_EQ(shown[i].highlighted, expected[i].front()) << i;
  }
}

// By category the list keeps every name and the letters move the highlight:
// to the first name that begins with them as typed, which stands beside the
// names that begin alike ("Émile" after "Emil", "Łódź" after "Lodowa").
TEST_F(TypeAheadScriptsTest, LettersTypedOnTheCategorysListHighlightTheNameTheyBegin) {
  ASSERT_EQ(AddCategory("Reisen"), 0);
  for (const std::string& name : kNames) ASSERT_EQ(AddEntry(name, 1, 0), 0);
  LogIn();
  backend_.ChooseTab(M::kCategoryTab);
  backend_.Click(M::kCategory).Key(key::kShift + key::kHome).Type("R");
  backend_.Click(M::kList);
  const std::vector<Shown> shown =
      TypeEach(M::kList, {"łó", "ŁÓ", "lo", "É", "em", "Ж", "ω", "北", "Łx"});
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  const Names expected = {"Łódź", "Łódź",  "Lodowa", "Émile", "Emil",
                          "Жук",  "Ωmega", "北京",   "Marek"};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].highlighted, expected[i]) << i;
    EXPECT_EQ(shown[i].rows.size(), kSorted.size()) << i;
  }
}

// The vendor browse's single-key locator: one letter goes to the first name
// that begins with it, and the same letter again to the next such name.
TEST_F(TypeAheadScriptsTest, ALetterTypedOnTheVendorsListHighlightsTheNameItBegins) {
  for (const std::string& name : kNames) ASSERT_EQ(AddVendor(name), 0);
  std::vector<Shown> shown(6);
  const Names typed = {"ł", "É", "é", "e", "ж", "Ω"};
  for (size_t i = 0; i < typed.size(); ++i) {
    backend_.Type(typed[i]);
    Look(VendorBrowse::kList, &shown[i]);
  }
  backend_.Click(VendorBrowse::kClose);
  framework::Global().request = framework::RequestNone;
  BrowseVendors(engine_, g_, desktop_);
  EXPECT_EQ(backend_.steps_left(), 0u);
  const Names expected = {"Łódź", "Émile", "Émile", "emu", "Жук", "Ωmega"};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].highlighted, expected[i]) << typed[i];
  }
}

}  // namespace
}  // namespace vaultara::app
