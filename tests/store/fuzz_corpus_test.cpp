#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/saved_corpus.h"
#include "fuzz/store_file_input.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::store {
namespace {

// Every saved input of the store file fuzzer, read once as the fuzzer reads
// it, so that the ordinary sanitizer build replays the corpus too (the
// clang build with VAULTARA_FUZZ runs it through the fuzzer itself).
class FuzzCorpusTest : public platform::ScratchFolder {};

TEST_F(FuzzCorpusTest, EverySavedInputReadsWithoutFault) {
  ASSERT_TRUE(std::filesystem::is_directory(fuzz::SavedCorpus())) << fuzz::SavedCorpus();
  const int inputs = fuzz::ForEachSavedInput([&](const std::string& name,
                                                 const std::string& bytes) {
    SCOPED_TRACE(name);
    fuzz::ReadStoreFileInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), folder_);
  });
  EXPECT_GT(inputs, 5);
  std::printf("[ fuzz corpus ] %d inputs\n", inputs);
}

}  // namespace
}  // namespace vaultara::store
