/*
 * Tests reading and writing settings in an INI-style profile file over files held in memory.
 * Section and key names match without regard to case, and hand-written files with comments,
 * spaces, quotes and CRLF line ends are read. A write goes through a ".new" file that ends up in
 * the old one's place, so a failed write keeps the old file, and a reader falls back to ".new"
 * when only that is left. Decorating platforms placed between the profile code and the in-memory
 * files make a write fail or refuse a delete. The last tests cover where the user's profile lives
 * and settings taken from locale time formats.
 */
#include "platform/profile_strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/fault_injection.h"
#include "platform/forwarding.h"
#include "platform/in_memory_platform.h"

namespace vaultara::platform {
namespace {

// Files in memory, with the user's home folder as the current one.
class ProfileFolders : public InMemoryPlatform {
 public:
  ProfileFolders() {
    MakeDirectory("/home");
    SetCurrentDirectory("/home");
  }
  // A missing file gives "", so a comparison fails on the content rather than on a null pointer.
  std::string Content(const std::string& path) const {
    const std::string* content = FileContent(path);
    return content ? *content : "";
  }
};

const std::string kFile = "/home/ann/.config/vaultara/profile.ini";

TEST(ProfileStrings, WritesAndReadsIgnoringCase) {
  ProfileFolders platform;
  // Before any write the file does not exist, and the default ":" is returned.
  EXPECT_EQ(GetProfileString(platform, kFile, "intl", "sTime", ":"), ":");
  ASSERT_EQ(WriteProfileString(platform, kFile, "intl", "sTime", "."), syserr::kOk);
  ASSERT_EQ(WriteProfileString(platform, kFile, "MRU", "File1", "/home/ann/mine.vapwd"),
            syserr::kOk);
  ASSERT_EQ(WriteProfileString(platform, kFile, "INTL", "iTime", "1"), syserr::kOk);
  // "STIME" updates the existing sTime line in place, keeping its first spelling and its position
  // before iTime, and "INTL" added iTime to the existing [intl] section rather than opening a new
  // one.
  ASSERT_EQ(WriteProfileString(platform, kFile, "intl", "STIME", "-"), syserr::kOk);
  EXPECT_EQ(platform.Content(kFile),
            "[intl]\nsTime=-\niTime=1\n[MRU]\nFile1=/home/ann/mine.vapwd\n");
  EXPECT_EQ(GetProfileString(platform, kFile, "Intl", "stime", ":"), "-");
  EXPECT_EQ(GetProfileString(platform, kFile, "intl", "itime", "0"), "1");
  EXPECT_EQ(GetProfileString(platform, kFile, "mru", "file1", ""), "/home/ann/mine.vapwd");
  // FindProfileString tells an absent key (nullopt) from an empty value, and a key is found only
  // in its own section.
  EXPECT_EQ(FindProfileString(platform, kFile, "mru", "sTime"), std::nullopt);
  EXPECT_EQ(FindProfileString(platform, kFile, "other", "File1"), std::nullopt);
  EXPECT_FALSE(platform.Exists(kFile + ".new"));
}

TEST(ProfileStrings, ReadsHandWrittenFiles) {
  ProfileFolders platform;
  platform.SetFile(
      "/home/ann/a.ini",
      "; settings\r\n[ intl ]\r\n  sLongDate = \"dddd, d. MMMM yyyy\" \r\n;s1159=no\r\n"
      "empty=\r\n[next]\r\nsTime=x\r\n");
  // The spaces inside the brackets and around the key and value are trimmed and the quotes are
  // stripped; the line starting with ';' is a comment, so s1159 is absent.
  EXPECT_EQ(GetProfileString(platform, "/home/ann/a.ini", "intl", "sLongDate", ""),
            "dddd, d. MMMM yyyy");
  EXPECT_EQ(FindProfileString(platform, "/home/ann/a.ini", "intl", "s1159"), std::nullopt);
  // "empty=" gives an empty string, not nullopt, and the sTime under [next] is not found under
  // intl.
  EXPECT_EQ(FindProfileString(platform, "/home/ann/a.ini", "intl", "empty"), "");
  EXPECT_EQ(FindProfileString(platform, "/home/ann/a.ini", "intl", "sTime"), std::nullopt);
  // A new key goes into its section, before the next one.
  ASSERT_EQ(WriteProfileString(platform, "/home/ann/a.ini", "intl", "sTime", ":"), syserr::kOk);
  EXPECT_EQ(GetProfileString(platform, "/home/ann/a.ini", "intl", "sTime", ""), ":");
  // The new key landed in [intl], while [next] keeps its own sTime.
  EXPECT_EQ(GetProfileString(platform, "/home/ann/a.ini", "next", "sTime", ""), "x");
}

TEST(ProfileStrings, FailedWriteKeepsTheOldFile) {
  ProfileFolders platform;
  ASSERT_EQ(WriteProfileString(platform, kFile, "intl", "sTime", "."), syserr::kOk);
  FaultInjection faults(platform);
  faults.FailWrite(1);
  // With the fault armed the write reports kDiskFull, yet the old value "." is still read and no
  // ".new" is left behind.
  EXPECT_EQ(WriteProfileString(faults, kFile, "intl", "sTime", "-"), syserr::kDiskFull);
  EXPECT_EQ(GetProfileString(platform, kFile, "intl", "sTime", ""), ".");
  EXPECT_FALSE(platform.Exists(kFile + ".new"));
  // Only the new file left (the old one removed, the rename not done): it is read.
  ASSERT_EQ(platform.Delete(kFile), syserr::kOk);
  platform.SetFile(kFile + ".new", "[intl]\nsTime=;\n");
  EXPECT_EQ(GetProfileString(platform, kFile, "intl", "sTime", ""), ";");
}

// Refuses to delete the settings file, so that a writer who removes the old
// file before putting the new one in its place is seen.
class KeepsFiles : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  SysError Delete(const std::string& path) override {
    return path == kFile ? syserr::kAccessDenied : ForwardingPlatform::Delete(path);
  }
};

TEST(ProfileStrings, TheNewFileReplacesTheOldInOneStepAndAnUnchangedValueWritesNothing) {
  ProfileFolders platform;
  ASSERT_EQ(WriteProfileString(platform, kFile, "MRU", "File1", "/home/ann/a.vapwd"), syserr::kOk);
  KeepsFiles keeping(platform);
  // The write succeeds even though deleting kFile is refused, so the new file must reach its place
  // without the old one being deleted first.
  ASSERT_EQ(WriteProfileString(keeping, kFile, "MRU", "File1", "/home/ann/b.vapwd"), syserr::kOk);
  EXPECT_EQ(platform.Content(kFile), "[MRU]\nFile1=/home/ann/b.vapwd\n");
  EXPECT_FALSE(platform.Exists(kFile + ".new"));
  // The same value again: no write is tried, so the armed fault never fires.
  FaultInjection faults(platform);
  faults.FailWrite(1);
  // The same value under names in another case counts as unchanged: kOk with no write, so the
  // armed fault is still pending and fires on the next real change, File2.
  EXPECT_EQ(WriteProfileString(faults, kFile, "mru", "file1", "/home/ann/b.vapwd"), syserr::kOk);
  EXPECT_EQ(WriteProfileString(faults, kFile, "MRU", "File2", "x"), syserr::kDiskFull);
}

TEST(ProfileStrings, UserProfilePath) {
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  // The values are copied to strings before setenv, because a pointer from getenv may not outlive
  // a later setenv.
  const std::string saved_config = old_config ? old_config : "";
  const std::string saved_home = old_home ? old_home : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(UserProfilePath(), "/tmp/cfg/vaultara/profile.ini");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/ann", 1);
  // With XDG_CONFIG_HOME set it is the base; without it the path is HOME plus "/.config".
  EXPECT_EQ(UserProfilePath(), "/home/ann/.config/vaultara/profile.ini");
  if (old_config) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

TEST(ProfileStrings, SettingsFromLocaleFormats) {
  const LocaleTimeFormats german{"%d.%m.%Y", "%T", "", ""};
  // strftime patterns become the profile's letter patterns: "%d.%m.%Y" gives "dd.MM.yyyy".
  EXPECT_EQ(LocaleFormatSetting("sShortDate", german), "dd.MM.yyyy");
  EXPECT_EQ(LocaleFormatSetting("iTime", german), "1");
  EXPECT_EQ(LocaleFormatSetting("iTLzero", german), "1");
  // "%T" is a 24-hour time with leading zeros, so iTime and iTLzero are "1" and the separator is
  // ':'; the empty strings give no s1159, and no pattern feeds sLongDate.
  EXPECT_EQ(LocaleFormatSetting("sTime", german), ":");
  EXPECT_EQ(LocaleFormatSetting("s1159", german), std::nullopt);
  EXPECT_EQ(LocaleFormatSetting("sLongDate", german), std::nullopt);

  const LocaleTimeFormats american{"%m/%d/%Y", "%r", "AM", "PM"};
  EXPECT_EQ(LocaleFormatSetting("sShortDate", american), "MM/dd/yyyy");
  // "%r" is a 12-hour time, so iTime is "0", and the PM string becomes s2359.
  EXPECT_EQ(LocaleFormatSetting("iTime", american), "0");
  EXPECT_EQ(LocaleFormatSetting("s2359", american), "PM");

  const LocaleTimeFormats other{"%Y-%m-%e", "%k.%M", "\xC3\xA5", "pm"};
  // "%e" has no leading zero and maps to a single d; "%k.%M" likewise gives iTLzero "0" and makes
  // '.' the sTime separator.
  EXPECT_EQ(LocaleFormatSetting("sShortDate", other), "yyyy-MM-d");
  EXPECT_EQ(LocaleFormatSetting("iTLzero", other), "0");
  EXPECT_EQ(LocaleFormatSetting("sTime", other), ".");
  EXPECT_EQ(LocaleFormatSetting("s1159", other), std::nullopt);  // not ASCII
}

}  // namespace
}  // namespace vaultara::platform
