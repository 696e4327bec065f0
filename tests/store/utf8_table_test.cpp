#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "store/diagnostics/integrity_check.h"
#include "store/tables/collation_block.h"
#include "store/tables/entry_kinds.h"
#include "tests/store/key_table_fixture.h"

namespace vaultara::store {
namespace {

using data::key_flag::kDup;
using data::key_flag::kNoCase;

// A table made while the program's text is UTF-8 keeps UTF-8, says so in its
// collation block and orders its string keys by the Unicode collation; one
// made in Windows-1252 keeps the block and the keys it always had.
class Utf8TableTest : public KeyTableFixture {
 protected:
  void SetUp() override {
    KeyTableFixture::SetUp();
    data::RecordDeclarationBuilder b;
    b.Long("P:ID").String("P:NAME", 24);
    Declare(b);
    Key("P:K_NAME", kDup | kNoCase, {"P:NAME"});
    Key("P:K_EXACT", kDup, {"P:NAME"});
  }
  void TearDown() override {
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
    KeyTableFixture::TearDown();
  }
  void AddNames(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      Clear();
      SetLong("P:ID", static_cast<int32_t>(i));
      SetString("P:NAME", names[i]);
      ASSERT_EQ(Add(), 0) << names[i];
    }
  }
  // The names in the order of a key.
  std::vector<std::string> NamesBy(size_t key, const std::vector<std::string>& names) {
    std::vector<std::string> order;
    for (int32_t id : WalkLongs(key, "P:ID")) order.push_back(names[static_cast<size_t>(id)]);
    return order;
  }
  std::string CollationData() {
    std::optional<StoreEntry> entry;
    EXPECT_TRUE(table_->file().Find(CollationBlockKey(table_->table_number()), &entry).ok());
    table_->file().EndOperation();
    return entry ? std::string(entry->data()) : std::string();
  }
};

TEST_F(Utf8TableTest, AWindows1252TableKeepsItsBlockAndKeysAsBefore) {
  Open();
  EXPECT_FALSE(table_->utf8());
  EXPECT_EQ(CollationData().size(), 1 + data::kLocaleBlockSize);
  // Windows-1252 keys: "\xC9" (É) sorts by the character tables, after Z.
  const std::vector<std::string> names = {"Emil", "Zorro", "\xC9mile"};
  AddNames(names);
  EXPECT_EQ(NamesBy(0, names), (std::vector<std::string>{"Emil", "Zorro", "\xC9mile"}));
}

TEST_F(Utf8TableTest, AUtf8TableSaysSoAndSortsNamesAsAPersonExpects) {
  platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
  Open();
  EXPECT_TRUE(table_->utf8());
  const std::string block = CollationData();
  ASSERT_EQ(block.size(), 2 + data::kLocaleBlockSize);
  EXPECT_EQ(block.back(), '\x01');

  // Opened again in a program that works in Windows-1252, it is still UTF-8.
  platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
  table_.reset();
  Open(nullptr, false);
  EXPECT_TRUE(table_->utf8());

  const std::vector<std::string> names = {"Zürich", "Łódź",  "emil",  "Émile",  "Lyon",
                                          "Москва", "Αθήνα", "EMIL",  "ελλάδα", "東京",
                                          "Ende",   "lodz",  "Mainz", "Érable"};
  AddNames(names);
  // Accented letters beside their base letter, case folded for every script;
  // the names of other scripts after the Latin ones, each in its own order.
  const std::vector<std::string> by_name = NamesBy(0, names);
  auto at = [&](const std::string& name) {
    return std::find(by_name.begin(), by_name.end(), name) - by_name.begin();
  };
  EXPECT_LT(at("emil"), at("Émile"));
  EXPECT_LT(at("Émile"), at("Ende"));
  EXPECT_LT(at("Ende"), at("Érable"));
  EXPECT_LT(at("lodz"), at("Łódź"));
  EXPECT_LT(at("Łódź"), at("Lyon"));
  EXPECT_LT(at("Lyon"), at("Mainz"));
  EXPECT_LT(at("Mainz"), at("Zürich"));
  EXPECT_LT(at("Zürich"), at("Αθήνα"));
  EXPECT_LT(at("Αθήνα"), at("ελλάδα"));
  EXPECT_LT(at("ελλάδα"), at("Москва"));
  EXPECT_LT(at("Москва"), at("東京"));
  // "emil" and "EMIL" are one key value ignoring case, in record order; the
  // exact key puts lower case first.
  EXPECT_EQ(at("EMIL"), at("emil") + 1);
  const std::vector<std::string> exact = NamesBy(1, names);
  EXPECT_LT(std::find(exact.begin(), exact.end(), "emil"),
            std::find(exact.begin(), exact.end(), "EMIL"));

  std::vector<std::string> problems;
  ASSERT_TRUE(CheckIntegrity(table_->file(), &problems).ok());
  table_->file().EndOperation();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Utf8TableTest, TheBlockDecodesWhatEachProgramWrote) {
  const std::string legacy(1 + data::kLocaleBlockSize, '\0');
  CollationBlock block = CollationBlock::Decode(legacy);
  EXPECT_TRUE(block.known);
  EXPECT_FALSE(block.utf8);
  EXPECT_TRUE(CollationBlock::Decode(legacy + '\x01').utf8);
  EXPECT_FALSE(CollationBlock::Decode(legacy + '\x07').known);
  EXPECT_FALSE(CollationBlock::Decode("").locale.has_value());
}

}  // namespace
}  // namespace vaultara::store
