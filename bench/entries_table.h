// The table of entries the view and browse benchmarks read: an id, a
// category (1 to 20) and a name of eight random letters, with keys by id, by
// name (case ignored) and by category and name, in a scratch folder of the
// benchmark's own. Each size is created once per process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/files/file_control_block.h"
#include "data/files/statements.h"
#include "data/values/record_declaration.h"
#include "platform/platform.h"
#include "store/driver/zephyron_driver.h"

namespace vaultara::bench {

// A file in the scratch folder of this benchmark process, made under parent
// ($TMPDIR, default /tmp, when empty).
inline std::string ScratchPath(const std::string& bench, const std::string& name,
                               std::string parent = {}) {
  if (parent.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    parent = tmp != nullptr ? tmp : "/tmp";
  }
  const std::string folder = parent + "/" + bench + "." + std::to_string(getpid());
  platform::RealPlatform().MakeDirectory(folder);
  return folder + "/" + name;
}

struct Entries {
  // Field numbers (from 1) and byte offsets in the record.
  static constexpr int kIdField = 1, kCategoryField = 2, kNameField = 3;
  static constexpr size_t kCategoryOffset = 4, kNameOffset = 8, kNameLength = 60;
  // Keys, in the order of fcb.keys.
  static constexpr size_t kById = 0, kByName = 1, kByCategoryAndName = 2;

  data::RecordDeclaration declaration;
  std::vector<char> record;
  std::string name;
  data::FileControlBlock fcb;

  // Creates the table of count entries (in the scratch folder under parent,
  // as ScratchPath) and leaves it closed.
  Entries(store::ZephyronDriver& driver, const std::string& bench, int count,
          const std::string& parent = {}) {
    declaration = data::RecordDeclarationBuilder()
                      .Long("B:ID")
                      .Long("B:CAT")
                      .String("B:NAME", kNameLength)
                      .Build();
    record.assign(declaration.record_length, ' ');
    name = ScratchPath(bench, "entries" + std::to_string(count) + ".zph", parent) + "\\!entries";
    fcb.driver = &driver;
    fcb.name.data = name.data();
    fcb.name.length = static_cast<int32_t>(name.size());
    fcb.attributes = data::attribute::kCreate;
    fcb.declaration = &declaration;
    fcb.record = record.data();
    fcb.record_length = declaration.record_length;
    fcb.AddKey("B:K_ID", data::key_flag::kPrimary, {kIdField});
    fcb.AddKey("B:K_NAME", data::key_flag::kDup | data::key_flag::kNoCase, {kNameField});
    fcb.AddKey("B:K_CATNAME", data::key_flag::kDup | data::key_flag::kNoCase,
               {kCategoryField, kNameField});
    data::Create(fcb);
    data::Open(fcb, platform::access_mode::kReadWriteDenyNone);
    data::Stream(fcb);
    std::mt19937 random(7);
    for (int32_t id = 1; id <= count; ++id) {
      const int32_t category = id % 20 + 1;
      std::memcpy(record.data(), &id, 4);
      std::memcpy(record.data() + kCategoryOffset, &category, 4);
      SetName("");
      for (size_t i = 0; i < 8; ++i)
        record[kNameOffset + i] = static_cast<char>('a' + random() % 26);
      data::Add(fcb);
    }
    data::Flush(fcb);
    data::Close(fcb);
  }
  ~Entries() { data::Destroy(fcb); }
  Entries(const Entries&) = delete;
  Entries& operator=(const Entries&) = delete;

  void SetName(const std::string& text) {
    std::memset(record.data() + kNameOffset, ' ', kNameLength);
    std::memcpy(record.data() + kNameOffset, text.data(), std::min(text.size(), kNameLength));
  }
};

// The table of count entries of this benchmark, created the first time.
inline Entries& EntriesOf(const std::string& bench, int count) {
  static store::ZephyronDriver driver(platform::RealPlatform());
  static std::map<int, std::unique_ptr<Entries>> tables;
  auto& table = tables[count];
  if (table == nullptr) table = std::make_unique<Entries>(driver, bench, count);
  return *table;
}

}  // namespace vaultara::bench
