#include "platform/desktop_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform/scratch_folder.h"

namespace vaultara::platform {
namespace {

// The real launcher with a stand-in xdg-open first on the PATH, which
// writes its arguments to a file once the test lets it go on (or, when
// nobody does within ten seconds, writes "not released").
class DesktopLauncherTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    const char* path = std::getenv("PATH");
    old_path_ = path != nullptr ? path : "";
    std::ofstream(PathOf("xdg-open"))
        << "#!/bin/sh\nout=\"" << PathOf("opened") << "\"\n"
        << "for i in $(seq 100); do\n"
        << "  if [ -e \"" << PathOf("release") << "\" ]; then\n"
        << "    printf '%s|' \"$#\" \"$@\" >> \"$out.all\"\n"
        << "    printf '%s|' \"$#\" \"$@\" > \"$out.tmp\"; mv \"$out.tmp\" \"$out\"; exit 0\n"
        << "  fi\n  sleep 0.1\ndone\necho 'not released' > \"$out\"\n";
    chmod(PathOf("xdg-open").c_str(), 0700);
    setenv("PATH", (folder_ + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    ScratchFolder::TearDown();
  }
  // What the stand-in was given, once it has written it.
  std::string Opened() {
    for (int i = 0; i < 300; ++i) {
      std::ifstream in(PathOf("opened"));
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "(nothing)";
  }
  std::string old_path_;
};

TEST_F(DesktopLauncherTest, TheAddressIsOneArgumentAndNobodyWaitsForTheProgram) {
  const std::string address = "https://example.com/a b;echo $(id) 'q' \"x\"";
  RealDesktopLauncher().Open(address);
  // Back before the program has done anything: it was not waited for.
  EXPECT_FALSE(std::ifstream(PathOf("opened")).good());
  std::ofstream(PathOf("release")) << "go";
  EXPECT_EQ(Opened(), "1|" + address + "|");
}

TEST_F(DesktopLauncherTest, AnAddressThatWouldReadAsAnOptionIsNotHandedOn) {
  std::ofstream(PathOf("release")) << "go";
  for (const char* address : {"--help", "-", "", "https://example.com/"}) {
    RealDesktopLauncher().Open(address);
  }
  EXPECT_EQ(Opened(), "1|https://example.com/|");
  // Time for any other launch to have written too.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::ifstream all(PathOf("opened.all"));
  std::stringstream text;
  text << all.rdbuf();
  EXPECT_EQ(text.str(), "1|https://example.com/|");
}

}  // namespace
}  // namespace vaultara::platform
