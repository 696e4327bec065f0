#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/store_shell.h"
#include "store/driver/zephyron_driver.h"

namespace vaultara::fuzz {

// What the store shell made of one input.
struct ShellVerdict {
  bool check_ok = false;  // check said "ok"
  // Empty when the commands kept check's word; otherwise what broke it.
  std::string broken;
};

// Treats input as ReadStoreFileInput does (first byte: the plain
// "journal.zph" or the enciphered "vault.zph", password "vault secret"; the
// rest: the file) and runs every command of the store shell that reads a
// file over it: tables, info, check, and schema and dump of every table.
// None may crash, hang or take memory beyond the file's measure. When check
// says "ok", the file must also be usable: every table dumps, a blank record
// can be imported (a refused duplicate aside) and check still says "ok".
inline ShellVerdict RunShellCommands(const uint8_t* input, size_t size, const std::string& folder) {
  ShellVerdict verdict;
  if (size == 0) return verdict;
  const bool vault = (input[0] & 1) != 0;
  const std::string path = folder + (vault ? "/vault.zph" : "/journal.zph");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input + 1), static_cast<std::streamsize>(size - 1));
  }
  const auto run = [&](const std::string& command, const std::vector<std::string>& operands,
                       const std::string& stdin_text, std::string* out_text) {
    std::istringstream in(stdin_text);
    std::ostringstream out, err;
    app::StoreShell shell(platform::RealPlatform(), store::TheZephyronDriver(), in, out, err);
    shell.set_owner(vault ? std::optional<std::string>("vault secret") : std::nullopt);
    const int status = shell.Run(command, operands);
    if (out_text != nullptr) *out_text = out.str();
    return status;
  };
  std::string listing;
  const bool listed = run("tables", {path}, "", &listing) == 0;
  run("info", {path}, "", nullptr);
  std::string report;
  verdict.check_ok = run("check", {path}, "", &report) == 0;
  std::vector<std::string> tables;
  if (listed) {
    std::istringstream lines(listing);
    for (std::string name; std::getline(lines, name);) tables.push_back(path + "\\!" + name);
  }
  for (const std::string& table : tables) {
    run("schema", {table}, "", nullptr);
    const int dumped = run("dump", {table}, "", nullptr);
    if (verdict.check_ok && dumped != 0 && verdict.broken.empty()) {
      verdict.broken = "check said ok, dump of " + table + " failed";
    }
  }
  if (verdict.check_ok && verdict.broken.empty() && !tables.empty()) {
    const int imported = run("import", {tables.front()}, "{}\n", nullptr);
    if (imported == app::StoreShell::kFailed) {
      verdict.broken = "check said ok, import into " + tables.front() + " failed";
    } else if (run("check", {path}, "", &report) != 0) {
      verdict.broken = "check said ok, after an import it said: " + report;
    }
  }
  std::filesystem::remove(path);
  return verdict;
}

}  // namespace vaultara::fuzz
