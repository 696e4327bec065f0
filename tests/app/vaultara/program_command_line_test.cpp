// The vaultara program from a shell: its options, its answer when there is
// no display, and what `cmake --install` puts in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/platform/scratch_folder.h"
#include "tests/platform/tool_run.h"

namespace vaultara {
namespace {

namespace fs = std::filesystem;

// Each test runs the built vaultara binary through RunTool with HOME pointed at the scratch
// folder, so anything the program would write under its home lands there and can be looked for
// with fs::exists afterwards.
class ProgramCommandLineTest : public platform::ScratchFolder {
 protected:
  // Runs vaultara with arguments (quoted for the shell), without a display,
  // its home in the scratch folder.
  platform::ToolResult Vaultara(const std::string& arguments) {
    // The env prefix unsets every variable that could give Qt a display or a platform plugin and
    // those that would send settings and state outside HOME, so the run sees no desktop and can
    // only write under the scratch folder.
    return platform::RunTool(VAULTARA_PATH, PathOf(""), arguments, "",
                             "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                             "-u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME='" +
                                 PathOf("") + "'");
  }
};

TEST_F(ProgramCommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  const platform::ToolResult help = Vaultara("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: vaultara"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("FILE"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  const platform::ToolResult version = Vaultara("--version");
  EXPECT_EQ(version.status, 0);
  // VAULTARA_VERSION_TEXT is joined to the literals at compile time, so the whole of standard
  // output must be that one line and its newline.
  EXPECT_EQ(version.out, "vaultara " VAULTARA_VERSION_TEXT "\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(ProgramCommandLineTest, MisuseIsToldOnStandardErrorWithExitCodeTwo) {
  // An unknown long option, an unknown short option and a second file name: three different kinds
  // of misuse, each expected to get the same status 2.
  const char* cases[] = {"--bogus", "-x", "one.vapwd two.vapwd"};
  for (const char* arguments : cases) {
    const platform::ToolResult r = Vaultara(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.out, "") << arguments;
    // rfind with position 0 only looks for a match starting at index 0, so this checks that the
    // message begins with the program's name.
    EXPECT_EQ(r.err.rfind("vaultara: ", 0), 0u) << arguments << ": " << r.err;
  }
}

TEST_F(ProgramCommandLineTest, WithoutADisplayItSaysSoInOneLineAndPointsToTheTerminalTool) {
  // With no argument and with a file name alike, the missing display must be reported before
  // anything else is done.
  for (const char* arguments : {"", "mine.vapwd"}) {
    const platform::ToolResult r = Vaultara(arguments);
    EXPECT_NE(r.status, 0) << arguments;
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    // The first newline must be the last character, so the message is exactly one line: for "x\n"
    // of size 2, find returns 1.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vaultara-cli"), std::string::npos) << r.err;
  }
  // Nothing was written on the way out: no settings, no password file.
  EXPECT_FALSE(fs::exists(PathOf(".config")));
  // The named file must not have been made either, even though a file name was given.
  EXPECT_FALSE(fs::exists(PathOf("mine.vapwd")));
}

TEST_F(ProgramCommandLineTest, ADisplayThatCannotBeReachedIsToldInOneLineWithStatusOne) {
  // No X server answers on display 8719; Qt alone would abort with a page
  // about its plugins.
  const platform::ToolResult r =
      platform::RunTool(VAULTARA_PATH, PathOf(""), "mine.vapwd", "",
                        "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME "
                        "-u XDG_STATE_HOME DISPLAY=:8719 HOME='" +
                            PathOf("") + "'");
  // Status 1 here, against 2 for misuse, tells a caller that the arguments were fine and the
  // desktop was the problem.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind("vaultara: the desktop cannot be reached (", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(":8719"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("vaultara-cli"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(PathOf("mine.vapwd")));
}

TEST_F(ProgramCommandLineTest, InstallPutsTheProgramsTheDesktopEntryIconAndFileTypeInPlace) {
  // The install goes into a usr folder inside the scratch folder; the build folder comes from an
  // adjacent literal joined at compile time.
  const platform::ToolResult r = platform::RunTool(
      "cmake", PathOf(""), "--install '" VAULTARA_BUILD_DIR "' --prefix '" + PathOf("usr") + "'",
      "", "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* file :
       {"bin/vaultara", "bin/vaultara-cli", "share/applications/vaultara.desktop",
        "share/icons/hicolor/scalable/apps/vaultara.svg",
        "share/icons/hicolor/256x256/apps/vaultara.png", "share/mime/packages/vaultara.xml",
        "share/doc/vaultara/manual/index.html", "share/doc/vaultara/manual/login.html"}) {
    EXPECT_TRUE(fs::is_regular_file(PathOf("usr/") + file)) << file;
  }
  // Every page and picture that the manual's pages link to is installed
  // beside them.
  const fs::path manual = PathOf("usr/share/doc/vaultara/manual");
  // Group 2 takes an href or src value up to the first quote, colon or '#', so "login.html#top" is
  // checked as "login.html"; a bare "#top" does not match, since at least one character is needed.
  const std::regex link("(href|src)=\"([^\":#]+)");
  int links = 0;
  for (const fs::directory_entry& page : fs::directory_iterator(manual)) {
    if (page.path().extension() != ".html") continue;
    const std::string html = platform::FileText(page.path().string());
    // links is counted in the loop header, once per match across all pages.
    for (auto m = std::sregex_iterator(html.begin(), html.end(), link); m != std::sregex_iterator();
         ++m, ++links) {
      EXPECT_TRUE(fs::is_regular_file(manual / (*m)[2].str()))
          << page.path().filename() << " links to " << (*m)[2];
    }
  }
  // Without at least one match the check above would pass on pages whose links the regex never
  // found.
  EXPECT_GT(links, 0);
  const auto executable = fs::perms::owner_exec;
  EXPECT_NE(fs::status(PathOf("usr/bin/vaultara")).permissions() & executable, fs::perms::none);
  // The desktop entry starts the program with a file and claims the type
  // that the file-type declaration gives ".vapwd" files.
  const std::string entry = platform::FileText(PathOf("usr/share/applications/vaultara.desktop"));
  const std::string types = platform::FileText(PathOf("usr/share/mime/packages/vaultara.xml"));
  // The newlines on both sides make each search match a whole line rather than a prefix or suffix
  // of a longer value.
  EXPECT_NE(entry.find("\nExec=vaultara %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=vaultara\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-vaultara-password-file;\n"), std::string::npos);
  EXPECT_NE(types.find("<mime-type type=\"application/x-vaultara-password-file\">"),
            std::string::npos);
  EXPECT_NE(types.find("<glob pattern=\"*.vapwd\"/>"), std::string::npos);

  // Both an exit status of 0 and empty output are required, so even a warning from
  // desktop-file-validate fails the test.
  const platform::ToolResult valid = platform::RunTool(
      "desktop-file-validate", PathOf(""), "'usr/share/applications/vaultara.desktop'", "", "");
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  EXPECT_EQ(valid.out + valid.err, "");
}

}  // namespace
}  // namespace vaultara
