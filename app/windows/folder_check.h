#pragma once

#include <string>

#include "platform/platform.h"
#include "ui/window.h"

namespace vaultara::app {

// A file name taken apart: its folder (with the closing "/", empty for a
// bare name), its base name and its extension (with its ".", empty when the
// base name has none).
struct SplitFileName {
  std::string folder;
  std::string base;
  std::string extension;
};
SplitFileName SplitName(const std::string& file_name);

// Makes sure the folder of file_name exists: when it does not, asks on window
// whether to create it ("Folder does not exist", Yes or No) and on Yes
// creates it (CreateFolderPath). Returns the name's extension, whatever the
// answer; a blank name asks nothing and has none.
std::string CheckFolder(ui::Window& window, platform::Platform& platform,
                        const std::string& file_name);

// Creates every missing folder of path, from the top down. A network path
// ("//server/share/...") starts below its share: server and share names are
// never created. The first folder that cannot be created is reported on
// window ("Error creating: " and the path up to it) and ends the work;
// false then.
bool CreateFolderPath(ui::Window& window, platform::Platform& platform, const std::string& path);

}  // namespace vaultara::app
