/*
 * Tests loading an environment file of NAME=value lines into process-wide settings: locale texts,
 * character tables (collation, case pairs, digraphs), replacement texts such as button captions
 * and messages, and runtime options. The file comes from an in-memory platform, so tests set its
 * contents and read limit directly. Values are decoded (<n> character codes, << for '<', double
 * quotes) and split at commas. Malformed lines are skipped without stopping the rest of the file.
 * Because the settings persist between loads, the fixture resets them around every test.
 */
#include "data/text/environment_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/text/character_tables.h"
#include "data/text/environment_value.h"
#include "data/text/locale_texts.h"
#include "data/text/replacement_texts.h"
#include "platform/code_page.h"
#include "platform/in_memory_platform.h"

namespace vaultara::data {
namespace {

// Button captions are replacement texts numbered from kButton upward, one per item of an OSTBUTTON
// value.
constexpr int32_t kButton = 32512;

class EnvironmentFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEnvironment(); }
  void TearDown() override { ResetEnvironment(); }

  // Load does not reset earlier settings, so tests that need a fresh state call ResetEnvironment
  // first.
  bool Load(const std::string& text) {
    files_.SetFile("/opt/vaultara/vaultara.ENV", text);
    return LoadEnvironment(files_, "/opt/vaultara/vaultara.ENV");
  }
  // The button captions 0, 1, ... up to the first one not set.
  static std::vector<std::string> Buttons() {
    std::vector<std::string> texts;
    while (const std::string* text = FindReplacementText(kButton + int32_t(texts.size()))) {
      texts.push_back(*text);
    }
    return texts;
  }

  platform::InMemoryPlatform files_;
};

using Texts = std::vector<std::string>;

TEST_F(EnvironmentFileTest, MissingFileKeepsTheDefaults) {
  EXPECT_FALSE(LoadEnvironment(files_, "/nowhere/vaultara.ENV"));
  EXPECT_EQ(SaveLocale(), SaveLocale(CharacterTables::Plain()));
  EXPECT_EQ(CurrentLocaleTexts().am, "AM");
  // An empty file counts as loaded, unlike a missing one.
  EXPECT_TRUE(Load(""));
}

TEST_F(EnvironmentFileTest, ValuesAreDecodedAndSplit) {
  struct Case {
    std::string value;
    Texts items;
  };
  // Inside quotes a doubled quote gives one quote, and blanks around quoted items are dropped.
  // Unquoted items keep their blanks.
  const Case cases[] = {
      {"<65>", {"A"}},
      {"<65)B", {"AB"}},  // the character that ends the digits is dropped
      {"a<<b,<x,<66", {"a<b", "<x", "B"}},
      {"x<44>y,<34>q", {"x,y", "\"q"}},  // coded characters never separate or quote
      {" a , b\t ", {" a ", " b"}},      // blanks belong to the items
      {"a,,b", {"a", "", "b"}},
      {"\"say \"\"hi\"\"\" , \"b,c\" \"\"", {"say \"hi\"", "b,c", ""}},
      {"  \"x\"", {"x"}},
  };
  for (const Case& c : cases) {
    // Captions from the previous case would otherwise still be found by Buttons.
    ResetEnvironment();
    Load("OSTBUTTON=" + c.value + "\n");
    EXPECT_EQ(Buttons(), c.items) << c.value;
  }
}

TEST_F(EnvironmentFileTest, MalformedLinesAreSkippedAndTheRestIsRead) {
  // Expected outcome: the one-item OSTAMPM is rejected, so "early,late" stays. Each OSTBUTTON
  // (code 256, unclosed quote, text after a quote, value too long) is rejected. Both OSTDIGRAPH
  // lines and the three-list OSTCASE leave the tables plain. A message number with letters sets
  // nothing. Blanks inside the name are ignored. A lowercase name still matches. Month names are
  // cut to their widths. The last line is read without a newline.
  Load(
      "OSTAMPM=early,late\r\n"
      "just some words\n"
      "=nameless\n"
      "OSTABCDEFGHIJKLMNOPQRSTUVWXYZ012=32 characters of name\n"
      "OSTBUTTON=<256>\n"
      "OSTBUTTON=\"open\n"
      "OSTBUTTON=\"a\" b\n"
      "OSTMON=Jan,Feb\n"
      "OSTAMPM=one\n"
      "OSTDIGRAPH=\xDFss,ab\n"
      "OSTDIGRAPH=\xDFss,\xC6"
      "AE,\xE6"
      "ae,1ab,2ab,3ab,4ab,5ab,6ab,7ab,8ab,9ab,0ab,+ab,-ab,*ab,/ab\n"
      "OSTCASE=\xC0,\xE0,x\n"
      "OSTMSG12X=not a number\n"
      "OSTUNKNOWN=ignored\n"
      "OSTBUTTON=" +
      std::string(kMaxEnvironmentValue + 1, 'x') +
      "\n"
      "OSTBUTTON=" +
      std::string(20000, 'y') +
      "\n"
      "OST MSG 4101 = Daten, besch\xE4"
      "digt  \t\r\n"
      "ostlfn=off\n"
      "OSTMONTH=Januar,Februar,M\xE4rz,April,Mai,Juni,Juli,August,September,Oktober,November,"
      "Dezemberdezember\n"
      "OSTMON=Januar,Feb,M\xE4r,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez");  // no newline at the end

  const LocaleTexts& texts = CurrentLocaleTexts();
  EXPECT_EQ(texts.am, "early");
  EXPECT_EQ(texts.pm, "late");
  EXPECT_TRUE(Buttons().empty());
  EXPECT_EQ(CurrentCharacterTables().digraphs, CharacterTables::Plain().digraphs);
  EXPECT_EQ(CurrentCharacterTables().case_partner, CharacterTables::Plain().case_partner);
  // The value keeps its leading blank but loses its trailing blanks, tab and carriage return.
  ASSERT_NE(FindReplacementText(4101), nullptr);
  EXPECT_EQ(*FindReplacementText(4101),
            " Daten, besch\xE4"
            "digt");
  EXPECT_EQ(FindReplacementText(12), nullptr);
  EXPECT_FALSE(CurrentEnvironment().long_file_names);
  EXPECT_EQ(texts.month_names[2], "M\xE4rz");
  EXPECT_EQ(texts.month_names[11], "Dezemberdeze");  // cut to 12 characters
  EXPECT_EQ(texts.short_month_names[0], "Jan");      // cut to 3
  EXPECT_EQ(texts.short_month_names[11], "Dez");
}

TEST_F(EnvironmentFileTest, FileIsReadInBlocksUpToCtrlZ) {
  // A line that straddles the first 2048-byte block, reads cut short by the
  // file, and lines after a Ctrl-Z that must not be read.
  std::string text = "OSTLFN=off\n" + std::string(2030, ' ') + "\nOSTBUTTON=straddling,line\n";
  text += "OSTAMPM=vorm.,nachm.\n\x1aOSTAMPM=after,end\n";
  files_.SetReadLimit(700);
  EXPECT_TRUE(Load(text));
  EXPECT_EQ(Buttons(), (Texts{"straddling", "line"}));
  // The line after the 0x1A byte is never read, so am stays "vorm.".
  EXPECT_EQ(CurrentLocaleTexts().am, "vorm.");
  EXPECT_FALSE(CurrentEnvironment().long_file_names);
}

TEST_F(EnvironmentFileTest, CollationSequenceFromTheFile) {
  // Commas are ordinary characters of the list.
  Load("OSTCOLSEQ=zy,x\n");
  const CharacterTables& t = CurrentCharacterTables();
  EXPECT_EQ(t.collation[static_cast<uint8_t>('z')], ',');
  EXPECT_EQ(t.collation[static_cast<uint8_t>(',')], 'y');
  EXPECT_LT(CompareText("z", ","), 0);

  // The full table, with "<" written as "<<" and the high characters as codes.
  std::string list;
  // Listing 126 down to 32 gives the first listed character, '~', the lowest slot, 32. Listing 254
  // down to 128 gives 200 the slot 128 + (254 - 200) = 182.
  for (int c = 126; c >= 32; --c) list += c == '<' ? std::string("<<") : std::string(1, char(c));
  for (int c = 254; c >= 128; --c) list += "<" + std::to_string(c) + ">";
  ResetEnvironment();
  Load("OSTCOLSEQ=" + list + "\n");
  EXPECT_EQ(t.collation[static_cast<uint8_t>('~')], 32);
  EXPECT_EQ(t.collation[static_cast<uint8_t>('<')], 126 - ('<' - 32));
  EXPECT_EQ(t.collation[static_cast<uint8_t>(' ')], 126);
  EXPECT_EQ(t.collation[200], 254 - (200 - 128));

  // A quoted list keeps its blanks and doubled quotes.
  ResetEnvironment();
  Load("OSTCOLSEQ=\"z \"\"\"\n");
  // The list z, blank, quote takes the sorted slots blank, quote, z in that order.
  EXPECT_EQ(t.collation[static_cast<uint8_t>('z')], ' ');
  EXPECT_EQ(t.collation[static_cast<uint8_t>(' ')], '"');
  EXPECT_EQ(t.collation[static_cast<uint8_t>('"')], 'z');
}

TEST_F(EnvironmentFileTest, CaseListsAndWindows) {
  Load("OSTCASE=\xC0\xC1,\xE0\xE1\n");
  // Two lists of equal length pair each upper character with the lower one at the same position,
  // so \xE1 uppercases to \xC1.
  EXPECT_EQ(ToUpper("\xE1q"), "\xC1Q");

  CharacterTables system = CharacterTables::Plain();
  system.SetSystemCaseMap();
  // "WINDOWS", lists of unequal length, empty lists and a single list each leave the system case
  // map.
  for (const char* line :
       {"OSTCASE=WINDOWS\n", "OSTCASE=\xC0\xC1,\xE0\n", "OSTCASE=,\n", "OSTCASE=\xC0\n"}) {
    ResetEnvironment();
    Load(line);
    EXPECT_EQ(CurrentCharacterTables().case_partner, system.case_partner) << line;
  }
}

TEST_F(EnvironmentFileTest, SettingsOfTheRuntime) {
  Load(
      "OSTDIGRAPH=\xDFss\n"
      "OSTAMPM=vorm.,nachm.\n"
      "OSTSYSTEMCHARSET= EASTEUROPE \n"
      "OSTLFN=ON\n"
      "OSTMSG2=Datei fehlt\n");
  // The digraph ß=ss makes the two spellings compare equal.
  EXPECT_EQ(CompareText("\xDF", "ss"), 0);
  EXPECT_EQ(CurrentLocaleTexts().pm, "nachm.");
  EXPECT_EQ(CurrentEnvironment().system_charset, "EASTEUROPE");
  EXPECT_TRUE(CurrentEnvironment().long_file_names);
  ASSERT_NE(FindReplacementText(2), nullptr);
  EXPECT_EQ(*FindReplacementText(2), "Datei fehlt");

  // "windows" restores the default AM/PM texts, and an empty OSTDIGRAPH removes the digraph.
  Load("OSTAMPM=windows\nOSTDIGRAPH=\n");
  EXPECT_EQ(CurrentLocaleTexts().am, "AM");
  EXPECT_EQ(CurrentLocaleTexts().pm, "PM");
  EXPECT_NE(CompareText("\xDF", "ss"), 0);
}

TEST_F(EnvironmentFileTest, OemModeConvertsValuesExceptTheCollation) {
  Load(
      "OSTCHARSET=OEM\n"
      "OSTBUTTON=\x81\x94\n"
      "OSTCOLSEQ=\x94\x81\n");
  EXPECT_TRUE(CurrentEnvironment().oem_mode);
  EXPECT_EQ(Buttons(), Texts{platform::OemToWindows1252("\x81\x94")});
  // The collation list is taken as raw bytes: 0x94 and 0x81 take the sorted slots 0x81, 0x94, so
  // 0x94 ranks as 0x81.
  EXPECT_EQ(CurrentCharacterTables().collation[0x94], 0x81);

  // "WINDOWS" collation ends OEM mode for the lines after it.
  Load("OSTCOLSEQ=WINDOWS\nOSTBUTTON=\x81\n");
  EXPECT_FALSE(CurrentEnvironment().oem_mode);
  EXPECT_EQ(Buttons(), Texts{"\x81"});
  CharacterTables system = CharacterTables::Plain();
  system.SetSystemCollation();
  EXPECT_EQ(CurrentCharacterTables().collation, system.collation);

  // OSTCHARSET=ANSI turns OEM mode off again.
  Load("OSTCHARSET=OEM\nOSTCHARSET=ANSI\n");
  EXPECT_FALSE(CurrentEnvironment().oem_mode);
}

TEST_F(EnvironmentFileTest, ProgramReadsTheFileBesideItself) {
  // With no file beside the running program, loading fails. The name is derived from the program's
  // own path read from /proc/self/exe.
  EXPECT_FALSE(LoadProgramEnvironment(files_));
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  files_.SetFile(EnvironmentFileName(program), "OSTAMPM=am,pm\n");
  EXPECT_TRUE(LoadProgramEnvironment(files_));
  EXPECT_EQ(CurrentLocaleTexts().am, "am");
}

TEST(EnvironmentFileNameTest, ReplacesTheExtensionOfTheProgram) {
  // Only an extension in the last path part is replaced. Dots in directories stay, and a name that
  // starts with a dot is kept whole with .ENV added.
  EXPECT_EQ(EnvironmentFileName("/usr/bin/vaultara"), "/usr/bin/vaultara.ENV");
  EXPECT_EQ(EnvironmentFileName("/opt/v.1/vaultara.exe"), "/opt/v.1/vaultara.ENV");
  EXPECT_EQ(EnvironmentFileName("/opt/v.1/vaultara"), "/opt/v.1/vaultara.ENV");
  EXPECT_EQ(EnvironmentFileName("/opt/.vaultara"), "/opt/.vaultara.ENV");
  EXPECT_EQ(EnvironmentFileName("vaultara.bin"), "vaultara.ENV");
}

}  // namespace
}  // namespace vaultara::data
