// Runs vaultara-cli itself, as a user does from a shell: a scratch $HOME,
// the master password in VAULTARA_PASSWORD, no terminal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/global_objects.h"
#include "app/vault/password_file.h"
#include "data/errors/error_state.h"
#include "data/expressions/expression_scope.h"
#include "data/files/statements.h"
#include "framework/data/error_reporter.h"
#include "platform/fault_injection.h"
#include "store/diagnostics/file_info.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/child_process.h"
#include "tests/platform/on_terminal.h"
#include "tests/platform/read_faults.h"
#include "tests/platform/scratch_folder.h"
#include "tests/platform/tool_run.h"
#include "tests/tools/cli/cli_run_fixture.h"
#include "tools/cli/cli_commands.h"

namespace vaultara::cli {
namespace {

class CliToolTest : public CliRunFixture {
 protected:
  // Runs the tool's command line in this process over platform (a fault-
  // injecting one), with the password pw1.
  Result InProcess(std::vector<std::string> args, platform::Platform& platform) {
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    setenv("VAULTARA_PASSWORD", "pw1", 1);
    args.insert(args.begin(), "vaultara-cli");
    std::istringstream in;
    std::ostringstream out, err;
    const int status = RunCli(args, in, out, err, platform);
    return Result{status, out.str(), err.str()};
  }
  // Stores a record in p.vapwd's table prefix (PRO, VEN) as the store takes
  // it, past the programs' checks: numbered id, named name, as a crafted
  // file or one filled by the store shell may hold it.
  void StoreRaw(const std::string& prefix, int32_t id, const std::string& name) {
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    framework::ErrorReporter reporter;
    app::PasswordFile file(platform::RealPlatform(), reporter);
    file.Open(PathOf("p.vapwd"), platform::SecretString("pw1"), true);
    app::DataDictionary& d = file.objects().dictionary;
    app::DictionaryTable& table = prefix == "PRO" ? d.pro : d.ven;
    table.ClearBuffer();
    table.SetLong(prefix + ":SYSID", id);
    table.SetText(prefix + ":NAME", name);
    ASSERT_EQ(data::Add(table.file), 0) << data::ErrorMessage();
  }
  // A file with categories Banking and Mail, a vendor Acme Bank and three
  // entries.
  void MakeFile() {
    Ok("init p.vapwd --kdf-ms 1");
    Ok("category add p.vapwd Banking");
    Ok("category add p.vapwd Mail");
    Ok("vendor add p.vapwd 'Acme Bank' --url https://acme.example --phone 555-0100");
    Ok("add p.vapwd Savings --user ann --category Banking --vendor 'Acme Bank' "
       "--expires 2027-03-31 --notes 'first line' --password-prompt",
       "s3cret-savings\n");
    Ok("add p.vapwd inbox --user ann@mail --category Mail --generate --length 12 --no-symbols");
    Ok("add p.vapwd 'loose note'");
  }
};

TEST_F(CliToolTest, EveryEntryCommandOnARealFile) {
  MakeFile();
  EXPECT_EQ(Ok("ls p.vapwd"), "inbox\nloose note\nSavings\n");
  EXPECT_EQ(Ok("ls p.vapwd --category banking"), "Savings\n");
  EXPECT_EQ(Ok("ls p.vapwd --vendor 'ACME BANK'"), "Savings\n");
  EXPECT_EQ(Ok("search p.vapwd O"), "inbox\nloose note\n");
  EXPECT_EQ(Ok("search p.vapwd VING"), "Savings\n");

  const std::string shown = Ok("show p.vapwd savings");
  EXPECT_NE(shown.find("User: ann\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Password: ********\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Category: Banking\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Vendor: Acme Bank\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Expires: 2027-03-31 (03/31/2027)\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Notes: first line\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("s3cret"), std::string::npos);
  EXPECT_EQ(Ok("show p.vapwd SAVINGS --field password"), "s3cret-savings\n");
  const std::string json = Ok("show p.vapwd savings --json --show-password");
  EXPECT_NE(json.find("\"password\": \"s3cret-savings\""), std::string::npos) << json;
  const std::string generated = Ok("show p.vapwd inbox --field password");
  EXPECT_EQ(generated.size(), 13u);
  EXPECT_EQ(generated.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\n"),
            std::string::npos);

  // The short date form is read as well as ISO 8601; a category is cleared
  // with an empty name.
  Ok("edit p.vapwd savings --name 'Savings plus' --expires 12/31/2028 --category ''");
  EXPECT_EQ(Ok("show p.vapwd 'savings plus' --field expires"), "2028-12-31\n");
  EXPECT_EQ(Ok("show p.vapwd 'savings plus' --field category"), "\n");
  EXPECT_EQ(Ok("show p.vapwd 'savings plus' --field notes"), "first line\n");

  // Deleting asks the framework's question: answered No without --yes.
  const Result refused = Cli("rm p.vapwd inbox");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Are you sure you want to delete"), std::string::npos);
  Ok("--yes rm p.vapwd inbox");
  EXPECT_EQ(Ok("ls p.vapwd"), "loose note\nSavings plus\n");

  // Misuse: exit 2; failures: exit 1 with one line.
  EXPECT_EQ(Cli("ls p.vapwd --bogus").status, 2);
  EXPECT_EQ(Cli("frobnicate").status, 2);
  EXPECT_EQ(Cli("add p.vapwd x --expires 2027-02-30").status, 1);
  const Result missing = Cli("show p.vapwd nothing");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "vaultara-cli: no entry named \"nothing\"\n");
  // A protected file's envelope tells a wrong password from a damaged file.
  EXPECT_EQ(Cli("ls p.vapwd", "", "VAULTARA_PASSWORD=wrong").err,
            "vaultara-cli: p.vapwd: wrong password\n");
  EXPECT_EQ(Cli("ls none.vapwd").status, 1);
  EXPECT_FALSE(std::ifstream(PathOf("none.vapwd")).good()) << "ls must not create a file";
  EXPECT_EQ(Cli("init p.vapwd --kdf-ms 1").status, 1);
  EXPECT_NE(Ok("--help").find("Usage: vaultara-cli"), std::string::npos);
  EXPECT_NE(Ok("add --help").find("--password-prompt"), std::string::npos);
}

TEST_F(CliToolTest, MasterPasswordFromStandardInput) {
  Ok("init p.vapwd --kdf-ms 1");
  const Result r = Cli("--password-stdin ls p.vapwd", "pw1\n", "VAULTARA_PASSWORD=wrong");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Cli("ls p.vapwd", "", "").status, 1);  // no terminal, no variable
}

TEST_F(CliToolTest, OnATerminalSecretsAreAskedWithoutEchoAndQuestionsAnswered) {
  setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
  // Waits until the tool shows text with echo off.
  auto asks = [](platform::OnTerminal& tool, const std::string& text) {
    return tool.WaitFor(
        [&] { return tool.shown().find(text) != std::string::npos && !tool.Echoes(); });
  };
  platform::OnTerminal init(VAULTARA_CLI_PATH, PathOf(""), {"init", "t.vapwd", "--kdf-ms", "1"});
  ASSERT_TRUE(asks(init, "New master password for t.vapwd: ")) << init.shown();
  init.Type("pw1\n");
  ASSERT_TRUE(asks(init, "The same again: ")) << init.shown();
  init.Type("pw1\n");
  EXPECT_EQ(init.Wait(), 0) << init.shown();
  EXPECT_TRUE(init.Echoes());

  platform::OnTerminal add(VAULTARA_CLI_PATH, PathOf(""),
                           {"add", "t.vapwd", "Mail", "--password-prompt"});
  ASSERT_TRUE(asks(add, "Master password for t.vapwd: ")) << add.shown();
  add.Type("pw1\n");
  ASSERT_TRUE(asks(add, "Password for Mail: ")) << add.shown();
  add.Type("entry-secret\n");
  EXPECT_EQ(add.Wait(), 0) << add.shown();
  EXPECT_EQ(add.shown().find("entry-secret"), std::string::npos);
  EXPECT_EQ(add.shown().find("pw1"), std::string::npos);
  EXPECT_EQ(Ok("show t.vapwd mail --field password"), "entry-secret\n");

  platform::OnTerminal rm(VAULTARA_CLI_PATH, PathOf(""), {"rm", "t.vapwd", "mail"});
  ASSERT_TRUE(asks(rm, "Master password for t.vapwd: ")) << rm.shown();
  rm.Type("pw1\n");
  ASSERT_TRUE(rm.WaitFor([&] { return rm.shown().find("[y/N]") != std::string::npos; }))
      << rm.shown();
  rm.Type("y\n");
  EXPECT_EQ(rm.Wait(), 0) << rm.shown();
  EXPECT_EQ(Ok("ls t.vapwd"), "");
}

TEST_F(CliToolTest, SharedNamesAreRefusedWithTheirIdsAndChosenById) {
  MakeFile();
  Ok("add p.vapwd SAVINGS --user bob");
  const Result r = Cli("show p.vapwd savings");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("2 entries are named \"savings\"; give --id"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("id 1: Savings, user ann"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("id 4: SAVINGS, user bob"), std::string::npos) << r.err;
  EXPECT_EQ(Ok("show p.vapwd savings --id 4 --field user"), "bob\n");
  Ok("--yes rm p.vapwd savings --id 4");
  EXPECT_EQ(Ok("show p.vapwd savings --field user"), "ann\n");
}

TEST_F(CliToolTest, CategoriesAndVendorsKeepTheirRules) {
  MakeFile();
  const Result duplicate = Cli("category add p.vapwd BANKING");
  EXPECT_EQ(duplicate.status, 1);
  EXPECT_NE(duplicate.err.find("creates a duplicate entry for the key"), std::string::npos)
      << duplicate.err;

  for (const std::string command :
       {"category rm p.vapwd banking", "vendor rm p.vapwd 'acme bank'"}) {
    const Result in_use = Cli("--yes " + command);
    EXPECT_EQ(in_use.status, 1) << command;
    EXPECT_NE(in_use.err.find("This record is referenced from the file p.vapwd\\!Products. This "
                              "record cannot be deleted while these references exist."),
              std::string::npos)
        << in_use.err;
  }
  // Once no entry refers to them they go.
  Ok("edit p.vapwd savings --category '' --vendor ''");
  Ok("--yes category rm p.vapwd banking");
  Ok("--yes vendor rm p.vapwd 'acme bank'");
  EXPECT_EQ(Ok("category ls p.vapwd"), "Mail\n");
  EXPECT_EQ(Ok("vendor ls p.vapwd"), "");

  Ok("category rename p.vapwd mail 'E-mail'");
  EXPECT_EQ(Ok("show p.vapwd inbox --field category"), "E-mail\n");
  Ok("vendor add p.vapwd Postbox");
  Ok("vendor edit p.vapwd postbox --email help@post.example --address 'Main St 1'");
  const std::string vendor = Ok("vendor show p.vapwd postbox --json");
  EXPECT_NE(vendor.find("\"email\": \"help@post.example\""), std::string::npos) << vendor;
  EXPECT_NE(vendor.find("\"address\": \"Main St 1\""), std::string::npos) << vendor;
  EXPECT_EQ(Cli("add p.vapwd x --category Nowhere").status, 1);
}

TEST_F(CliToolTest, TwoProcessesAddingAtOnceLoseNothing) {
  Ok("init p.vapwd --kdf-ms 1");
  const std::string loop = [&] {
    std::string script;
    for (const char* who : {"a", "b"}) {
      script += "(for i in 1 2 3 4 5 6 7 8; do '" + std::string(VAULTARA_CLI_PATH) +
                "' add p.vapwd " + who + "\\$i </dev/null || echo failed " + who + "\\$i; done) & ";
    }
    return script + "wait";
  }();
  const std::string command = "cd '" + PathOf("") + "' && HOME='" + PathOf("") +
                              "' VAULTARA_PASSWORD=pw1 bash -c \"" + loop + "\" >stdout 2>stderr";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Read("stdout").find("failed"), std::string::npos) << Read("stdout") << Read("stderr");
  const std::string listed = Ok("ls p.vapwd");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 16) << listed;
  const std::string ids = Ok("export p.vapwd --format json");
  EXPECT_NE(ids.find("\"name\": \"a8\""), std::string::npos);
  EXPECT_NE(ids.find("\"name\": \"b8\""), std::string::npos);
}

TEST_F(CliToolTest, TheStoreShellReadsTheToolsFileAndTheToolReadsTheProgramsFile) {
  MakeFile();
  const std::string check = "cd '" + PathOf("") + "' && '" + ZEPHYRON_PATH +
                            "' --owner pw1 check p.vapwd >stdout 2>stderr";
  ASSERT_EQ(std::system(check.c_str()), 0) << Read("stderr");
  EXPECT_EQ(Read("stdout"), "ok\n");

  {
    // A file made through the program's own table set-up, in-process.
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    framework::ErrorReporter reporter;
    app::PasswordFile session(platform::RealPlatform(), reporter);
    session.Create(PathOf("program.vapwd"), platform::SecretString("pw1"),
                   platform::Argon2Parameters{1, 8, 1});
    app::EntryChange entry;
    entry.name = "From the program";
    entry.password = "pa55";
    session.AddEntry(entry);
  }
  EXPECT_EQ(Ok("show program.vapwd 'from the program' --field password"), "pa55\n");
}

// A password file from before protection (made without an envelope, as the
// program's own table set-up makes one) is protected on request: the same
// entries, the same password, a salted key; the old file kept only when
// asked for. New files and passwd keep files protected.
TEST_F(CliToolTest, ProtectConvertsAnOlderFileAndNewFilesAreProtected) {
  MakeLegacyFile("old.vapwd");
  Ok("add old.vapwd Bank --user me");
  EXPECT_EQ(Cli("protect old.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD=wrong").status, 1);
  const std::string said = Ok("protect old.vapwd --kdf-ms 1 --backup kept.vapwd");
  EXPECT_NE(said.find("kept.vapwd keeps the old, weak cipher"), std::string::npos) << said;
  EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), PathOf("old.vapwd")));
  EXPECT_FALSE(store::IsProtected(platform::RealPlatform(), PathOf("kept.vapwd")));
  EXPECT_EQ(Ok("ls old.vapwd"), "Bank\n");
  EXPECT_EQ(Ok("ls kept.vapwd"), "Bank\n");
  const Result again = Cli("protect old.vapwd --kdf-ms 1");
  EXPECT_EQ(again.status, 1) << "already protected";

  MakeFile();
  EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), PathOf("p.vapwd")));
  ASSERT_EQ(Cli("passwd p.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD=pw1 VAULTARA_NEW_PASSWORD=pw2")
                .status,
            0);
  EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), PathOf("p.vapwd")));
  const Result wrong = Cli("ls p.vapwd");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("p.vapwd: "), std::string::npos) << wrong.err;
}

// A file that holds no store (empty, or a protected file cut back to its
// envelope) is no password file: every command refuses it and none writes a
// store into it. Damage is told apart from a wrong password wherever the
// file can tell them apart.
TEST_F(CliToolTest, EmptyCutAndDamagedFilesAreRefusedAndLeftAsTheyWere) {
  MakeFile();
  const std::string whole = Read("p.vapwd");
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
  };
  std::string zeroed_header = whole;
  std::fill_n(zeroed_header.begin() + 4096, 64, '\0');
  std::string damaged_envelope = whole;
  damaged_envelope[40] ^= 1;  // in the salt, under the envelope's digest
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"empty", "", "the file is empty: it is not a password file"},
      {"envelope only", whole.substr(0, 4096), "holds its protection envelope and nothing else"},
      {"cut in its envelope", whole.substr(0, 100), "cut short inside its protection envelope"},
      {"envelope damaged", damaged_envelope, "protection envelope is damaged"},
      {"store header zeroed", zeroed_header, "was changed outside Vaultara or is damaged"},
  };
  for (const Case& c : cases) {
    write("bad.vapwd", c.bytes);
    for (const char* command : {"ls bad.vapwd", "add bad.vapwd Bank", "category ls bad.vapwd"}) {
      const Result r = Cli(command);
      EXPECT_EQ(r.status, 1) << c.name << ": " << command;
      EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
      EXPECT_EQ(r.err.find("wrong"), std::string::npos) << c.name << ": " << r.err;
    }
    EXPECT_EQ(Read("bad.vapwd"), c.bytes) << c.name;
  }
  // A wrong password is still called one, for a protected file with
  // certainty and for an older file alongside the other possibility.
  MakeLegacyFile("old.vapwd");
  EXPECT_NE(Cli("ls p.vapwd", "", "VAULTARA_PASSWORD=pw9").err.find("p.vapwd: wrong password\n"),
            std::string::npos);
  EXPECT_NE(Cli("ls old.vapwd", "", "VAULTARA_PASSWORD=pw9")
                .err.find("wrong master password, or not a password file"),
            std::string::npos);
}

// An older file opens as before, with a warning on standard error each time
// that names the way out; a protected file opens without one.
TEST_F(CliToolTest, AnOlderFileIsPointedOutOnEveryOpen) {
  MakeLegacyFile("old.vapwd");
  MakeFile();
  Ok("add old.vapwd Bank");
  for (const char* command : {"ls old.vapwd", "show old.vapwd bank", "add old.vapwd Mail"}) {
    const Result r = Cli(command);
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.err.find("old.vapwd has only the old cipher"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'vaultara-cli protect old.vapwd' protects it"), std::string::npos);
  }
  EXPECT_EQ(Cli("ls p.vapwd").err, "");
  Ok("protect old.vapwd --kdf-ms 1");
  EXPECT_EQ(Cli("ls old.vapwd").err, "");
}

// The soft limit on core files of the running process pid, as the system
// shows it ("0", "unlimited"); empty when it cannot be read.
std::string CoreLimitOf(pid_t pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  while (std::getline(limits, line)) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    std::istringstream fields(line.substr(std::string("Max core file size").size()));
    std::string soft;
    fields >> soft;
    return soft;
  }
  return {};
}

// Starts program in folder with cores allowed and standard input a pipe
// that stays open, kills it with SIGSEGV once ready says so, and gives the
// wait status.
int StatusAfterSegv(const std::string& folder, const std::vector<std::string>& program,
                    const std::function<bool(pid_t)>& ready) {
  int input[2];
  if (pipe(input) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[1]);
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &unlimited);
    if (chdir(folder.c_str()) != 0) _exit(127);
    // The sanitizers would keep the core away themselves.
    setenv("ASAN_OPTIONS", "disable_coredump=0:handle_segv=0:detect_leaks=0", 1);
    setenv("UBSAN_OPTIONS", "handle_segv=0", 1);
    std::vector<char*> argv;
    for (const std::string& a : program) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(input[0]);
  for (int i = 0; i < 200 && !ready(pid); ++i) usleep(50000);
  kill(pid, SIGSEGV);
  int status = 0;
  waitpid(pid, &status, 0);
  close(input[1]);
  return status;
}

// A crash of the tool writes no core, whatever the shell allowed: its core
// limit is 0 and it is not dumpable, where a program without this writes
// one (the comparison is skipped on a system that writes no cores at all).
TEST_F(CliToolTest, ACrashWritesNoCore) {
  MakeFile();
  const int control = StatusAfterSegv(PathOf(""), {"/bin/sleep", "30"}, [](pid_t) {
    usleep(200000);
    return true;
  });
  std::filesystem::remove_all(PathOf("core"));
  for (const auto& e : std::filesystem::directory_iterator(PathOf(""))) {
    if (e.path().filename().string().rfind("core", 0) == 0) std::filesystem::remove(e.path());
  }
  std::string limit_seen;
  const int status = StatusAfterSegv(
      PathOf(""), {VAULTARA_CLI_PATH, "--password-stdin", "ls", "p.vapwd"}, [&](pid_t pid) {
        // Once the tool runs (not the test's child before
        // it starts the tool) and has set its limit.
        std::error_code error;
        const auto exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        // Only a process that is not dumpable keeps its /proc files from
        // its own user: the tool, hardened. Root may still look.
        if (error == std::errc::permission_denied && geteuid() != 0) {
          limit_seen = "not dumpable";
          return true;
        }
        if (error || exe.filename() != "vaultara-cli") return false;
        return (limit_seen = CoreLimitOf(pid)) == "0";
      });
  EXPECT_EQ(limit_seen, geteuid() == 0 ? "0" : "not dumpable");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_FALSE(WCOREDUMP(status));
  for (const auto& e : std::filesystem::directory_iterator(PathOf(""))) {
    EXPECT_NE(e.path().filename().string().rfind("core", 0), 0u) << e.path();
  }
  if (!WIFSIGNALED(control) || !WCOREDUMP(control)) {
    GTEST_SKIP() << "this system writes no core files, so their absence proves little";
  }
}

TEST_F(CliToolTest, CsvRoundTripAndDryRun) {
  MakeFile();
  Ok("edit p.vapwd 'loose note' --notes 'two\nlines, \"quoted\"'");
  const std::string csv = Ok("export p.vapwd");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "name,username,password,url,notes,group,vendor,expires");
  Ok("init q.vapwd --kdf-ms 1");
  EXPECT_NE(Ok("import q.vapwd --dry-run", csv).find("would add inbox\n"), std::string::npos);
  EXPECT_EQ(Ok("ls q.vapwd"), "");
  Ok("import q.vapwd", csv);
  EXPECT_EQ(Ok("export q.vapwd"), csv);
  // JSON carries the vendors whole.
  Ok("init r.vapwd --kdf-ms 1");
  const std::string json = Ok("export p.vapwd --format json");
  Ok("import r.vapwd --format json", json);
  EXPECT_EQ(Ok("export r.vapwd --format json"), json);
}

// Lines may end in a bare CR, as some older programs write them; an input
// without entries says so.
TEST_F(CliToolTest, ImportReadsEveryLineEndAndSaysWhenThereIsNothing) {
  Ok("init p.vapwd --kdf-ms 1");
  EXPECT_EQ(Ok("import p.vapwd", "name,password\rBank,pw-bank\rMail,pw-mail\r"),
            "added Bank\nadded Mail\n");
  EXPECT_EQ(Ok("import p.vapwd", "name,password\r\nShop,pw-shop\r\n"), "added Shop\n");
  EXPECT_EQ(Ok("show p.vapwd mail --field password"), "pw-mail\n");
  EXPECT_EQ(Ok("import p.vapwd", "name,password\n"), "no entries to import\n");
}

TEST_F(CliToolTest, ImportsOtherManagersExports) {
  Ok("init p.vapwd --kdf-ms 1");
  // KeePassXC's CSV export and Bitwarden's, by their documented columns.
  const std::string keepassxc =
      "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
      "\"Last Modified\",\"Created\"\n"
      "\"Root/Banking\",\"Bank\",\"ann\",\"pw-bank\",\"https://www.bank.example/login\","
      "\"note\",\"\",\"0\",\"2024-01-01T00:00:00Z\",\"2024-01-01T00:00:00Z\"\n";
  const std::string bitwarden =
      "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
      "login_totp\n"
      "Mail,,login,Webmail,,,0,https://mail.example.org,ann@mail,pw-mail,\n"
      ",,login,,,,0,https://shop.example.com:8443/cart,bob,pw-shop,\n";
  const std::string report = Ok("import p.vapwd", keepassxc);
  // The last level of a group path names the category; what no field takes
  // is kept in the notes.
  EXPECT_NE(report.find("added category Banking"), std::string::npos) << report;
  EXPECT_NE(report.find("4 values that no field takes went into"), std::string::npos) << report;
  EXPECT_NE(report.find("added vendor www.bank.example"), std::string::npos) << report;
  Ok("import p.vapwd", bitwarden);
  EXPECT_EQ(Ok("ls p.vapwd"), "Bank\nshop.example.com\nWebmail\n");
  EXPECT_EQ(Ok("show p.vapwd webmail --field category"), "Mail\n");
  EXPECT_EQ(Ok("show p.vapwd webmail --field vendor"), "mail.example.org\n");
  EXPECT_EQ(Ok("show p.vapwd shop.example.com --field password"), "pw-shop\n");
  const std::string vendor = Ok("vendor show p.vapwd www.bank.example");
  EXPECT_NE(vendor.find("URL: https://www.bank.example/login"), std::string::npos) << vendor;

  // A bad line aborts the whole import with its number; nothing is stored.
  const Result bad = Cli("import p.vapwd",
                         "name,password,expires,group\nfirst,a,2027-01-01,New group\n"
                         "second,b,someday,\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("line 3"), std::string::npos) << bad.err;
  const Result short_line = Cli("import p.vapwd", "name,password\nfirst,a\nsecond\n");
  EXPECT_NE(short_line.err.find("line 3"), std::string::npos) << short_line.err;
  EXPECT_EQ(Ok("ls p.vapwd"), "Bank\nshop.example.com\nWebmail\n");
  EXPECT_EQ(Ok("category ls p.vapwd"), "Banking\nMail\n");
  EXPECT_EQ(Ok("show p.vapwd bank --field notes"),
            "note\nGroup: Root/Banking\nIcon: 0\nLast Modified: 2024-01-01T00:00:00Z\n"
            "Created: 2024-01-01T00:00:00Z\n");
}

TEST_F(CliToolTest, PasswdChangesTheMasterPassword) {
  MakeFile();
  const Result r =
      Cli("passwd p.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD=pw1 VAULTARA_NEW_PASSWORD=pw2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Cli("ls p.vapwd").status, 1);
  EXPECT_EQ(Cli("show p.vapwd savings --field password", "", "VAULTARA_PASSWORD=pw2").out,
            "s3cret-savings\n");
  EXPECT_FALSE(std::ifstream(PathOf("p.vapwd.passwd-new")).good());
  // A wrong old password changes nothing.
  EXPECT_EQ(Cli("passwd p.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD=pw1 VAULTARA_NEW_PASSWORD=pw3")
                .status,
            1);
}

// passwd and protect replace the file a link names, never the link; the
// new file keeps the old one's owner and mode; an older file comes out of
// passwd protected.
TEST_F(CliToolTest, PasswdAndProtectReplaceTheLinksTargetKeepingItsOwnerAndMode) {
  namespace fs = std::filesystem;
  constexpr fs::perms kMode =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  const std::string pw2 = "VAULTARA_PASSWORD=pw1 VAULTARA_NEW_PASSWORD=pw2";
  fs::create_directory(PathOf("real"));
  MakeFile();
  fs::rename(PathOf("p.vapwd"), PathOf("real/p.vapwd"));
  MakeLegacyFile("real/old.vapwd");
  MakeLegacyFile("real/older.vapwd");
  const std::vector<std::string> names = {"p.vapwd", "old.vapwd", "older.vapwd"};
  for (const std::string& name : names) {
    fs::create_symlink(PathOf("real/" + name), PathOf(name));
    fs::permissions(PathOf("real/" + name), kMode);
  }
  // As root, a file that belongs to someone else stays theirs.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(PathOf("real/p.vapwd").c_str(), 65534, 65534), 0);
  }

  const Result passwd = Cli("passwd p.vapwd --kdf-ms 1", "", pw2);
  ASSERT_EQ(passwd.status, 0) << passwd.err;
  const Result older = Cli("passwd older.vapwd --kdf-ms 1", "", pw2);
  ASSERT_EQ(older.status, 0) << older.err;
  Ok("protect old.vapwd --kdf-ms 1");
  for (const std::string& name : names) {
    EXPECT_TRUE(fs::is_symlink(PathOf(name))) << name;
    const std::string target = PathOf("real/" + name);
    EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), target)) << name;
    EXPECT_EQ(fs::status(target).permissions(), kMode) << name;
    const char* password = name == "old.vapwd" ? "VAULTARA_PASSWORD=pw1" : "VAULTARA_PASSWORD=pw2";
    EXPECT_EQ(Cli("ls " + name, "", password).status, 0) << name;
  }
  EXPECT_EQ(Cli("show p.vapwd savings --field password", "", "VAULTARA_PASSWORD=pw2").out,
            "s3cret-savings\n");
  struct stat owner {};
  ASSERT_EQ(stat(PathOf("real/p.vapwd").c_str(), &owner), 0);
  EXPECT_EQ(owner.st_uid, root ? 65534u : geteuid());
  EXPECT_FALSE(fs::exists(PathOf("real/p.vapwd.passwd-new")));
}

// A file the caller may read but not write is not replaced, though its
// folder may be written: its owner would be locked out.
TEST_F(CliToolTest, PasswdAndProtectRefuseAFileTheCallerMayNotWrite) {
  MakeFile();
  MakeLegacyFile("old.vapwd");
  // Root runs the tool as someone else, on its own files (0644); anyone
  // else on their own files made read-only.
  std::string as_other;
  if (geteuid() == 0) {
    const std::string nobody = AsOtherUser();
    if (nobody.empty()) GTEST_SKIP() << skipped();
    std::filesystem::create_directory(PathOf("other"));
    std::filesystem::permissions(PathOf("other"), std::filesystem::perms::all);
    as_other = " XDG_CONFIG_HOME='" + PathOf("other") + "' XDG_STATE_HOME='" + PathOf("other") +
               "'" + nobody;
  }
  for (const char* name : {"p.vapwd", "old.vapwd"}) {
    chmod(PathOf(name).c_str(), geteuid() == 0 ? 0644 : 0444);
  }
  const std::string before = Read("p.vapwd"), old_before = Read("old.vapwd");
  const Result passwd = Cli("passwd p.vapwd --kdf-ms 1", "",
                            "VAULTARA_PASSWORD=pw1 VAULTARA_NEW_PASSWORD=pw2" + as_other);
  EXPECT_EQ(passwd.status, 1);
  EXPECT_EQ(
      passwd.err,
      "vaultara-cli: p.vapwd: you may read this file but not write it; nothing was changed\n");
  const Result protect =
      Cli("protect old.vapwd --kdf-ms 1", "", "VAULTARA_PASSWORD=pw1" + as_other);
  EXPECT_EQ(protect.status, 1);
  EXPECT_NE(protect.err.find("you may read this file but not write it"), std::string::npos)
      << protect.err;
  EXPECT_EQ(Read("p.vapwd"), before);
  EXPECT_EQ(Read("old.vapwd"), old_before);
}

// A disk that stays full: each change is tried a few times, then the
// command fails with a line that says so, and the file is as it was.
TEST_F(CliToolTest, ADiskThatStaysFullFailsEachChangeAfterAFewTries) {
  MakeFile();
  const std::string before = Ok("export p.vapwd");
  const std::string file = PathOf("p.vapwd");
  const std::vector<std::vector<std::string>> commands = {
      {"--yes", "rm", file, "inbox"},
      {"--yes", "add", file, "Bank"},
      {"--yes", "edit", file, "inbox", "--user", "bob"},
      {"--yes", "category", "add", file, "Travel"},
      {"--yes", "vendor", "add", file, "Other"},
  };
  for (const std::vector<std::string>& command : commands) {
    platform::FaultInjection full(platform::RealPlatform());
    full.ShortWritesFrom(1);
    const Result r = InProcess(command, full);
    EXPECT_EQ(r.status, 1) << command[1] << " " << command[2] << "\n" << r.err;
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    EXPECT_EQ(Ok("export p.vapwd"), before) << command[1];
  }
}

// A change the disk or the folder refuses is told with the file's name,
// what the system said, and that the file is as it was.
TEST_F(CliToolTest, RefusedChangesSayWhatHappenedToWhichFile) {
  MakeFile();
  MakeLegacyFile("old.vapwd");
  const std::string file = PathOf("p.vapwd"), old = PathOf("old.vapwd");
  const std::string before = Read("p.vapwd"), old_before = Read("old.vapwd");
  setenv("VAULTARA_NEW_PASSWORD", "pw2", 1);
  struct Case {
    std::vector<std::string> command;
    std::function<void(platform::FaultInjection&)> fault;
    std::string says;
  };
  const auto full = [](platform::FaultInjection& f) { f.ShortWritesFrom(1); };
  const auto read_only = [](platform::FaultInjection& f) { f.RefuseWriting(); };
  const auto no_permission = [](platform::FaultInjection& f) {
    f.RefuseWriting(platform::syserr::kAccessDenied);
  };
  const std::vector<Case> cases = {
      {{"passwd", file, "--kdf-ms", "1"}, full, file + ": the master password was not changed: "},
      {{"init", PathOf("new.vapwd"), "--kdf-ms", "1"}, read_only, "the disk is read-only"},
      {{"init", PathOf("new.vapwd"), "--kdf-ms", "1"}, no_permission, "no permission"},
      {{"protect", old, "--kdf-ms", "1"}, full, "the disk is full"},
  };
  for (const Case& c : cases) {
    platform::FaultInjection faults(platform::RealPlatform());
    c.fault(faults);
    const Result r = InProcess(c.command, faults);
    EXPECT_EQ(r.status, 1) << c.command[0];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.command[0] << ": " << r.err;
    EXPECT_NE(r.err.find(c.command[1]), std::string::npos) << "names the file: " << r.err;
    EXPECT_EQ(r.err.find("system error"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  unsetenv("VAULTARA_NEW_PASSWORD");
  EXPECT_EQ(Read("p.vapwd"), before);
  EXPECT_EQ(Read("old.vapwd"), old_before);
  EXPECT_FALSE(std::filesystem::exists(PathOf("new.vapwd")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("p.vapwd.passwd-new")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("old.vapwd.protecting")));
}

// A file on a read-only mount, or one the caller may only read, opens for
// reading; a change is refused at once in one line that says why.
TEST_F(CliToolTest, AFileThatCannotBeWrittenIsReadAndChangesAreRefused) {
  MakeFile();
  const std::string file = PathOf("p.vapwd");
  struct Case {
    platform::SysError refusal;
    const char* says;
  };
  for (const Case& c : {Case{platform::syserr::kWriteProtect, "the file is on a read-only disk"},
                        Case{platform::syserr::kAccessDenied, "you may read this file but not"}}) {
    platform::FaultInjection read_only(platform::RealPlatform());
    read_only.RefuseWriting(c.refusal);
    const Result listed = InProcess({"ls", file}, read_only);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "inbox\nloose note\nSavings\n");
    EXPECT_EQ(listed.err, "");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--yes", "rm", file, "inbox"},
          std::vector<std::string>{"add", file, "Bank"},
          std::vector<std::string>{"passwd", file}}) {
      const Result r = InProcess(command, read_only);
      EXPECT_EQ(r.status, 1) << command[1];
      EXPECT_EQ(r.err, "vaultara-cli: " + file + ": " + c.says +
                           (c.refusal == platform::syserr::kWriteProtect ? "" : " write it") +
                           "; nothing was changed\n")
          << command[1];
    }
  }
}

// Records numbered at the ends of the numbers, as a crafted file or one
// made by the store shell may hold them: the highest number an id holds,
// and 0. Every entry is listed and exported; an add past the highest number
// is refused in words, and the file stays as it was.
TEST_F(CliToolTest, IdsAtTheEndsOfTheNumbersAreExportedAndNeverWrapped) {
  MakeFile();
  for (const int32_t id : {0, INT32_MAX}) StoreRaw("PRO", id, "id " + std::to_string(id));
  EXPECT_EQ(Ok("ls p.vapwd"), "id 0\nid 2147483647\ninbox\nloose note\nSavings\n");
  const std::string exported = Ok("export p.vapwd");
  EXPECT_NE(exported.find("id 0,"), std::string::npos) << exported;
  EXPECT_NE(exported.find("id 2147483647,"), std::string::npos) << exported;
  const std::string json = Ok("export p.vapwd --format json");
  const Result added = Cli("--yes add p.vapwd Next");
  EXPECT_EQ(added.status, 1);
  EXPECT_NE(
      added.err.find("the record numbers are used up to the highest the file holds (2147483647)"),
      std::string::npos)
      << added.err;
  EXPECT_EQ(std::count(added.err.begin(), added.err.end(), '\n'), 1) << added.err;
  EXPECT_EQ(Ok("export p.vapwd --format json"), json);
}

// A shared file's names may hold control characters: listings and show's
// form show them escaped, so that none reaches the terminal raw, and a
// name keeps to one line; --field and --json give the text as it is.
TEST_F(CliToolTest, ControlCharactersInNamesNeverReachTheTerminalRaw) {
  Ok("init p.vapwd --kdf-ms 1");
  const std::string file = PathOf("p.vapwd");
  struct Case {
    std::string name;
    std::string listed;
  };
  const std::vector<Case> cases = {
      {"title\x1b]0;pwned\x07", "title\\x1b]0;pwned\\x07"},
      {"two\nlines", "two\\x0alines"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\u009b2J"},
      {"del\x7f", "del\\x7f"},
      {"Łódź \xc2\xa0 ok", "Łódź \xc2\xa0 ok"},
  };
  int32_t id = 0;
  for (const Case& c : cases) {
    ++id;
    StoreRaw("PRO", id, c.name);
    StoreRaw("VEN", id, c.name);
    EXPECT_EQ(Ok("ls p.vapwd"), c.listed + "\n");
    EXPECT_EQ(Ok("vendor ls p.vapwd"), c.listed + "\n");
    const Result shown = InProcess({"show", file, "--id", std::to_string(id), "--", c.name},
                                   platform::RealPlatform());
    EXPECT_NE(shown.out.find("Name: " + c.listed + "\n"), std::string::npos) << shown.out;
    EXPECT_EQ(InProcess({"show", file, "--id", std::to_string(id), "--field", "name", "--", c.name},
                        platform::RealPlatform())
                  .out,
              c.name + "\n");
    ASSERT_EQ(InProcess({"--yes", "rm", file, "--id", std::to_string(id), "--", c.name},
                        platform::RealPlatform())
                  .status,
              0);
    ASSERT_EQ(
        InProcess({"--yes", "vendor", "rm", file, "--", c.name}, platform::RealPlatform()).status,
        0);
  }
}

// A file that cannot be read at all (no read permission, a named pipe) is
// said to be so, not taken for a wrong password.
TEST_F(CliToolTest, AFileThatCannotBeReadIsNotAWrongPassword) {
  MakeFile();
  ASSERT_EQ(mkfifo(PathOf("pipe.vapwd").c_str(), 0600), 0);
  chmod(PathOf("p.vapwd").c_str(), 0);
  // Root may read any file: it runs the tool as someone else.
  std::string as_other;
  if (geteuid() == 0) {
    const std::string nobody = AsOtherUser();
    if (nobody.empty()) GTEST_SKIP() << skipped();
    as_other = " XDG_CONFIG_HOME=/nonexistent" + nobody;
  }
  for (const char* name : {"p.vapwd", "pipe.vapwd"}) {
    const Result r = Cli(std::string("ls ") + name, "", "VAULTARA_PASSWORD=pw1" + as_other);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              std::string("vaultara-cli: ") + name +
                  ": the file cannot be read: you may not read it, or it is no plain file\n");
  }
}

// A disk that reports errors on reads, or a network share that is down,
// is said to be so: never a wrong password or a damaged file.
TEST_F(CliToolTest, AFileThatFailsItsReadsIsNotAWrongPassword) {
  MakeFile();
  const std::string file = PathOf("p.vapwd");
  for (const platform::ReadFault& c : platform::ReadFaults()) {
    platform::FaultInjection faults(platform::RealPlatform());
    faults.FailReads(c.error);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"ls", file}, std::vector<std::string>{"add", file, "Bank"}}) {
      const Result r = InProcess(command, faults);
      EXPECT_EQ(r.status, 1) << command[0];
      EXPECT_EQ(r.err, "vaultara-cli: " + file + ": the file cannot be read: " + c.says +
                           "; nothing was changed\n")
          << command[0];
    }
  }
  EXPECT_EQ(Ok("ls p.vapwd"), "inbox\nloose note\nSavings\n");
}

// A writer killed after its commit, before it cut the file back to its
// page area, leaves bytes past it; a command that only reads leaves them
// (and every other byte) as they are: a reader never writes. The next
// writer cuts them.
TEST_F(CliToolTest, ACommandThatOnlyReadsNeverWritesTheFile) {
  MakeFile();
  const std::vector<std::string> add = {"add", PathOf("p.vapwd"), "Bank"};
  ASSERT_EQ(platform::ExitStatusOf([&] {
              platform::FaultInjection faults(platform::RealPlatform());
              faults.CrashAtCheckpoint("commit.journal-reset");
              return InProcess(add, faults).status;
            }),
            platform::FaultInjection::kCrashExitCode);
  const std::string left = Read("p.vapwd");
  for (const char* command : {"ls p.vapwd", "export p.vapwd", "show p.vapwd bank",
                              "category ls p.vapwd", "vendor ls p.vapwd"}) {
    Ok(command);
    EXPECT_EQ(Read("p.vapwd"), left) << command;
  }
  Ok("add p.vapwd Other");
  EXPECT_LT(Read("p.vapwd").size(), left.size() + 1000) << "the writer cut what the kill left";
  EXPECT_EQ(Ok("ls p.vapwd"), "Bank\ninbox\nloose note\nOther\nSavings\n");
}

// An add killed at any of its writes or flushes leaves the entry wholly
// there or wholly absent: never a blank, nameless entry that every other
// program would list and export.
TEST_F(CliToolTest, AnAddKilledAtAnyWriteLeavesNoBlankEntry) {
  MakeFile();
  const std::string before = Ok("export p.vapwd");
  const std::string original = Read("p.vapwd");
  const std::vector<std::string> add = {"add", PathOf("p.vapwd"), "Bank", "--user", "bob"};
  platform::FaultInjection counting(platform::RealPlatform());
  ASSERT_EQ(InProcess(add, counting).status, 0);
  const uint64_t writes = counting.writes(), flushes = counting.flushes();
  const std::string after = Ok("export p.vapwd");
  ASSERT_NE(after, before);
  for (const bool at_flush : {false, true}) {
    for (uint64_t n = 1; n <= (at_flush ? flushes : writes); ++n) {
      std::ofstream(PathOf("p.vapwd"), std::ios::binary | std::ios::trunc) << original;
      const int status = platform::ExitStatusOf([&] {
        platform::FaultInjection faults(platform::RealPlatform());
        if (at_flush) {
          faults.CrashAtFlush(n);
        } else {
          faults.CrashAtWrite(n);
        }
        return InProcess(add, faults).status;
      });
      // The first run wrote the settings file, which later runs leave as
      // it is: they may finish before the last call counted.
      EXPECT_TRUE(status == platform::FaultInjection::kCrashExitCode || status == 0) << status;
      const std::string now = Ok("export p.vapwd");
      EXPECT_TRUE(now == before || now == after) << (at_flush ? "flush " : "write ") << n << ":\n"
                                                 << now;
    }
  }
}

TEST_F(CliToolTest, GeneratedPasswordsAndPassphrases) {
  EXPECT_EQ(Ok("generate").size(), 21u);
  const std::string plain = Ok("generate --length 64 --no-symbols");
  EXPECT_EQ(plain.size(), 65u);
  EXPECT_EQ(
      plain.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\n"),
      std::string::npos);
  const std::string phrase = Ok("generate --words 6");
  EXPECT_EQ(std::count(phrase.begin(), phrase.end(), '-'), 5) << phrase;
  EXPECT_EQ(Cli("generate --length 2").status, 2);
}

}  // namespace
}  // namespace vaultara::cli
