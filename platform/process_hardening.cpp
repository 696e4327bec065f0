#include "platform/process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace vaultara::platform {

void HardenProcess() {
  // The soft limit only: programs started from here (a browser for a web
  // address) may raise it again for themselves.
  rlimit core{};
  if (getrlimit(RLIMIT_CORE, &core) == 0) {
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
  }
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace vaultara::platform
