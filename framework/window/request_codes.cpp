#include "framework/window/request_codes.h"

namespace vaultara::framework {

HandOff& Global() {
  // Every window of a thread shares it; windows of other threads have theirs.
  thread_local HandOff hand_off;
  return hand_off;
}

}  // namespace vaultara::framework
