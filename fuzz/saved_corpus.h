#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace vaultara::fuzz {

// The folder of the store file fuzzer's saved inputs.
inline std::filesystem::path SavedCorpus() {
  return std::filesystem::path(__FILE__).parent_path() / "corpus";
}

// Hands every saved input to take (its file name and bytes), in no fixed
// order; returns how many there were.
inline int ForEachSavedInput(
    const std::function<void(const std::string& name, const std::string& bytes)>& take) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SavedCorpus())) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    take(entry.path().filename().string(), bytes);
    ++inputs;
  }
  return inputs;
}

}  // namespace vaultara::fuzz
