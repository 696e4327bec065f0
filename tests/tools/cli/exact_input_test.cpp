// What a person gives vaultara-cli is stored exactly, or refused in one line
// that names the field and never shows a secret; nothing in the file changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/field_rules.h"
#include "app/vault/password_file.h"
#include "data/expressions/expression_scope.h"
#include "framework/data/error_reporter.h"
#include "platform/code_page.h"
#include "tests/tools/cli/cli_run_fixture.h"
#include "tools/cli/cli_failure.h"

namespace vaultara::cli {
namespace {

class ExactInputTest : public CliRunFixture {
 protected:
  bool Exists(const std::string& name) { return std::ifstream(PathOf(name)).good(); }
  // A refusal: status 1 and one line on standard error, which holds what
  // and lacks what is given; the file's export is as it was.
  void Refused(const std::string& arguments, const std::string& says, const std::string& input = "",
               const std::string& secret = "") {
    const std::string before = Ok("export p.vapwd --format json");
    const Result r = Cli(arguments, input);
    EXPECT_EQ(r.status, 1) << arguments << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << arguments << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    if (!secret.empty()) {
      EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << r.err;
    }
    EXPECT_EQ(Ok("export p.vapwd --format json"), before) << arguments;
  }
};

// Dates: ISO 8601 and the short date as the program shows it (with four
// digits of year), nothing else. The C locale's short date is MM/dd/yy.
TEST_F(ExactInputTest, DatesAreStoredAsTypedOrRefused) {
  Ok("init p.vapwd --kdf-ms 1");
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {"2027-12-31", "2027-12-31"}, {"12/31/2027", "2027-12-31"}, {"01/15/2028", "2028-01-15"},
      {"02/29/2028", "2028-02-29"}, {"31.12.2027", nullptr},      {"12/31/27", nullptr},
      {"2027/12/31", nullptr},      {"2027-1-5", nullptr},        {"1", nullptr},
      {"2027-02-30", nullptr},      {"02/29/2027", nullptr},      {"1700-01-01", nullptr},
      {"13/01/2027", nullptr},      {"2027-12-31x", nullptr},     {"tomorrow", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "d" + std::to_string(++n);
    const std::string add = "add p.vapwd " + name + " --expires '" + c.typed + "'";
    if (c.stored == nullptr) {
      Refused(add, "--expires: not a date; give it as 2027-03-31 or 03/31/2027");
      continue;
    }
    Ok(add);
    EXPECT_EQ(Ok("show p.vapwd " + name + " --field expires"), std::string(c.stored) + "\n")
        << c.typed;
  }
  // show names the short date with its century, and edit reads it back.
  EXPECT_NE(Ok("show p.vapwd d1").find("Expires: 2027-12-31 (12/31/2027)"), std::string::npos);
  Ok("edit p.vapwd d1 --expires 03/04/2029");
  EXPECT_EQ(Ok("show p.vapwd d1 --field expires"), "2029-03-04\n");
  Refused("edit p.vapwd d1 --expires 3/4/29", "--expires: not a date");
}

// Every field's room, the characters the file keeps and the blanks it does
// not: at the limit stored, past it refused, a secret never in the message.
TEST_F(ExactInputTest, FieldsAreStoredExactlyOrRefusedByName) {
  Ok("init p.vapwd --kdf-ms 1");
  const std::string name60(60, 'n');
  Ok("add p.vapwd " + name60 + " --user " + std::string(255, 'u') + " --notes " +
     std::string(8000, 'x'));
  EXPECT_EQ(Ok("show p.vapwd " + name60 + " --field user"), std::string(255, 'u') + "\n");
  EXPECT_EQ(Ok("show p.vapwd " + name60 + " --field notes"), std::string(8000, 'x') + "\n");
  Ok("add p.vapwd pw --password-prompt", std::string(255, 'p') + "\n");
  EXPECT_EQ(Ok("show p.vapwd pw --field password"), std::string(255, 'p') + "\n");
  Ok("add p.vapwd 'Crème brûlée' --user ' leading blank' --notes 'line one\nline two'");
  EXPECT_EQ(Ok("show p.vapwd 'crème brûlée' --field user"), " leading blank\n");
  EXPECT_EQ(Ok("show p.vapwd 'crème brûlée' --field notes"), "line one\nline two\n");

  struct Case {
    std::string arguments;
    std::string input;
    std::string says;
    std::string secret;
  };
  const std::vector<Case> cases = {
      {"add p.vapwd " + std::string(61, 'n'), "", "name: 61 characters, at most 60", ""},
      {"add p.vapwd x --user " + std::string(256, 'u'), "", "user id: 256 characters, at most 255",
       ""},
      {"add p.vapwd x --notes " + std::string(8001, 'x'), "", "notes: 8001 characters", ""},
      {"add p.vapwd x --password-prompt", std::string(256, 'p') + "\n",
       "password: 256 characters, at most 255", "pppp"},
      {"add p.vapwd x --password-prompt", "hunter2  \n", "password: ends in a blank", "hunter2"},
      // Room is in bytes: a character beyond ASCII takes two to four.
      {"add p.vapwd x --password-prompt", Repeat("ł", 127) + "xx\n",
       "password: too long: its 129 characters take 256 bytes, and it holds 255 (255 letters A "
       "to Z, 127 accented, Greek, Cyrillic, Hebrew or Arabic letters, 85 Chinese or Japanese "
       "characters, or 63 emoji)",
       "łłłł"},
      {"add p.vapwd " + Repeat("東", 20) + "x", "",
       "name: too long: its 21 characters take 61 bytes", ""},
      {"add p.vapwd x --password-prompt", "ab\xC5\n", "password: character 3 is not valid text",
       "ab"},
      {"add p.vapwd 'trailing '", "", "name: ends in a blank", ""},
      {"add p.vapwd x --user 'two\nlines'", "", "user id: character 4 is a line break", ""},
      {"category add p.vapwd " + std::string(61, 'c'), "", "category: 61 characters", ""},
      {"vendor add p.vapwd v --url https://" + std::string(93, 'w'), "",
       "URL: 101 characters, at most 100", ""},
      {"vendor add p.vapwd " + std::string(61, 'v'), "", "vendor: 61 characters", ""},
      {"add p.vapwd x --vendor " + std::string(61, 'v'), "", "vendor", ""},
  };
  for (const Case& c : cases) Refused(c.arguments, c.says, c.input, c.secret);
}

// Letter case is folded for every letter the file's characters have, in
// look-ups by name, searches, and the filters by category and vendor.
TEST_F(ExactInputTest, CaseIsIgnoredBeyondAscii) {
  Ok("init p.vapwd --kdf-ms 1");
  Ok("category add p.vapwd Épargne");
  Ok("vendor add p.vapwd Société");
  Ok("add p.vapwd Café --category ÉPARGNE --vendor SOCIÉTÉ");
  Ok("add p.vapwd Œuvre");
  Ok("add p.vapwd cafe");
  EXPECT_EQ(Ok("show p.vapwd CAFÉ --field name"), "Café\n");
  EXPECT_EQ(Ok("show p.vapwd œUVRE --field name"), "Œuvre\n");
  EXPECT_EQ(Ok("show p.vapwd CAFE --field name"), "cafe\n");
  EXPECT_EQ(Ok("search p.vapwd FÉ"), "Café\n");
  EXPECT_EQ(Ok("ls p.vapwd --category épargne"), "Café\n");
  EXPECT_EQ(Ok("ls p.vapwd --vendor société"), "Café\n");
  EXPECT_NE(Ok("vendor show p.vapwd SOCIÉTÉ --json").find("\"name\": \"Société\""),
            std::string::npos);
  EXPECT_EQ(Cli("show p.vapwd 'Łódź'").err, "vaultara-cli: no entry named \"Łódź\"\n");
  // A category's name is one only once, whatever the case of its letters.
  {
    // Refused in one message, the file kept as it was.
    const std::string before = Ok("export p.vapwd --format json");
    const Result twice = Cli("category add p.vapwd ÉPARGNE");
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("creates a duplicate entry for the key: By Name"), std::string::npos)
        << twice.err;
    EXPECT_EQ(twice.err.find("Transaction"), std::string::npos) << twice.err;
    EXPECT_EQ(Ok("export p.vapwd --format json"), before);
    EXPECT_EQ(Ok("category ls p.vapwd"), "Épargne\n");
  }
  Refused("category rename p.vapwd épargne 'CAFÉ2 '", "category: ends in a blank");
  Ok("category add p.vapwd Éclair");
  Refused("category rename p.vapwd éclair ÉPARGNE", "creates a duplicate entry for the key");
  Ok("category rename p.vapwd éclair ÉCLAIR");
}

// A new file's limits are checked before anything is made: nothing is left
// behind, and the password is never in the message.
TEST_F(ExactInputTest, InitChecksItsLimitsBeforeMakingAFile) {
  const std::string long_password(101, 'q');
  Result r = Cli("init p.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD=" + long_password);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vaultara-cli: master password: 101 characters, at most 100\n");
  EXPECT_FALSE(Exists("p.vapwd"));
  r = Cli("init p.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD='secret '");
  EXPECT_EQ(r.err,
            "vaultara-cli: master password: ends in a blank, which a password file does "
            "not keep\n");
  r = Cli("init p.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD=" + Repeat("ż", 51));
  EXPECT_EQ(r.err,
            "vaultara-cli: master password: too long: its 51 characters take 102 bytes, and it "
            "holds 100 (100 letters A to Z, 50 accented, Greek, Cyrillic, Hebrew or Arabic "
            "letters, 33 Chinese or Japanese characters, or 25 emoji)\n");
  EXPECT_FALSE(Exists("p.vapwd"));
  const std::string deep = std::string(187, 'd') + ".vapwd";  // 193 bytes
  r = Cli("init " + deep + " --kdf-ms 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file name: 193 characters, at most 190"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(deep));
  // At the limits everything works.
  const std::string longest(100, 'q');
  const std::string at_limit = std::string(184, 'e') + ".vapwd";
  EXPECT_EQ(Cli("init " + at_limit + " --kdf-ms 1", "", "VAULTARA_PASSWORD=" + longest).status, 0);
  EXPECT_EQ(Cli("add " + at_limit + " x", "", "VAULTARA_PASSWORD=" + longest).status, 0);
  EXPECT_EQ(Cli("ls " + at_limit, "", "VAULTARA_PASSWORD=" + longest).out, "x\n");
}

// Any text accepted reads back byte for byte; any refused leaves no trace.
// Random texts of Windows-1252 letters, blanks and signs, some from beyond
// it, of lengths around each field's limit, in-process.
TEST_F(ExactInputTest, WhatIsAcceptedReadsBackExactly) {
  setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
  framework::ErrorReporter reporter;
  app::PasswordFile file(platform::RealPlatform(), reporter);
  file.Create(PathOf("p.vapwd"), platform::SecretString("pw1"),
              platform::Argon2Parameters{1, 8, 1});
  std::mt19937 random(20261213);
  const std::vector<std::string> pieces = {"a", "Z", " ", "é", "ß", "Œ", "€", "~", "9", "ÿ", "Ł"};
  auto text = [&](size_t limit) {
    const size_t length = std::uniform_int_distribution<size_t>(1, limit + 2)(random);
    // One text in twelve may hold a character beyond the code page, and
    // one in six end in a blank, so that most texts pass.
    const size_t last = random() % 12 == 0 ? pieces.size() : pieces.size() - 1;
    std::string t;
    for (size_t i = 0; i < length; ++i) {
      const std::string& piece = pieces[random() % last];
      t += piece == " " && i + 1 == length && random() % 6 != 0 ? "-" : piece;
    }
    return t;
  };
  int stored = 0;
  for (int round = 0; round < 150; ++round) {
    app::EntryChange change;
    change.name = text(app::kEntryName.bytes);
    change.user = text(app::kEntryUser.bytes);
    change.password = text(app::kEntryPassword.bytes);
    change.notes = text(300);
    std::string problem;
    const bool fits = app::StorableText(app::kEntryName, *change.name, &problem) &&
                      app::StorableText(app::kEntryUser, *change.user, &problem) &&
                      app::StorableText(app::kEntryPassword, *change.password, &problem) &&
                      app::StorableText(app::kEntryNotes, *change.notes, &problem) &&
                      change.name->find_first_not_of(' ') != std::string::npos;
    const size_t before = file.Entries({}).size();
    int32_t id = 0;
    try {
      id = file.AddEntry(change);
    } catch (const CliFailure& refused) {
      EXPECT_FALSE(fits) << refused.what();
      EXPECT_EQ(std::string(refused.what()).find(*change.password), std::string::npos);
      EXPECT_EQ(file.Entries({}).size(), before);
      continue;
    } catch (const CliMisuse&) {
      EXPECT_FALSE(fits);
      continue;
    }
    ASSERT_TRUE(fits) << "accepted what the rules refuse: " << problem;
    ++stored;
    const app::EntryRecord back = file.Entry(id);
    EXPECT_EQ(back.name, *change.name);
    EXPECT_EQ(back.user, *change.user);
    EXPECT_EQ(back.password, *change.password);
    EXPECT_EQ(back.notes, *change.notes);
  }
  EXPECT_GT(stored, 10);
}

// An import keeps what no field takes in the entry's notes, so that an
// export afterwards loses nothing that was read; a value the file cannot
// keep stops it with the line and the column, never the value.
TEST_F(ExactInputTest, ImportsKeepEverythingOrRefuseByLineAndColumn) {
  Ok("init p.vapwd --kdf-ms 1");
  const std::string csv =
      "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\"\n"
      "\"Root/Banking\",\"Bank\",\"ann\",\"pw\",\"https://bank.example/login\",\"\","
      "\"otpauth://totp/x?secret=ABC\"\n"
      "\"Banking\",\"Bank admin\",\"root\",\"pw2\",\"https://bank.example/admin\",\"mine\",\"\"\n";
  const std::string report = Ok("import p.vapwd", csv);
  EXPECT_NE(report.find("3 values that no field takes went into the notes of their entries"),
            std::string::npos)
      << report;
  EXPECT_EQ(Ok("show p.vapwd bank --field notes"),
            "Group: Root/Banking\nTOTP: otpauth://totp/x?secret=ABC\n");
  EXPECT_EQ(Ok("show p.vapwd bank --field category"), "Banking\n");
  EXPECT_EQ(Ok("show p.vapwd 'bank admin' --field notes"),
            "mine\nURL: https://bank.example/admin\n");
  EXPECT_EQ(Ok("show p.vapwd 'bank admin' --field vendor"), "bank.example\n");

  struct Case {
    std::string csv;
    std::string says;
    std::string secret;
  };
  const std::vector<Case> cases = {
      {"name,password\nok,a\n" + std::string(61, 'n') + ",b\n",
       "line 3: name: 61 characters, at most 60; nothing is imported", ""},
      {"name,password\nx,topsecret \n", "line 2: password: ends in a blank", "topsecret"},
      {"name,password\nx," + Repeat("ż", 128) + "\n", "line 2: password: too long", "żżż"},
      {"name,expires\nx,31.12.2027\n", "line 2: expires: not a date", "31.12"},
      {"name,username\n" + std::string(60, 'n') + "," + std::string(256, 'u') + "\n",
       "line 2: user id: 256 characters", "uuuu"},
      {"name" + std::string(1000, ',') + "\n", "line 1: more than 1000 fields", ""},
      {"name,password\nx,secret-in-wide-line" + std::string(5000, ',') + "\n",
       "line 2: more than 1000 fields", "secret-in-wide-line"},
  };
  for (const Case& c : cases) Refused("import p.vapwd", c.says, c.csv, c.secret);
  Refused("import p.vapwd --format json", "entry 1: expires: not a date",
          R"([{"name": "x", "expires": "2027/12/31"}])", "2027/12/31");
  // Nested 100,000 deep, in a member no field takes or as the document.
  const std::string deep = Repeat("[", 100000) + Repeat("]", 100000);
  for (const std::string& json :
       {R"([{"name": "x", "password": "deep-secret", "extra": )" + deep + "}]", deep}) {
    Refused("import p.vapwd --format json", "not JSON of entries: nested more than 64 levels deep",
            json, "deep-secret");
  }
}

// Messages a person understands: a path named once, the commands there
// are, and how to give a name that looks like an option.
TEST_F(ExactInputTest, MessagesSayWhatToDo) {
  EXPECT_EQ(Cli("init sub/none/new.vapwd --kdf-ms 1").err,
            "vaultara-cli: sub/none/new.vapwd: not found\n");
  const Result unknown = Cli("frobnicate p.vapwd");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no command \"frobnicate\"; the commands are init, ls, search, show"),
            std::string::npos)
      << unknown.err;
  Ok("init p.vapwd --kdf-ms 1");
  Ok("add p.vapwd -- -weird");
  const Result option_like = Cli("show p.vapwd -weird");
  EXPECT_EQ(option_like.status, 2);
  EXPECT_NE(option_like.err.find("vaultara-cli show FILE -- -weird"), std::string::npos)
      << option_like.err;
  EXPECT_EQ(Ok("show p.vapwd --field name -- -weird"), "-weird\n");
  EXPECT_NE(Ok("add --help").find("--user TEXT"), std::string::npos);
  EXPECT_NE(Ok("add --help").find("(at most 255 bytes: an ASCII letter takes one"),
            std::string::npos);
}

}  // namespace
}  // namespace vaultara::cli
