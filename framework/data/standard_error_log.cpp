/*
 * Writes error lines to a log file through the data layer's file calls, using one blank-padded
 * record buffer of 1024 characters that the constructor wires into file_. OpenLog creates the
 * folder and file when they are missing and opens the file on the first call only, counting nested
 * opens in Usage. CloseLog releases the file when the count falls from one or when forced, and
 * WriteLine needs an open log to add a record.
 */
#include "framework/data/standard_error_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/errors/error_texts.h"
#include "data/files/statements.h"
#include "framework/data/message_levels.h"
#include "platform/file.h"

namespace vaultara::framework {

namespace {

// Makes every missing folder on the way to path's folder.
void MakeFolderOf(platform::Platform& platform, const std::string& path) {
  // Parents are made first by recursion: for /a/b/c/log it checks /a/b/c, then /a/b, down to the
  // first folder that exists, and creates the missing ones on the way back.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string folder = path.substr(0, slash);
  if (platform.IsDirectory(folder)) return;
  MakeFolderOf(platform, folder);
  platform.MakeDirectory(folder);
}

}  // namespace

std::string DefaultErrorLogPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  // An empty XDG_STATE_HOME counts as unset; without HOME the folder is relative to the working
  // directory.
  if (state && *state) {
    folder = state;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : ".") + "/.local/state";
  }
  return folder + "/vaultara/AFWError.Log";
}

StandardErrorLog::StandardErrorLog(platform::Platform& platform, data::FileDriver& driver,
                                   std::string path)
    : platform_(platform), path_(std::move(path)) {
  // name_ holds a zero-terminated copy of the path that file_.name points into, so name_ must live
  // as long as file_.
  name_.assign(path_.begin(), path_.end());
  name_.push_back('\0');
  record_.assign(kLineLength, ' ');
  data::RecordDeclarationBuilder builder;
  builder.String("Txt", kLineLength);
  declaration_ = builder.Build();
  file_.driver = &driver;
  file_.name = {name_.data(), data::TextVariable::kZeroTerminated};
  file_.attributes = data::attribute::kCreate;
  file_.declaration = &declaration_;
  file_.record = record_.data();
  file_.record_length = kLineLength;
}

StandardErrorLog::~StandardErrorLog() {
  // Destroy is called only when file_ has state to release.
  if (file_.state() != nullptr) data::Destroy(file_);
}

int32_t StandardErrorLog::OpenLog(bool force) {
  // force reopens even while Usage is above zero, and Usage is still incremented.
  if (Usage == 0 || force) {
    if (!platform_.Exists(path_)) {
      MakeFolderOf(platform_, path_);
      // On a failed create or open, Usage stays as it was.
      if (data::Create(file_) != 0) return LevelNotify;
    }
    const uint32_t mode = platform::access_mode::kReadWrite | platform::access_mode::kDenyNone;
    const int32_t opened = data::Open(file_, mode);
    // A file that is already open counts as opened.
    if (opened != 0 && opened != data::err::kFileAlreadyOpen) return LevelNotify;
  }
  ++Usage;
  return LevelBenign;
}

int32_t StandardErrorLog::CloseLog(bool force) {
  // A forced close sets Usage to 0 whatever its count; a close at 0 changes nothing.
  if (Usage == 1 || force) {
    Usage = 0;
    if (file_.state() != nullptr && data::Destroy(file_, 0) != 0) return LevelNotify;
  } else if (Usage > 0) {
    --Usage;
  }
  return LevelBenign;
}

int32_t StandardErrorLog::WriteLine(const std::string& text) {
  if (Usage == 0) return LevelNotify;
  // The record is blanked first so a shorter line keeps nothing of the one before it.
  std::fill(record_.begin(), record_.end(), ' ');
  std::memcpy(record_.data(), text.data(), std::min<size_t>(text.size(), kLineLength));
  return data::Add(file_) == 0 ? LevelBenign : LevelNotify;
}

}  // namespace vaultara::framework
