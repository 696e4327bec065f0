#pragma once

#include <string>

#include "platform/platform.h"

namespace vaultara::app {

// The folder where the login offers a new password file and against which
// it reads a name typed without a folder: the current folder when the
// program's character set can name it, else the user's documents folder
// (XDG_DOCUMENTS_DIR of the user's folder settings, else ~/Documents), else
// the home folder; empty when none of them can be named.
std::string DefaultFolder(platform::Platform& platform);

// file_name as a full path: a name that does not start with "/" is read
// inside folder; "." and ".." parts are resolved. A blank name stays blank,
// and so does a relative one when folder is empty.
std::string FullFileName(const std::string& file_name, const std::string& folder);

}  // namespace vaultara::app
