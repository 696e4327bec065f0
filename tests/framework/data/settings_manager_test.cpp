/*
 * Tests the settings manager, which keeps settings in one ini file and a catalogue of named
 * sectors in a reserved section. The fixture points $XDG_CONFIG_HOME at a scratch folder, so the
 * manager's file lands there, and it puts the old value back afterwards. Each test calls
 * Initialise, then store, fetch and register calls, then Kill. The file on disk is then checked
 * straight through GetProfileString, from a forked child process, or after damaged bytes have been
 * written into it.
 */
#include "framework/data/settings_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/profile_strings.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::framework {
namespace {

// Settings live under the scratch folder: $XDG_CONFIG_HOME points there.
class IniManagerTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The getenv pointer may be overwritten by the setenv below, so whether the variable was set
    // and its text are both saved first.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    had_config_ = old != nullptr;
    if (had_config_) old_config_ = old;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // The path the manager is expected to reach: a subfolder of the configuration folder holding a
    // lower-case file name, even though the tests pass the name in mixed case.
    ini_path_ = folder_ + "/vaultara/vaultara.ini";
  }
  void TearDown() override {
    // The environment goes back exactly as it was: the variable is unset if it was absent, so
    // later tests do not inherit the scratch folder.
    if (had_config_) {
      setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    ScratchFolder::TearDown();
  }

  // Creates the subfolder because no manager may have run yet. Binary mode writes embedded NUL and
  // 0xff bytes unchanged, and the temporary stream closes at the end of the statement.
  void WriteFile(const std::string& bytes) {
    std::filesystem::create_directories(folder_ + "/vaultara");
    std::ofstream(ini_path_, std::ios::binary) << bytes;
  }
  std::string Raw(std::string_view section, std::string_view key) {
    return platform::GetProfileString(platform_, ini_path_, section, key, "<none>");
  }

  bool had_config_ = false;
  std::string old_config_;
  std::string ini_path_;
};

TEST_F(IniManagerTest, TheProgramsSettingsFileIsOneFileInTheSettingsFolderMadePrivate) {
  IniManager ini;
  ini.Initialise("vaultara.INI");
  EXPECT_EQ(ini.path(), ini_path_);
  EXPECT_TRUE(ini.Sectors.empty());
  // Trailing spaces in the names are dropped and case is ignored, so "Window  "/"Width " is
  // fetched back as "window"/"WIDTH".
  ASSERT_TRUE(ini.StoreValue("Window  ", "Width ", "640"));
  EXPECT_EQ(ini.FetchValue("window", "WIDTH"), "640");
  EXPECT_EQ(ini.FetchValue("Window", "Height", "480"), "480");
  struct stat info {};
  ASSERT_EQ(stat(ini_path_.c_str(), &info), 0);
  // Masking with 0777 drops the file-type bits. 0600 means only the owner may read and write the
  // file.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  // Names are cut to 63 characters, values to 1023.
  ASSERT_TRUE(ini.StoreValue(std::string(70, 's'), std::string(70, 'k'), std::string(2000, 'v')));
  // A 70-character section and key are found under their first 63 characters, and the
  // 2000-character value comes back as 1023 characters.
  EXPECT_EQ(Raw(std::string(63, 's'), std::string(63, 'k')), std::string(1023, 'v'));
  ini.Kill();
}

TEST_F(IniManagerTest, TheCatalogueIsWrittenAtTheEndAndReadAtTheStart) {
  {
    IniManager ini;
    ini.Initialise("vaultara.INI");
    // A '$' inside the item gives exactly this name, so FindSectors below must turn it back into
    // "Price $ list".
    const std::string name = IniManager::SectorName("Browse", "Price $ list", "Columns");
    EXPECT_EQ(name, "Browse$Price $$$ list$$Columns");
    ini.RegisterSector(name);
    // Registering the same name twice keeps one entry, and a name with no separator is not
    // registered, which leaves two.
    ini.RegisterSector(name);
    ini.RegisterSector(IniManager::SectorName("Browse", "Vendors", "Sort"));
    ini.RegisterSector("no separator at all");
    EXPECT_EQ(ini.Sectors.size(), 2u);
    std::vector<SectorEntry> found;
    // Empty strings match any part, so this query matches on the item alone. The result is split
    // back into its three parts.
    ini.FindSectors("", "Price $ list", "", &found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Family, "Browse");
    EXPECT_EQ(found[0].Item, "Price $ list");
    EXPECT_EQ(found[0].Type, "Columns");
    ini.FindSectors("Browse", "", "", &found);
    EXPECT_EQ(found.size(), 2u);
    ini.Kill();
  }
  // After Kill the catalogue sits in a reserved section: a count, then keys numbered from 1, with
  // each entry's parts joined by commas.
  EXPECT_EQ(Raw("__Dont_Touch_Me__", "Sectors"), "2");
  EXPECT_EQ(Raw("__Dont_Touch_Me__", "Sectors_1"), "Browse,Price $$$ list,Columns");
  EXPECT_EQ(Raw("__Dont_Touch_Me__", "Sectors_2"), "Browse,Vendors,Sort");

  // Another process reads it back and adds one.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    IniManager ini;
    ini.Initialise("vaultara.INI");
    std::vector<SectorEntry> found;
    ini.FindSectors("Browse", "Price $ list", "Columns", &found);
    // The child checks its own findings and reports through its exit status, because EXPECT
    // failures in the child would not reach the parent's results. _exit skips the child's atexit
    // and test teardown.
    const bool read = ini.Sectors.size() == 2 && found.size() == 1;
    ini.RegisterSector(IniManager::SectorName("About", "Box", "Position"));
    ini.StoreList("MRU", "File", {{"/home/ann/a.vapwd"}, {"/home/ann/b.vapwd"}});
    ini.Kill();
    _exit(read ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  IniManager ini;
  ini.Initialise("vaultara.INI");
  // Two entries from the first manager plus the one the child added. The child's "About" entry
  // comes first.
  ASSERT_EQ(ini.Sectors.size(), 3u);
  EXPECT_EQ(ini.Sectors[0].Family, "About");
  std::vector<ListEntry> files;
  // The last argument matches the number of fields each entry was stored with, here 1, and 3 for
  // the three-field list below.
  ini.FetchList("MRU", "File", &files, 1);
  EXPECT_EQ(files, (std::vector<ListEntry>{{"/home/ann/a.vapwd"}, {"/home/ann/b.vapwd"}}));
  ini.Kill();
}

TEST_F(IniManagerTest, CommaSeparatedPartsAndListsOfSeveralFields) {
  IniManager ini;
  ini.Initialise("vaultara.INI");
  ini.StoreValue("S", "Three", "a,b,c");
  ini.StoreValue("S", "One", "whole");
  struct Case {
    const char* key;
    int part;
    const char* expected;
  };
  for (const Case& c : {Case{"Three", 1, "a"},
                        {"Three", 2, "b"},
                        {"Three", 3, "c"},
                        {"Three", 4, ""},
                        {"One", 1, "whole"},
                        {"One", 2, ""},
                        {"Missing", 1, "---Unknown---"},
                        {"Missing", 2, ""}}) {
    // Parts count from 1. A part beyond the last comma is empty, and a missing key gives
    // "---Unknown---" only for part 1.
    EXPECT_EQ(ini.ReadFieldValue("S", c.key, c.part), c.expected) << c.key << " " << c.part;
  }

  // Each entry is stored under a numbered key, Item_1 upward, with its fields joined by commas.
  ini.StoreList("L", "Item", {{"1", "one", "x"}, {"2", "two", "y"}, {"3", "three", "z"}});
  // A shorter list later leaves the numbered keys beyond its count.
  ini.StoreList("L", "Item", {{"1", "uno", "x"}});
  EXPECT_EQ(Raw("L", "Item_3"), "3,three,z");
  std::vector<ListEntry> list{{"kept", "", ""}};
  // FetchList appends to the vector, so "kept" stays first. It reads only as many entries as the
  // last StoreList wrote, not the leftover Item_2 and Item_3.
  ini.FetchList("L", "Item", &list, 3);
  EXPECT_EQ(list, (std::vector<ListEntry>{{"kept", "", ""}, {"1", "uno", "x"}}));
  ini.Kill();
}

TEST_F(IniManagerTest, AMissingOrDamagedFileGivesTheDefaults) {
  // An empty file, binary bytes, huge, negative and non-numeric counts, an unclosed section header
  // with a very long entry, and malformed lines.
  const std::vector<std::string> damaged = {
      "",
      std::string("\0\xff\xfe[\x01=\n", 7),
      "[__Dont_Touch_Me__]\nSectors=2000000000\n",
      "[__Dont_Touch_Me__]\nSectors=-5\n",
      "[__Dont_Touch_Me__]\nSectors=abc\nSectors_1=a,b,c\n",
      "[__Dont_Touch_Me__\nSectors=1\nSectors_1=" + std::string(100000, ',') + "\n",
      "[Window]\nWidth\n=\n[\n]]]\nHeight=12",
  };
  for (const std::string& bytes : damaged) {
    WriteFile(bytes);
    IniManager ini;
    ini.Initialise("vaultara.INI");
    // A damaged catalogue may still give up to one entry, but no more, and the Width lookup still
    // falls back to its default.
    EXPECT_LE(ini.Sectors.size(), 1u);
    EXPECT_EQ(ini.FetchValue("Window", "Width", "640"), "640");
    ini.Kill();
  }
  // With the folder gone there is no file at all, so Initialise must start with an empty
  // catalogue.
  std::filesystem::remove_all(folder_ + "/vaultara");
  IniManager ini;
  ini.Initialise("vaultara.INI");
  EXPECT_TRUE(ini.Sectors.empty());
  EXPECT_EQ(ini.FetchValue("Window", "Width", "640"), "640");
  ini.Kill();
}

}  // namespace
}  // namespace vaultara::framework
