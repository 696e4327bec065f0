#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/files/file_control_block.h"
#include "data/files/file_driver.h"
#include "data/values/record_declaration.h"
#include "framework/data/error_log_interface.h"
#include "platform/platform.h"

namespace vaultara::framework {

// The error log "AFWError.Log": a text file (through the "ASCII" driver) of
// one line per message, each record one field Txt of 1024 characters. Opens
// are counted in Usage, so nested opens share one open file; the file is
// created 0600 when missing, and shared for reading and writing with other
// processes.
class StandardErrorLog : public ErrorLogInterface {
 public:
  static constexpr uint32_t kLineLength = 1024;

  // A log at path through driver (normally the process's text driver). The
  // folder of path is made when missing at the first open.
  StandardErrorLog(platform::Platform& platform, data::FileDriver& driver, std::string path);
  ~StandardErrorLog() override;
  StandardErrorLog(const StandardErrorLog&) = delete;
  StandardErrorLog& operator=(const StandardErrorLog&) = delete;

  int32_t CloseLog(bool force) override;
  int32_t OpenLog(bool force) override;
  // Appends text (cut to 1024 characters) as one line, without trailing
  // blanks. LevelNotify when the log is not open or the write fails.
  int32_t WriteLine(const std::string& text) override;

  const std::string& path() const { return path_; }

  int32_t Usage = 0;

 private:
  platform::Platform& platform_;
  std::string path_;
  std::vector<char> name_;
  std::vector<char> record_;
  data::RecordDeclaration declaration_;
  data::FileControlBlock file_;
};

// $XDG_STATE_HOME/vaultara/AFWError.Log, by default
// ~/.local/state/vaultara/AFWError.Log.
std::string DefaultErrorLogPath();

}  // namespace vaultara::framework
