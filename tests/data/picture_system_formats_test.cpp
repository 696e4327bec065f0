/*
 * Checks that date and time pictures follow the system's international settings and the locale's
 * month names. The fixture feeds a fixed map of setting keys through FixedSettings into
 * LoadSystemFormats, and TearDown resets the shared system formats and locale texts so one test's
 * settings do not reach the next. Most cases format a value and read the shown text back to the
 * same number.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/pictures/picture_compiler.h"
#include "data/pictures/picture_deformat.h"
#include "data/pictures/picture_format.h"
#include "data/pictures/system_formats.h"
#include "data/text/character_tables.h"
#include "data/text/locale_texts.h"

namespace vaultara::data {
namespace {

class FixedSettings : public InternationalSettings {
 public:
  explicit FixedSettings(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  // Answers each key from the map by exact match and gives nullopt for absent keys; with an empty
  // map the defaults test shows what loading does for unset keys.
  std::optional<std::string> Get(std::string_view key) override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

class SystemFormatsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetSystemFormats();
    ResetLocaleTexts();
  }
  void Load(std::map<std::string, std::string> values) {
    FixedSettings settings(std::move(values));
    LoadSystemFormats(settings);
  }
};

// A day number and a time value in the form the formatter takes; the defaults test shows them as
// January 05, 1999 and 01:05 PM.
constexpr int32_t k5January1999 = 72326;
constexpr int32_t k1305 = 4710001;

TEST_F(SystemFormatsTest, DefaultsWhenNothingIsSet) {
  Load({});
  // Day number 4 shows as 01/01/01, and 0 shows blank because of the 'b' in @d17b.
  EXPECT_EQ(FormatValue(4, CompilePicture("@d17b")), "01/01/01");
  EXPECT_EQ(FormatValue(0, CompilePicture("@d17b")), "        ");
  EXPECT_EQ(FormatValue(k5January1999, CompilePicture("@D18")), "January 05, 1999     ");
  EXPECT_EQ(FormatValue(k1305, CompilePicture("@T7")), "01:05 PM");
  EXPECT_EQ(FormatValue(k1305, CompilePicture("@T8")), "01:05:00 PM");
  EXPECT_EQ(DeformatText("01/05/99", CompilePicture("@D17"), 2026), "72326");
  EXPECT_EQ(DeformatText("January 5, 1999", CompilePicture("@D18"), 2026), "72326");
}

TEST_F(SystemFormatsTest, FormatsFromTheSettings) {
  const struct {
    const char* short_date;
    const char* shown;
  } short_dates[] = {
      {"d.M.yyyy", " 5. 1.1999"}, {"dd-MM-yy", "05-01-99"}, {"yyyy/MM/dd", "1999/01/05"},
      {"M/d/yy", " 1/ 5/99"},     {"yy", "99/ 1/ 5"},  // year first; no "M": "/" separates
  };
  // Each short-date pattern is loaded in turn, and its shown text must read back to the same day
  // number under the same settings.
  for (const auto& c : short_dates) {
    Load({{"sShortDate", c.short_date}});
    EXPECT_EQ(FormatValue(k5January1999, CompilePicture("@D17")), c.shown) << c.short_date;
    EXPECT_EQ(DeformatText(c.shown, CompilePicture("@D17"), 2026), "72326") << c.short_date;
  }
  // With these settings the clock runs 24 hours, the hour loses its leading zero, the first
  // character of sTime separates the parts, s1159 and s2359 give the AM and PM texts, and the day
  // stands before the month in long dates.
  Load({{"sLongDate", "dddd, d. MMMM yyyy"},
        {"iTime", "1"},
        {"iTLzero", "0"},
        {"sTime", ".x"},
        {"s1159", "vorm"},
        {"s2359", "nm"}});
  EXPECT_EQ(FormatValue(k5January1999, CompilePicture("@D18")), " 5. January 1999     ");
  EXPECT_EQ(DeformatText(" 5. January 1999", CompilePicture("@D18"), 2026), "72326");
  EXPECT_EQ(FormatValue(3282301, CompilePicture("@T8")), " 9.07.03");
  EXPECT_EQ(FormatValue(k1305, CompilePicture("@T7")), "13.05");
  // At most two characters of the AM and PM texts.
  EXPECT_EQ(FormatValue(k1305, CompilePicture("@T3")), " 1:05nm");
  EXPECT_EQ(FormatValue(3282301, CompilePicture("@T3")), " 9:07vo");
  // @T3 reads the PM text back, so 1:05 followed by nm gives the same value as the k1305 time.
  EXPECT_EQ(DeformatText(" 1:05nm", CompilePicture("@T3")), "4710001");
}

TEST_F(SystemFormatsTest, LocaleMonthNamesShowAndRead) {
  // The month tables are indexed from 0, so index 2 is the month shown for DayNumber(1999, 3, 1);
  // the fixture's TearDown restores these texts.
  LocaleTexts& texts = CurrentLocaleTexts();
  texts.month_names[0] = "Januar";
  texts.short_month_names[0] = "Jan";
  texts.month_names[2] = "M\xE4rz";
  texts.short_month_names[2] = "M\xE4r";
  EXPECT_EQ(FormatValue(k5January1999, CompilePicture("@D4")), "Januar  5, 1999      ");
  // Upper case follows the character tables: the plain rules know only A-Z,
  // the system's case map (an environment file's OSTCASE=WINDOWS) knows ä too.
  EXPECT_EQ(FormatValue(DayNumber(1999, 3, 1), CompilePicture("@D8")), " 1 M\xE4R 1999");
  CurrentCharacterTables().SetSystemCaseMap();
  EXPECT_EQ(FormatValue(DayNumber(1999, 3, 1), CompilePicture("@D8")), " 1 M\xC4R 1999");
  EXPECT_EQ(DeformatText(" 1 m\xE4r 1999", CompilePicture("@D8")),
            std::to_string(DayNumber(1999, 3, 1)));
  // TearDown does not reset the character tables, so the system case map is undone here.
  ResetCharacterTables();
}

}  // namespace
}  // namespace vaultara::data
