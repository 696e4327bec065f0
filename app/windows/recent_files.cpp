/*
 * Reads and writes the recent files as keys File1, File2, ... in section MRU of the settings file,
 * through the platform's profile strings. Load skips blank values, so the list closes up around
 * gaps. Save writes one key per entry.
 */
#include "app/windows/recent_files.h"

#include "framework/data/settings_manager.h"
#include "framework/data/trimmed_text.h"
#include "platform/profile_strings.h"
#include "platform/system_error.h"

namespace vaultara::app {
namespace {

constexpr const char* kSection = "MRU";

std::string KeyOf(size_t position) { return "File" + std::to_string(position); }

}  // namespace

std::vector<std::string> RecentFiles::Load() const {
  std::vector<std::string> files;
  for (int i = 1; i <= kOffered; ++i) {
    const std::string value =
        platform::GetProfileString(platform_, settings_file_, kSection, KeyOf(i), "");
    const std::string name = framework::TrimmedTo(value, value.size());
    if (!name.empty()) files.push_back(name);
  }
  return files;
}

bool RecentFiles::Save(const std::vector<std::string>& files) const {
  bool saved = true;
  for (size_t i = 0; i < files.size(); ++i) {
    // The write comes before && saved, so a failed write does not stop the later entries from
    // being written.
    saved = platform::WriteProfileString(platform_, settings_file_, kSection, KeyOf(i + 1),
                                         files[i]) == platform::syserr::kOk &&
            saved;
  }
  return saved;
}

std::string RecentFiles::DefaultSettingsFile() {
  return framework::SettingsFolder() + "/vaultara.ini";
}

}  // namespace vaultara::app
