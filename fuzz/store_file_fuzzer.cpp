// libFuzzer target over opening and reading store files, through the
// statements and through every reading command of the store shell; the input
// format is that of ReadStoreFileInput. An input on which check says "ok"
// but a later read, write or check fails is a finding too.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/shell_commands_input.h"
#include "fuzz/store_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vaultara-fuzz-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  vaultara::fuzz::ReadStoreFileInput(data, size, folder);
  const vaultara::fuzz::ShellVerdict verdict = vaultara::fuzz::RunShellCommands(data, size, folder);
  if (!verdict.broken.empty()) {
    std::fprintf(stderr, "%s\n", verdict.broken.c_str());
    std::abort();
  }
  return 0;
}
