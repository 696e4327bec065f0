#pragma once

#include <cstddef>

namespace vaultara::platform {

// Copies n bytes out of a shared mapping of a file into to. Any process may
// cut a file underneath a mapping of it, locks or not (a sync tool, cp,
// truncate): the pages beyond the new end then have no file behind them, and
// touching one raises SIGBUS. This copy catches that fault for itself and
// answers false instead of ending the process; true when all n bytes were
// copied. Safe on any thread. A SIGBUS raised anywhere else reaches the
// handler that was in place before as it would have.
bool CopyFromMappedView(void* to, const void* from, size_t n);

}  // namespace vaultara::platform
