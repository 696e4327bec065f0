#pragma once

#include <cstdint>
#include <string>

namespace vaultara::framework {

// Where the error reporter writes its log lines. Each operation returns
// LevelBenign on success and LevelNotify on failure; the reporter ignores
// failures.
class ErrorLogInterface {
 public:
  virtual ~ErrorLogInterface() = default;
  virtual int32_t CloseLog(bool force) = 0;
  virtual int32_t OpenLog(bool force) = 0;
  virtual int32_t WriteLine(const std::string& text) = 0;
};

}  // namespace vaultara::framework
