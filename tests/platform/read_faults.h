#pragma once

#include <vector>

#include "platform/system_error.h"

namespace vaultara::platform {

// The ways reads of a password file fail from outside, with what the
// programs say of each: a disk that reports errors and a share that is gone.
struct ReadFault {
  SysError error;
  const char* says;
};

inline const std::vector<ReadFault>& ReadFaults() {
  static const std::vector<ReadFault> faults = {
      {syserr::kReadFault, "the disk reported an error reading the file"},
      {syserr::kUnreachable, "the file cannot be reached (the network share is down?)"},
  };
  return faults;
}

}  // namespace vaultara::platform
