/*
 * Helps with file names that carry a folder. It splits a name into folder, base and extension. It
 * asks whether to create a folder that is missing. It creates a folder path one level at a time.
 * CheckFolder trims the name, splits it with SplitName and, on Yes, calls CreateFolderPath.
 */
#include "app/windows/folder_check.h"

#include "framework/data/trimmed_text.h"
#include "platform/system_error.h"
#include "ui/window_services.h"

namespace vaultara::app {

SplitFileName SplitName(const std::string& file_name) {
  SplitFileName split;
  const size_t slash = file_name.rfind('/');
  // For "a/b/c.txt" the last slash is at 3, so the folder is "a/b/" and the base is "c.txt".
  const size_t base_start = slash == std::string::npos ? 0 : slash + 1;
  split.folder = file_name.substr(0, base_start);
  split.base = file_name.substr(base_start);
  // Searching the base alone keeps a dot in a folder name from being read as the extension.
  const size_t dot = split.base.rfind('.');
  if (dot != std::string::npos) {
    split.extension = split.base.substr(dot);
    split.base.resize(dot);
  }
  return split;
}

std::string CheckFolder(ui::Window& window, platform::Platform& platform,
                        const std::string& file_name) {
  const std::string name = framework::TrimmedTo(file_name, file_name.size());
  if (name.empty()) return {};
  const SplitFileName split = SplitName(name);
  if (!split.folder.empty() && !platform.IsDirectory(split.folder)) {
    ui::MessageRequest question;
    question.text =
        "The folder:||" + split.folder + "||does not exist. Would you like to create it?";
    question.title = "Folder does not exist";
    question.icon = ui::MessageIcon::kInformation;
    question.buttons = ui::button::kYes | ui::button::kNo;
    question.default_button = ui::button::kYes;
    if (window.Message(question) == ui::button::kYes)
      CreateFolderPath(window, platform, split.folder);
  }
  // Returned whatever was answered, and even when creating the folder failed.
  return split.extension;
}

bool CreateFolderPath(ui::Window& window, platform::Platform& platform, const std::string& path) {
  if (platform.IsDirectory(path)) return true;
  // Below the share of a network path, else from the first character.
  size_t start = 0;
  // For "//srv/share/x/" the third slash is at 5, so start is 6: the prefixes tried are
  // "//srv/share/" and then "//srv/share/x/".
  if (path.rfind("//", 0) == 0) {
    const size_t third = path.find('/', 2);
    start = third == std::string::npos ? path.size() : third + 1;
  }
  while (start < path.size()) {
    size_t end = path.find('/', start);
    // Without a closing slash the last folder runs to the final character. "a/b" tries "a/" and
    // then "a/b".
    if (end == std::string::npos) end = path.size() - 1;
    const std::string partial = path.substr(0, end + 1);
    // Folders that already exist are passed over. Folders made before a failure are left in place.
    if (!platform.IsDirectory(partial) &&
        platform.MakeDirectory(partial) != platform::syserr::kOk) {
      ui::MessageRequest error;
      error.text = "Error creating: " + partial;
      error.title = "Error!";
      error.icon = ui::MessageIcon::kInformation;
      window.Message(error);
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace vaultara::app
