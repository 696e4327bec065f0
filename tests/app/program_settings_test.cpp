/*
 * Checks that program settings load with defaults, save to and load from the ini file, and fall
 * back to the default for each value that cannot be read or lies out of range. Problem names the
 * first setting out of range. WholeNumber parses a whole number with surrounding blanks and an
 * optional plus sign.
 */
#include "app/program_settings.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/profile_strings.h"

namespace vaultara::app {
namespace {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is removed before Initialise so each test starts with no saved values.
    std::remove(path_.c_str());
    ini_.Initialise(path_);
  }
  void TearDown() override {
    ini_.Kill();
    std::remove(path_.c_str());
  }
  std::string path_ = ::testing::TempDir() + "/program_settings_test.ini";
  framework::IniManager ini_;
};

TEST_F(ProgramSettingsTest, DefaultsThenWhatWasSavedAndBadValuesReadAsDefaults) {
  // Nothing is saved yet, so every value is its default.
  const ProgramSettings defaults = ProgramSettings::Load(ini_);
  EXPECT_EQ(defaults.lock_minutes, 5);
  EXPECT_EQ(defaults.clipboard_seconds, 10);
  EXPECT_FALSE(defaults.hide_passwords);
  EXPECT_EQ(defaults.generator.length, 20);
  EXPECT_EQ(defaults.generator.words, 0);

  ProgramSettings s;
  s.lock_minutes = 0;
  s.clipboard_seconds = 45;
  s.hide_passwords = true;
  s.generator = {.length = 32, .symbols = false, .words = 6};
  ASSERT_TRUE(s.Save(ini_));
  // The value is read straight from the file to show Save writes the Settings section under key
  // LockMinutes, and that 0, which means never lock, is stored as such.
  EXPECT_EQ(
      platform::GetProfileString(platform::RealPlatform(), path_, "Settings", "LockMinutes", ""),
      "0");
  const ProgramSettings read = ProgramSettings::Load(ini_);
  EXPECT_EQ(read.lock_minutes, 0);
  EXPECT_EQ(read.clipboard_seconds, 45);
  EXPECT_TRUE(read.hide_passwords);
  EXPECT_EQ(read.generator.length, 32);
  EXPECT_FALSE(read.generator.symbols);
  EXPECT_EQ(read.generator.words, 6);

  // Hand-edited nonsense falls back key by key.
  ini_.StoreValue("Settings", "ClipboardSeconds", "0");
  ini_.StoreValue("Settings", "LockMinutes", "ten");
  ini_.StoreValue("Settings", "HidePasswords", "2");
  const ProgramSettings fixed = ProgramSettings::Load(ini_);
  EXPECT_EQ(fixed.clipboard_seconds, 10);
  EXPECT_EQ(fixed.lock_minutes, 5);
  EXPECT_FALSE(fixed.hide_passwords);
  EXPECT_EQ(fixed.generator.length, 32);
}

TEST(ProgramSettingsProblemTest, NamesWhatIsOutOfRange) {
  EXPECT_FALSE(ProgramSettings{}.Problem());
  struct Case {
    void (*change)(ProgramSettings&);
    const char* says;
  };
  // The limits shown are lock minutes 0 to 1440, clipboard seconds 1 to 600, a length of 3
  // refused, 13 words refused, and at least one character class.
  const Case cases[] = {
      {[](ProgramSettings& s) { s.lock_minutes = -1; }, "lock time"},
      {[](ProgramSettings& s) { s.lock_minutes = 1441; }, "lock time"},
      {[](ProgramSettings& s) { s.clipboard_seconds = 0; }, "clipboard time"},
      {[](ProgramSettings& s) { s.clipboard_seconds = 601; }, "clipboard time"},
      {[](ProgramSettings& s) { s.generator.length = 3; }, "password length"},
      {[](ProgramSettings& s) { s.generator.words = 13; }, "pass-phrase words"},
      {[](ProgramSettings& s) {
         s.generator = {.lower = false, .upper = false, .digits = false, .symbols = false};
       },
       "at least one kind"},
  };
  for (const Case& c : cases) {
    ProgramSettings s;
    c.change(s);
    const std::optional<std::string> problem = s.Problem();
    ASSERT_TRUE(problem) << c.says;
    EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
  }
  EXPECT_EQ(WholeNumber(" 42 "), 42);
  EXPECT_EQ(WholeNumber("+7"), 7);
  // Refused are empty or blank text, blanks inside the number, exponent form, trailing letters,
  // and a value too large for a 32-bit integer.
  for (const char* bad : {"", "  ", "4 2", "1e3", "12a", "99999999999"})
    EXPECT_FALSE(WholeNumber(bad)) << bad;
}

}  // namespace
}  // namespace vaultara::app
