#pragma once

namespace vaultara::platform {

// Keeps what this process holds (a master password, keys, passwords shown)
// out of files and other processes: no core dump is written when it
// crashes (RLIMIT_CORE 0), and it is not dumpable (PR_SET_DUMPABLE 0), so
// that the system writes no core for it through a core pattern either and
// processes of the same user cannot attach to it or read its memory; and
// OpenSSL's memory, its key schedules included, is its secure heap (locked,
// wiped when freed) while there is room in it. Called
// first thing by each program; the programs it starts are dumpable again
// (a new program image is) and may raise the core limit.
void HardenProcess();

}  // namespace vaultara::platform
