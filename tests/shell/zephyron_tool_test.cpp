// Runs the zephyron tool itself, as a user does from a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/platform/on_terminal.h"
#include "tests/platform/scratch_folder.h"
#include "tests/platform/tool_run.h"

namespace vaultara::app {
namespace {

// Each test works in its own scratch folder; PathOf("") is the folder the tool runs in, so
// relative names such as notes.zph and decl.json are created there.
class ZephyronToolTest : public platform::ScratchFolder {
 protected:
  using Result = platform::ToolResult;
  // Runs the tool with arguments (already quoted for the shell), standard
  // input from the text given, and no terminal to ask a password on.
  Result Zephyron(const std::string& arguments, const std::string& input = "",
                  const std::string& environment = "") {
    // The returned ToolResult carries the exit status, standard output and standard error
    // together; environment is given as shell-style assignments such as ZEPHYRON_OWNER=pw.
    return platform::RunTool(ZEPHYRON_PATH, PathOf(""), arguments, input, environment);
  }
  std::string Read(const std::string& name) { return platform::FileText(PathOf(name)); }
  // An enciphered table notes.zph\!notes with the owner password "pw".
  void CreateEnciphered() {
    std::ofstream(PathOf("decl.json"))
        << "{\"fields\": [{\"name\": \"N:ID\", \"type\": \"LONG\"}], \"owner\": true}";
    // Inside single quotes the shell keeps the backslash, so the tool receives notes.zph\!notes
    // exactly as the error text in the first test echoes it back.
    ASSERT_EQ(Zephyron("--owner pw create 'notes.zph\\!notes' decl.json").status, 0);
  }
};

TEST_F(ZephyronToolTest, CreatesImportsDumpsAndChecksAFile) {
  std::ofstream(PathOf("decl.json"))
      << "{\"fields\": [{\"name\": \"N:ID\", \"type\": \"LONG\"},"
         " {\"name\": \"N:TEXT\", \"type\": \"STRING\", \"length\": 30}],"
         " \"memos\": [{\"name\": \"N:MEMO\", \"size\": 100, \"binary\": false}],"
         " \"keys\": [{\"name\": \"N:K_ID\", \"components\": [\"+N:ID\"], \"primary\": true}],"
         " \"owner\": true}";
  EXPECT_EQ(Zephyron("--owner pw create 'notes.zph\\!notes' decl.json").status, 0);
  const std::string lines =
      "{\"N:ID\": 2, \"N:TEXT\": \"caf\xC3\xA9\", \"N:MEMO\": \"m\"}\n"
      "{\"N:ID\": 1, \"N:TEXT\": \"first\", \"N:MEMO\": \"\"}\n";
  // The password comes from the environment here rather than --owner, and the rows arrive out of
  // key order (ID 2 before ID 1).
  EXPECT_EQ(Zephyron("import 'notes.zph\\!notes'", lines, "ZEPHYRON_OWNER=pw").status, 0);
  const Result dumped = Zephyron("--owner pw dump 'notes.zph\\!notes' --key N:K_ID");
  EXPECT_EQ(dumped.status, 0) << dumped.err;
  // Dumping along N:K_ID must return the rows in ascending N:ID, with the empty memo given back as
  // an empty string.
  EXPECT_EQ(dumped.out,
            "{\"N:ID\": 1, \"N:TEXT\": \"first\", \"N:MEMO\": \"\"}\n"
            "{\"N:ID\": 2, \"N:TEXT\": \"caf\xC3\xA9\", \"N:MEMO\": \"m\"}\n");
  EXPECT_EQ(Zephyron("--owner pw tables notes.zph").out, "NOTES\n");
  EXPECT_EQ(Zephyron("--owner pw check notes.zph").out, "ok\n");
  // Only the presence of this phrase is checked, so other lines of the info output may change
  // freely.
  EXPECT_NE(Zephyron("--owner pw info notes.zph").out.find("enciphered: yes"), std::string::npos);

  // With a wrong password the status is nonzero and the message names the table, the cause and the
  // store's error number and text.
  const Result wrong = Zephyron("--owner nope dump 'notes.zph\\!notes'");
  EXPECT_NE(wrong.status, 0);
  EXPECT_EQ(wrong.err,
            "zephyron: notes.zph\\!notes: wrong owner password (error 36: Invalid Data File)\n");
  // No --owner, no ZEPHYRON_OWNER, and RunTool gives no terminal, so the tool cannot prompt and
  // must refuse the enciphered file.
  const Result none = Zephyron("tables notes.zph");
  EXPECT_NE(none.status, 0);
  EXPECT_NE(none.err.find("is enciphered"), std::string::npos) << none.err;

  const Result bad = Zephyron("--owner pw import 'notes.zph\\!notes'", "{\"N:ID\": 1}\nnot json\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "zephyron: line 1: error 40: Creates Duplicate Key\n"
            "zephyron: line 2: bad JSON: invalid literal at column 2\n");
  EXPECT_EQ(Zephyron("--help").status, 0);
  // Running with no arguments at all must fail.
  EXPECT_NE(Zephyron("").status, 0);
}

TEST_F(ZephyronToolTest, CtrlCAtThePasswordPromptGivesTheTerminalItsEchoBack) {
  CreateEnciphered();
  // OnTerminal runs the tool on a pseudo-terminal, so unlike RunTool it has a terminal to prompt
  // on.
  platform::OnTerminal tool(ZEPHYRON_PATH, PathOf(""), {"tables", "notes.zph"});
  ASSERT_TRUE(tool.started());
  // Waiting for echo to be off as well as for the prompt makes sure the typing starts only after
  // the tool has switched to silent input.
  ASSERT_TRUE(tool.WaitFor([&] {
    return tool.shown().find("Owner password for notes.zph") != std::string::npos && !tool.Echoes();
  })) << tool.shown();
  // The final byte interrupts the tool mid-password; it must die by SIGINT yet leave echo restored
  // and none of the typed text shown.
  tool.Type("half a passw\x03");
  const int status = tool.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_TRUE(tool.Echoes());
  EXPECT_EQ(tool.shown().find("half"), std::string::npos);

  // The answer itself opens the file, and echo is back after it too.
  platform::OnTerminal answered(ZEPHYRON_PATH, PathOf(""), {"tables", "notes.zph"});
  // Only echo going off is awaited here, which is enough to know the prompt is active.
  ASSERT_TRUE(answered.WaitFor([&] { return !answered.Echoes(); }));
  answered.Type("pw\n");
  ASSERT_TRUE(answered.WaitFor([&] { return answered.shown().find("NOTES") != std::string::npos; }))
      << answered.shown();
  EXPECT_EQ(answered.Wait(), 0);
  EXPECT_TRUE(answered.Echoes());
}

TEST_F(ZephyronToolTest, PasswordsAreNeverRepeatedAndOwnerIsBlankedInTheProcessList) {
  CreateEnciphered();
  const std::string refused =
      "zephyron: the owner password holds a character Windows-1252 lacks (or is not UTF-8); a "
      "password is never shown\n";
  // The separate argument, the --owner= form and the environment variable must each give the same
  // refusal, which never repeats the password.
  EXPECT_EQ(Zephyron("--owner 'Hunter\xE4\xB8\xAD' tables notes.zph").err, refused);
  EXPECT_EQ(Zephyron("--owner='Hunter\xE4\xB8\xAD' tables notes.zph").err, refused);
  EXPECT_EQ(Zephyron("tables notes.zph", "", "ZEPHYRON_OWNER='Hunter\xE4\xB8\xAD'").err, refused);
  const Result help = Zephyron("--help");
  // The spacing inside these strings is part of what is checked.
  EXPECT_NE(help.out.find("--owner TEXT                    UNSAFE"), std::string::npos);
  EXPECT_NE(help.out.find("the terminal prompt             safe"), std::string::npos);

  // While import waits for its input, the process list no longer shows the
  // password given with --owner.
  platform::OnTerminal tool(ZEPHYRON_PATH, PathOf(""),
                            {"--owner", "pw", "import", "notes.zph\\!notes"});
  ASSERT_TRUE(tool.started());
  // cmdline holds the arguments separated by NUL bytes, so searching for "\0pw\0" matches pw only
  // as a whole argument.
  const std::string cmdline = "/proc/" + std::to_string(tool.pid()) + "/cmdline";
  EXPECT_TRUE(tool.WaitFor([&] {
    std::ifstream in(cmdline);
    const std::string arguments((std::istreambuf_iterator<char>(in)), {});
    // Seeing "import" still there shows the file was read while the process runs; pw missing shows
    // it was blanked.
    return arguments.find("import") != std::string::npos &&
           arguments.find(std::string("\0pw\0", 4)) == std::string::npos;
  }));
  tool.Type("{\"N:ID\": 1}\n\x04");
  EXPECT_EQ(tool.Wait(), 0);
  // The dump shows the import succeeded with the password that was removed from the process list.
  EXPECT_EQ(Zephyron("--owner pw dump 'notes.zph\\!notes'").out, "{\"N:ID\": 1}\n");
}

TEST_F(ZephyronToolTest, CheckFindsADamagedPage) {
  std::ofstream(PathOf("decl.json"))
      << "{\"fields\": [{\"name\": \"N:ID\", \"type\": \"LONG\"},"
         " {\"name\": \"N:TEXT\", \"type\": \"STRING\", \"length\": 200}],"
         " \"keys\": [{\"name\": \"N:K_TEXT\", \"components\": [\"N:TEXT\"], \"dup\": true}]}";
  // No --owner here, so plain.zph is not enciphered and check needs no password.
  ASSERT_EQ(Zephyron("create 'plain.zph\\!t' decl.json").status, 0);
  std::string lines;
  // A hundred rows with texts "row 0" up to "row 693" (99 × 7).
  for (int i = 0; i < 100; ++i) {
    lines += "{\"N:ID\": " + std::to_string(i) + ", \"N:TEXT\": \"row " + std::to_string(i * 7) +
             "\"}\n";
  }
  ASSERT_EQ(Zephyron("import 'plain.zph\\!t'", lines).status, 0);
  // A clean check first, so the failure below can only come from the overwrite.
  ASSERT_EQ(Zephyron("check plain.zph").out, "ok\n");
  {
    std::fstream file(PathOf("plain.zph"), std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites 100 bytes at offsets 812 through 911 of the file.
    file.seekp(512 + 300);
    file << std::string(100, '\x5a');
  }
  const Result damaged = Zephyron("check plain.zph");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find("damaged"), std::string::npos) << damaged.out;
}

}  // namespace
}  // namespace vaultara::app
