#include "platform/mapped_view.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vaultara::platform {

namespace {

// The copy running on this thread, to return to when it faults. The handler
// reads it between the two stores in CopyFromMappedView, which the compiler
// cannot see: to the optimiser the first store is dead, overwritten by the
// second with nothing between them but a copy that reads no such variable.
// Dropped, it leaves a fault in the copy with nowhere to return, and the
// process ends. The pointer itself is volatile, so every store to it is
// made, and signal fences keep the copy between the two stores.
thread_local sigjmp_buf* volatile t_copy_in_progress = nullptr;
struct sigaction g_previous_handler {};

void OnBusError(int signal_number, siginfo_t* info, void* context) {
  if (sigjmp_buf* copy = t_copy_in_progress; copy != nullptr) {
    t_copy_in_progress = nullptr;
    siglongjmp(*copy, 1);
  }
  // Not a copy of ours: what would have happened without this handler.
  if ((g_previous_handler.sa_flags & SA_SIGINFO) != 0) {
    if (g_previous_handler.sa_sigaction != nullptr) {
      g_previous_handler.sa_sigaction(signal_number, info, context);
    }
    return;
  }
  if (g_previous_handler.sa_handler == SIG_IGN) return;
  if (g_previous_handler.sa_handler == SIG_DFL) {
    // Returning runs the faulting instruction again, which now ends the
    // process as the signal's default does.
    signal(signal_number, SIG_DFL);
    return;
  }
  g_previous_handler.sa_handler(signal_number);
}

void InstallHandlerOnce() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous_handler);
  });
}

}  // namespace

bool CopyFromMappedView(void* to, const void* from, size_t n) {
  InstallHandlerOnce();
  sigjmp_buf copy;
  // The signal mask is saved and given back on the way out of the handler,
  // so that SIGBUS is not left blocked.
  if (sigsetjmp(copy, 1) != 0) return false;
  t_copy_in_progress = &copy;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_copy_in_progress = nullptr;
  return true;
}

}  // namespace vaultara::platform
