#pragma once

#include <cstdint>

namespace vaultara::framework {

// What a framework operation returns and what a message's level asks for.
// As a result: 0 success, 5 a failure that has been reported (or nothing to
// do), 4 the user declined, 3 a failure so grave that the caller stops.
enum Level : int32_t {
  LevelBenign = 0,        // nothing shown; the caller goes on
  LevelConfirm = 1,       // a Yes/No question
  LevelProgramError = 2,  // a programming error; handled as fatal
  LevelFatal = 3,         // shown, then the program ends
  LevelCancel = 4,        // as a level: a question; as a result: declined
  LevelNotify = 5,        // shown with OK
};

}  // namespace vaultara::framework
