// Text in every script through vaultara-cli: what a person gives a new
// (UTF-8) password file reads back byte for byte through every command, in
// the order and with the letter case a person expects; an older file keeps
// Windows-1252 and works as it did.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/diagnostics/protected_store.h"
#include "tests/platform/script_samples.h"
#include "tests/tools/cli/cli_run_fixture.h"

namespace vaultara::cli {
namespace {

using Sample = platform::ScriptSample;

// Every script's entry, and a note with a line break and a tab.
std::vector<Sample> Samples() {
  std::vector<Sample> samples = platform::ScriptSamples();
  samples.front().notes = "Ça va?\nTrès bien.";
  samples[3].notes = "заметки\tтаб";
  return samples;
}

class EveryScriptTest : public CliRunFixture {
 protected:
  void Add(const std::string& file, const Sample& s) {
    Ok("add " + file + " '" + s.name + "' --user '" + s.user + "' --notes '" + s.notes +
           "' --password-prompt",
       s.password + "\n");
  }
  // The entries of an export, by name.
  std::map<std::string, Sample> Exported(const std::string& file) {
    std::map<std::string, Sample> entries;
    for (const auto& e : nlohmann::json::parse(Ok("export " + file + " --format json"))) {
      const std::string name = e["name"];
      entries[name] = Sample{name, e["user"], e["password"], e["notes"]};
    }
    return entries;
  }
  void ExpectAll(const std::string& file) {
    const std::map<std::string, Sample> back = Exported(file);
    ASSERT_EQ(back.size(), Samples().size());
    for (const Sample& s : Samples()) {
      ASSERT_TRUE(back.count(s.name)) << s.name;
      const Sample& b = back.at(s.name);
      EXPECT_EQ(b.user, s.user) << s.name;
      EXPECT_EQ(b.password, s.password) << s.name;
      EXPECT_EQ(b.notes, s.notes) << s.name;
    }
  }
};

TEST_F(EveryScriptTest, EveryCommandKeepsTextOfEveryScript) {
  Ok("init p.vapwd --kdf-ms 1");
  for (const Sample& s : Samples()) Add("p.vapwd", s);
  ExpectAll("p.vapwd");

  // Each field read back on its own, the entry named in another case.
  EXPECT_EQ(Ok("show p.vapwd 'МОСКВА БАНК' --field password"), "пароль-ЁЖ\n");
  EXPECT_EQ(Ok("show p.vapwd 'αθήνα τράπεζα' --field user"), "χρήστης\n");
  EXPECT_EQ(Ok("show p.vapwd 'ŁÓDŹ TRAM 🚋' --field notes"), "Bilet miesięczny\n");
  const auto shown = nlohmann::json::parse(Ok("show p.vapwd '東京タワー' --json --show-password"));
  EXPECT_EQ(shown["password"], "パスワード");
  EXPECT_EQ(Ok("search p.vapwd 'ŁÓ'"), "Łódź Tram 🚋\n");
  EXPECT_EQ(Ok("search p.vapwd 'банк'"), "Москва Банк\n");

  // Names in a person's order: accented letters beside their base letter,
  // each script together, read through the name key.
  EXPECT_EQ(Ok("ls p.vapwd"),
            "🙂 Smile\nCrème Brûlée\n" + Repeat("ł", 30) +
                "\nŁódź Tram 🚋\nΑθήνα Τράπεζα\nМосква Банк\nבנק הפועלים\nبنك مصر\n"
                "中国银行\n東京タワー\n");

  // Renamed, and found by its new name in any case.
  Ok("edit p.vapwd 'москва банк' --name 'Санкт-Петербург' --user 'новый'");
  EXPECT_EQ(Ok("show p.vapwd 'САНКТ-ПЕТЕРБУРГ' --field user"), "новый\n");
  Ok("edit p.vapwd 'санкт-петербург' --name 'Москва Банк' --user 'пользователь'");

  // Categories and vendors too.
  Ok("category add p.vapwd 'Банки'");
  Ok("vendor add p.vapwd 'Πειραιώς' --address 'Αθήνα 105' --url 'https://παράδειγμα.gr'");
  Ok("edit p.vapwd 'αθήνα τράπεζα' --category 'БАНКИ' --vendor 'ΠΕΙΡΑΙΏΣ'");
  EXPECT_EQ(Ok("ls p.vapwd --category 'банки'"), "Αθήνα Τράπεζα\n");
  EXPECT_EQ(Ok("category ls p.vapwd"), "Банки\n");
  EXPECT_NE(Ok("vendor show p.vapwd 'πειραιώς' --json").find("\"address\": \"Αθήνα 105\""),
            std::string::npos);

  // Through CSV into another new file: nothing refused, nothing changed.
  const std::string csv = Ok("export p.vapwd --format csv");
  Ok("init q.vapwd --kdf-ms 1");
  Ok("import q.vapwd", csv);
  ExpectAll("q.vapwd");
}

// A field's room is in bytes; a text a byte over is refused by the field's
// name, the room said in characters, the file left as it was.
TEST_F(EveryScriptTest, ATextAByteOverItsFieldIsRefusedByName) {
  Ok("init p.vapwd --kdf-ms 1");
  const std::string before = Ok("export p.vapwd --format json");
  struct Case {
    std::string arguments;
    std::string input;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"add p.vapwd '" + Repeat("ł", 30) + "x'", "",
       "name: too long: its 31 characters take 61 bytes, and it holds 60 (60 letters A to Z, 30 "
       "accented, Greek, Cyrillic, Hebrew or Arabic letters, 20 Chinese or Japanese characters, "
       "or 15 emoji)"},
      {"add p.vapwd x --user '" + Repeat("東", 85) + "x'", "", "user id: too long"},
      {"add p.vapwd x --password-prompt", Repeat("🔑", 64) + "\n", "password: too long"},
      {"add p.vapwd x --notes '" + Repeat("ж", 4000) + "x'", "", "notes: too long"},
      {"import p.vapwd", "name,password\nok,a\n" + Repeat("ł", 31) + ",b\n",
       "line 3: name: too long"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.arguments, c.input);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("🔑"), std::string::npos) << "a password is never shown";
  }
  EXPECT_EQ(Ok("export p.vapwd --format json"), before);
}

// A file of the Western European letters (made before UTF-8, whether later
// protected by a program of then or not) opens, changes and stays readable;
// a character it cannot hold is refused by position as before.
TEST_F(EveryScriptTest, AnOlderFileKeepsItsLettersAndWorksAsBefore) {
  MakeLegacyFile("old.vapwd");
  MakeLegacyFile("protected.vapwd");
  std::string problem;
  ASSERT_TRUE(store::ProtectStoreFile(
      platform::RealPlatform(), PathOf("protected.vapwd"), "pw1",
      store::ProtectOptions{{}, platform::Argon2Parameters{1, 8, 1}}, &problem))
      << problem;
  for (const std::string file : {"old.vapwd", "protected.vapwd"}) {
    Ok("add " + file + " 'Crème' --user 'zoë' --notes 'Très bien'");
    Ok("add " + file + " 'Emil'");
    Ok("add " + file + " 'Zorro'");
    const Result refused = Cli("add " + file + " 'Łódź'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("name: character 1 cannot be kept in a password file"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Ok("show " + file + " CRÈME --field user"), "zoë\n");
    EXPECT_EQ(Ok("ls " + file), "Crème\nEmil\nZorro\n");
    Ok("edit " + file + " emil --name 'Émile'");
    EXPECT_EQ(Ok("search " + file + " É"), "Émile\n");
  }
}

// Protecting an older file turns its text into UTF-8 with it: every letter
// kept, and from then on every script taken. A text that would no longer
// fit its field stops the change of text, naming it; the file is protected
// all the same and stays readable.
TEST_F(EveryScriptTest, ProtectTurnsAnOlderFileIntoUtf8) {
  MakeLegacyFile("old.vapwd");
  Ok("add old.vapwd 'Crème' --user 'zoë' --notes 'Très bien' --password-prompt", "€uro\n");
  Ok("add old.vapwd 'Emil'");
  Ok("category add old.vapwd 'Épargne'");
  const std::string said = Ok("protect old.vapwd --kdf-ms 1");
  EXPECT_NE(said.find("its text is kept in UTF-8 now"), std::string::npos) << said;
  EXPECT_EQ(Ok("show old.vapwd crème --field notes"), "Très bien\n");
  EXPECT_EQ(Ok("show old.vapwd CRÈME --field password"), "€uro\n");
  EXPECT_EQ(Ok("category ls old.vapwd"), "Épargne\n");
  Ok("add old.vapwd 'Łódź'");
  Ok("add old.vapwd 'Émile'");
  EXPECT_EQ(Ok("ls old.vapwd"), "Crème\nEmil\nÉmile\nŁódź\n");

  MakeLegacyFile("full.vapwd");
  Ok("add full.vapwd '" + Repeat("é", 60) + "'");
  const Result r = Cli("protect full.vapwd --kdf-ms 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("entry \"" + Repeat("é", 60) +
                       "\": its name would not fit its 60 bytes in UTF-8; shorten it"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Ok("ls full.vapwd"), Repeat("é", 60) + "\n");
  EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), PathOf("full.vapwd")));
}

}  // namespace
}  // namespace vaultara::cli
