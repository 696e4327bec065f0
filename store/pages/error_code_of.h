#pragma once

#include <cstdint>

#include "store/pages/status.h"

namespace vaultara::store {

// The statement error code a store status stands for: err::kInvalidDataFile
// (36) for a file that is no store file (or a wrong password),
// err::kFileSystemError (90) for a fault (the fault's status number is the
// file error code), err::kFileNotFound (2), err::kPathNotFound (3),
// err::kTooManyOpenFiles (4) or err::kAccessDenied (5) for the system errors
// that have one, else err::kFileSystemError (90).
int32_t ErrorCodeOf(const Status& status);

}  // namespace vaultara::store
