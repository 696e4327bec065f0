#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/global_objects.h"
#include "data/expressions/expression_scope.h"
#include "framework/data/error_reporter.h"
#include "platform/code_page.h"
#include "store/diagnostics/file_info.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"
#include "tests/platform/script_samples.h"
#include "tests/platform/tool_run.h"

namespace vaultara::cli {

using platform::Repeat;

// Runs vaultara-cli itself, as a user does from a shell: in a scratch
// folder that is also $HOME, the master password in VAULTARA_PASSWORD, no
// terminal.
class CliRunFixture : public platform::ScratchFolder {
 protected:
  using Result = platform::ToolResult;

  // Runs the tool with arguments (quoted for the shell) in the scratch
  // folder, standard input from input, in the C locale (whose short date
  // form the program shows as 03/31/2027).
  Result Cli(const std::string& arguments, const std::string& input = "",
             const std::string& environment = "VAULTARA_PASSWORD=pw1") {
    return platform::RunTool(cli_, PathOf(""), arguments, input,
                             "LC_ALL=C HOME='" + PathOf("") + "' " + environment);
  }
  // For root: what runs the tool as nobody (uid 65534) from here on, to be
  // put after the environment given to Cli, with the scratch folder opened
  // to everyone. The checkout that holds the build may be private (0700, as
  // /root and mktemp's folders are), so the tool runs from a copy in the
  // scratch folder; the build links the project's libraries in, and the
  // system's are where everyone may read them. Empty, with the test
  // skipped, when the machine has no such user or no setpriv.
  std::string AsOtherUser() {
    namespace fs = std::filesystem;
    if (getpwuid(65534) == nullptr || access("/usr/bin/setpriv", X_OK) != 0) {
      skipped_ = "this machine has no user 65534 or no setpriv to run the tool as another user";
      return "";
    }
    fs::permissions(PathOf(""), fs::perms::all);
    const std::string copy = PathOf("vaultara-cli");
    fs::copy_file(VAULTARA_CLI_PATH, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    cli_ = copy;
    return " setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  // Why AsOtherUser could not run the tool as someone else; empty when it
  // could.
  const std::string& skipped() const { return skipped_; }
  std::string Read(const std::string& name) { return platform::FileText(PathOf(name)); }
  // Makes the password file's tables in the file name (which need not
  // exist), in this process, as the program's own table set-up does, with
  // the password pw1.
  void MakeTables(const std::string& name) {
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    framework::ErrorReporter reporter;
    store::ZephyronDriver driver(platform::RealPlatform());
    app::GlobalObjects objects(driver, reporter, platform::RealPlatform());
    data::PushScope(false);
    objects.GlobalStartup();
    objects.dictionary.SetMasterPassword("pw1");
    objects.dictionary.SetPasswordFile(PathOf(name));
    ASSERT_EQ(objects.typ_guard.Open(), 0);
    ASSERT_EQ(objects.pro_guard.Open(), 0);
    objects.pro_guard.Close();
    objects.typ_guard.Close();
    objects.GlobalShutdown();
    data::PopScope();
  }
  // Runs a command that must succeed and gives its output.
  std::string Ok(const std::string& arguments, const std::string& input = "") {
    const Result r = Cli(arguments, input);
    EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
    return r.out;
  }
  // A password file from before protection, made without an envelope as the
  // program's own table set-up made one, keeping Windows-1252 as every file
  // did then; its master password "pw1".
  void MakeLegacyFile(const std::string& name) {
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
    MakeTables(name);
    ASSERT_FALSE(store::IsProtected(platform::RealPlatform(), PathOf(name)));
  }

 private:
  std::string cli_ = VAULTARA_CLI_PATH;
  std::string skipped_;
};

}  // namespace vaultara::cli
