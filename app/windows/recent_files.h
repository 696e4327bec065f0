#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace vaultara::app {

// The password files used last, kept in section "MRU" of a settings file,
// one full path per key "File1", "File2", ... , the most recent first. The
// paths are as the system names them (UTF-8), whatever file is open; the
// login converts them to and from the program's text.
class RecentFiles {
 public:
  // How many entries are offered; more may be written.
  static constexpr int kOffered = 10;

  RecentFiles(platform::Platform& platform, std::string settings_file)
      : platform_(platform), settings_file_(std::move(settings_file)) {}

  // The non-blank values of File1 to File10, in that order.
  std::vector<std::string> Load() const;
  // Writes every entry of files to "File" & its position (from 1); false
  // when a write failed.
  bool Save(const std::vector<std::string>& files) const;

  // The settings file of the program's recent files: vaultara.ini in the
  // program's settings folder.
  static std::string DefaultSettingsFile();

 private:
  platform::Platform& platform_;
  std::string settings_file_;
};

}  // namespace vaultara::app
