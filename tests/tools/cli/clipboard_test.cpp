// vaultara-cli clip, seen from outside: stand-in clipboard tools on PATH
// record every call's arguments, environment and input and keep the
// clipboard in a file, and the clearer left behind is looked into through
// /proc while it waits.
#include "tools/cli/clipboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/cli/cli_run_fixture.h"

namespace vaultara::cli {
namespace {

namespace fs = std::filesystem;

// Found nowhere but in this test, so that a search of memory finds only
// what was handed on.
constexpr const char* kMaster = "Quokka-master-7781";
constexpr const char* kEntryPassword = "Wombat-entry-4412";

// What a desktop's clipboard tools may be given.
bool Allowed(const std::string& assignment) {
  const std::string name = assignment.substr(0, assignment.find('='));
  return name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "XAUTHORITY" ||
         name == "XDG_RUNTIME_DIR" || name == "PATH";
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// Whether text lies anywhere in the readable memory of process pid (its
// mappings of up to 256 MiB: a sanitizer's shadow is larger and holds no
// data); nullopt when its memory cannot be read.
std::optional<bool> InMemory(pid_t pid, const std::string& text) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const int mem = open((proc + "/mem").c_str(), O_RDONLY);
  if (mem < 0) return std::nullopt;
  std::ifstream maps(proc + "/maps");
  bool found = false;
  std::vector<char> chunk(1 << 20);
  for (std::string line; !found && std::getline(maps, line);) {
    unsigned long long start = 0, end = 0;
    char read_permission = '-';
    if (std::sscanf(line.c_str(), "%llx-%llx %c", &start, &end, &read_permission) != 3) continue;
    if (read_permission != 'r' || end - start > (256ull << 20)) continue;
    for (unsigned long long at = start; !found && at < end;) {
      const ssize_t n = pread(mem, chunk.data(), std::min<size_t>(chunk.size(), end - at),
                              static_cast<off_t>(at));
      if (n <= 0) break;
      found = std::string_view(chunk.data(), static_cast<size_t>(n)).find(text) !=
              std::string_view::npos;
      // Overlap the chunks by the text's length, less one.
      at += static_cast<unsigned long long>(n) >= text.size()
                ? static_cast<unsigned long long>(n) - text.size() + 1
                : static_cast<unsigned long long>(n);
    }
  }
  close(mem);
  return found;
}

class ClipboardTest : public CliRunFixture {
 protected:
  void SetUp() override {
    CliRunFixture::SetUp();
    ASSERT_FALSE(PathOf("").empty() || PathOf("") == "/");
    const std::string environment = std::string("VAULTARA_PASSWORD=") + kMaster;
    ASSERT_EQ(Cli("init q.vapwd --kdf-ms 1", "", environment).status, 0);
    ASSERT_EQ(
        Cli("add q.vapwd bank --password-prompt", std::string(kEntryPassword) + "\n", environment)
            .status,
        0);
    ASSERT_EQ(std::system(("mkdir -p '" + PathOf("bin") + "' '" + PathOf("calls") + "'").c_str()),
              0);
  }

  // A stand-in for tool in bin/: each call leaves in calls/ its arguments
  // (PID.argv), the environment it was started with (PID.env) and, for the
  // body's copies, its input (PID.in); the clipboard is the file board.
  void StandIn(const std::string& tool, const std::string& body) {
    const std::string path = PathOf("bin/" + tool);
    std::ofstream(path) << "#!/bin/sh\nc='" << PathOf("calls") << "'/$$\nb='" << PathOf("board")
                        << "'\necho \"$*\" > $c.argv\ntr '\\0' '\\n' < /proc/$$/environ > $c.env\n"
                        << body << "\n";
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }

  // Every call's file of the kind given (".argv", ".env", ".in"), by name.
  std::map<std::string, std::string> Calls(const std::string& kind) {
    std::map<std::string, std::string> calls;
    for (const auto& entry : fs::directory_iterator(PathOf("calls"))) {
      if (entry.path().extension() == kind) {
        calls[entry.path().filename()] = platform::FileText(entry.path());
      }
    }
    return calls;
  }

  // The clearer started for this test: a process in the clearer mode whose
  // PATH names this test's bin/.
  std::optional<pid_t> Clearer() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string command = platform::FileText(entry.path() / "cmdline");
      const std::string environment = platform::FileText(entry.path() / "environ");
      if (command.find(kClipboardClearerMode) != std::string::npos &&
          environment.find(PathOf("bin")) != std::string::npos) {
        return std::stoi(pid);
      }
    }
    return std::nullopt;
  }

  // clip run with the environment given beside the master password, PATH
  // and HOME; then the clearer is looked into while it waits, and the
  // clipboard must be cleared.
  void ClipAndWatch(const std::string& environment) {
    const Result r = Cli("clip q.vapwd bank 3", "",
                         std::string("VAULTARA_PASSWORD=") + kMaster + " XDG_RUNTIME_DIR=/run/x " +
                             environment + " PATH='" + PathOf("bin") + "':/usr/bin:/bin");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("board"), kEntryPassword);

    // The clearer is not dumpable: only root looks into it (as CI runs).
    if (geteuid() == 0) {
      const std::optional<pid_t> clearer = Clearer();
      ASSERT_TRUE(clearer.has_value()) << "no clearer waits";
      const std::string proc = "/proc/" + std::to_string(*clearer);
      for (const std::string& assignment : Split(platform::FileText(proc + "/environ"), '\0')) {
        EXPECT_TRUE(Allowed(assignment)) << "the clearer has " << assignment;
        EXPECT_EQ(assignment.find(kMaster), std::string::npos) << assignment;
      }
      // It holds the entry's password and nothing of the master password.
      const std::optional<bool> holds_entry = InMemory(*clearer, kEntryPassword);
      ASSERT_TRUE(holds_entry.has_value()) << "the clearer's memory could not be read";
      EXPECT_TRUE(*holds_entry) << "the search of its memory found not even what it holds";
      EXPECT_EQ(InMemory(*clearer, kMaster), false) << "the clearer holds the master password";
    } else {
      std::cerr << "not root: the clearer's environment and memory are not looked into\n";
    }

    for (int i = 0; i < 80 && !Read("board").empty(); ++i) usleep(100000);
    EXPECT_EQ(Read("board"), "") << "not cleared";
    for (int i = 0; i < 50 && geteuid() == 0 && Clearer(); ++i) usleep(100000);
    EXPECT_FALSE(geteuid() == 0 && Clearer().has_value()) << "the clearer stays after clearing";
    for (const auto& [call, text] : Calls(".env")) {
      for (const std::string& assignment : Split(text, '\n')) {
        EXPECT_TRUE(Allowed(assignment)) << call << " has " << assignment;
      }
      EXPECT_EQ(text.find(kMaster), std::string::npos) << call;
    }
    for (const auto& [call, text] : Calls(".argv")) {
      EXPECT_EQ(text.find(kMaster), std::string::npos) << call << ": " << text;
      EXPECT_EQ(text.find(kEntryPassword), std::string::npos) << call << ": " << text;
    }
  }
};

TEST_F(ClipboardTest, XclipGetsThePasswordOnItsInputAndNothingOfTheMasterPassword) {
  StandIn("xclip", "case \"$*\" in *-in*) tee $c.in > $b;; *-out*) cat $b;; esac");
  ClipAndWatch("DISPLAY=:9 WAYLAND_DISPLAY=");
  // The copy, then the look before clearing and the clearing (an empty copy).
  std::vector<std::string> inputs;
  for (const auto& [call, text] : Calls(".in")) inputs.push_back(text);
  std::sort(inputs.begin(), inputs.end());
  EXPECT_EQ(inputs, (std::vector<std::string>{"", kEntryPassword}));
  // No HOME is handed on: the X cookie is named instead.
  for (const auto& [call, text] : Calls(".env")) {
    EXPECT_NE(text.find("XAUTHORITY=" + PathOf("") + "/.Xauthority"), std::string::npos) << text;
    EXPECT_NE(text.find("XDG_RUNTIME_DIR=/run/x"), std::string::npos) << text;
  }
}

TEST_F(ClipboardTest, WlCopyMarksTheCopySensitiveAndAnOlderOneCopiesUnmarked) {
  struct Case {
    const char* what;
    const char* sensitive;  // what the stand-in does with --sensitive
    const char* copied_with;
  };
  for (const Case& c : {Case{"wl-copy that knows --sensitive", "tee $c.in > $b", "--sensitive"},
                        Case{"an older wl-copy", "exit 1", ""}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PathOf("calls"));
    std::filesystem::create_directory(PathOf("calls"));
    StandIn("wl-copy", std::string("case \"$*\" in *--sensitive*) ") + c.sensitive +
                           ";; *--clear*) : > $b;; *) tee $c.in > $b;; esac");
    StandIn("wl-paste", "cat $b");
    ClipAndWatch("WAYLAND_DISPLAY=wayland-9 DISPLAY=");
    std::vector<std::string> copies;
    for (const auto& [call, text] : Calls(".in")) {
      copies.push_back(Calls(".argv")[call.substr(0, call.size() - 3) + ".argv"]);
      EXPECT_EQ(text, kEntryPassword);
    }
    EXPECT_EQ(copies, (std::vector<std::string>{std::string(c.copied_with) + "\n"}));
  }
}

TEST_F(ClipboardTest, WithoutAToolTheErrorNamesThem) {
  const Result none = Cli("clip q.vapwd bank", "",
                          std::string("VAULTARA_PASSWORD=") + kMaster + " DISPLAY=:9 PATH=/none");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("xclip or xsel"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace vaultara::cli
