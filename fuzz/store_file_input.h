#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/files/statements.h"
#include "platform/platform.h"
#include "store/driver/zephyron_driver.h"
#include "tests/store/statement_workload.h"

namespace vaultara::fuzz {

// The read statements that ReadTable and ReadByKeys leave out: counts,
// pointers, positions, skips and saved states, on the file and on every key.
inline void ReadByPointersAndPositions(data::FileControlBlock& file) {
  data::RecordsFile(file);
  data::Bytes(file);
  data::QueryKey(file);
  data::SetFile(file);
  if (data::Next(file) == 0) {
    const int32_t pointer = data::PointerFile(file);
    const std::string position = data::PositionFile(file);
    const int32_t state = data::GetState(file);
    data::Skip(file, 3);
    data::GetFilePtr(file, pointer);
    data::GetFilePtrLen(file, pointer, 8);
    data::RegetFile(file, position);
    data::ResetFile(file, position);
    data::Next(file);
    data::SetFilePtr(file, pointer);
    data::Previous(file);
    if (state > 0) {
      data::RestoreState(file, state);
      data::FreeState(file, state);
    }
  }
  data::GetFilePtr(file, 0x7FFFFFF0);
  data::RegetFile(file, std::string(12, '\xFF'));
  for (auto& key : file.keys) {
    data::RecordsKey(*key);
    data::SetKey(*key);
    if (data::Next(file) != 0) continue;
    const int32_t pointer = data::PointerKey(*key);
    const std::string position = data::PositionKey(*key);
    data::GetKeyPtr(*key, pointer);
    data::RegetKey(*key, position);
    data::ResetKey(*key, position);
    data::Previous(file);
    data::SetKeyKey(*key, *key);
    data::Next(file);
    data::SetKeyPtr(*key, pointer);
    data::SetKeyKeyPtr(*key, pointer);
    data::Skip(file, -2);
    data::Next(file);
    data::SetFileKey(file, *key);
    data::Next(file);
  }
}

// Treats input as a store file and reads it as a program would: writes it
// into folder, opens each of its tables and reads them in record order and
// in the order of every key, forwards and backwards. What the statements
// answer does not matter; what must not happen is a crash, a hang or
// unbounded memory.
//
// The first byte chooses the file: even, the plain "journal.zph" with its
// table ENTRIES; odd, the enciphered "vault.zph" with PRODUCTS, TYPES and
// VENDORS (password "vault secret"). The tables are declared as the store
// tests' workload declares them, so a seed made from a workload file reads
// back whole. The rest of input is the file's bytes.
inline void ReadStoreFileInput(const uint8_t* input, size_t size, const std::string& folder) {
  if (size == 0) return;
  const bool vault = (input[0] & 1) != 0;
  const std::string path = folder + (vault ? "/vault.zph" : "/journal.zph");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input + 1), static_cast<std::streamsize>(size - 1));
  }
  {
    store::ZephyronDriver driver(platform::RealPlatform());
    store::WorkloadTables tables(driver, folder);
    for (int t = vault ? 0 : 3; t < (vault ? 3 : 4); ++t) {
      if (tables.OpenTable(t, false) != 0) continue;
      store::WorkloadTableState rows;
      tables.ReadTable(t, &rows);
      tables.ReadByKeys(t);
      ReadByPointersAndPositions(tables.table(t).fcb);
      data::Close(tables.table(t).fcb);
    }
  }
  std::filesystem::remove(path);
}

}  // namespace vaultara::fuzz
