#include "platform/process_hardening.h"

#include <openssl/crypto.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vaultara::platform {

namespace {

// OpenSSL's allocations, its key schedules among them, go to its secure
// heap (locked, left out of cores, wiped when freed) while there is room,
// else to the ordinary heap. Until the secure heap stands (and while it is
// being set up, which allocates too) everything is ordinary.
void* SecureFirst(size_t n, const char* file, int line) {
  if (CRYPTO_secure_malloc_initialized() != 0) {
    if (void* p = CRYPTO_secure_malloc(n, file, line)) return p;
  }
  return std::malloc(n);
}

void FreeEither(void* p, const char* file, int line) {
  if (p == nullptr) return;
  if (CRYPTO_secure_allocated(p) != 0) {
    CRYPTO_secure_clear_free(p, CRYPTO_secure_actual_size(p), file, line);
  } else {
    std::free(p);
  }
}

void* ReallocateEither(void* p, size_t n, const char* file, int line) {
  if (p == nullptr) return SecureFirst(n, file, line);
  if (CRYPTO_secure_allocated(p) == 0) return std::realloc(p, n);
  void* moved = SecureFirst(n, file, line);
  if (moved != nullptr) std::memcpy(moved, p, std::min(n, CRYPTO_secure_actual_size(p)));
  FreeEither(p, file, line);
  return moved;
}

}  // namespace

void HardenProcess() {
  // Only possible before OpenSSL's first allocation; else it keeps its own.
  if (CRYPTO_set_mem_functions(SecureFirst, ReallocateEither, FreeEither) != 0) {
    CRYPTO_secure_malloc_init(size_t{1} << 20, 16);
  }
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
