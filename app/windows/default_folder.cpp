/*
 * Chooses the folder the login starts from and turns typed names into full paths. DefaultFolder
 * keeps the current directory when it can be read, else the first of the documents setting,
 * ~/Documents and home that converts to the program's text and is a directory. FullFileName reads
 * a relative name inside that folder and normalizes it.
 */
#include "app/windows/default_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/code_page.h"

namespace vaultara::app {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The documents folder the user's folder settings name, in UTF-8; empty
// when they name none. The line reads XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string DocumentsSetting(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream settings(config + "/user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=";
  for (std::string line; std::getline(settings, line);) {
    // A prefix test; the first line with the key decides, even when its value is then rejected.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // For example "$HOME/Documents" with home /home/u becomes /home/u/Documents.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value.empty() || value.front() != '/' ? std::string() : value;
  }
  return {};
}

}  // namespace

std::string DefaultFolder(platform::Platform& platform) {
  std::string folder;
  if (platform.CurrentDirectory(&folder) == platform::syserr::kOk && !folder.empty()) return folder;
  const std::string home = Environment("HOME");
  if (home.empty()) return {};
  for (const std::string& candidate : {DocumentsSetting(home), home + "/Documents", home}) {
    if (candidate.empty()) continue;
    // Empty when the name cannot be written in the program's character set; the next candidate is
    // then tried.
    const std::optional<std::string> named = platform::ProgramTextFromUtf8(candidate);
    if (named && platform.IsDirectory(*named)) return *named;
  }
  return {};
}

std::string FullFileName(const std::string& file_name, const std::string& folder) {
  if (file_name.empty() || (file_name.front() != '/' && folder.empty())) return file_name;
  std::filesystem::path path(file_name);
  // For example "../a" in folder /home/u/docs becomes /home/u/docs/../a, which normalizes to
  // /home/u/a.
  if (file_name.front() != '/') path = std::filesystem::path(folder) / path;
  std::string full = path.lexically_normal().string();
  // A network path keeps its two leading slashes.
  if (file_name.rfind("//", 0) == 0 && full.rfind("//", 0) != 0) full = "/" + full;
  return full;
}

}  // namespace vaultara::app
