#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/errors/error_state.h"
#include "data/expressions/expression_scope.h"
#include "data/files/file_control_block.h"
#include "data/files/statements.h"
#include "data/values/record_declaration.h"
#include "data/views/view.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::data {

// A table of the store for views to read: a LONG id, a 12-byte name, a
// 6-byte group and a LONG rank. Keys: the id (unique), the name ignoring
// case, the group (ascending, with duplicates) and group then descending
// rank. Every field is bound for expressions by its label, T:ID, T:NAME,
// T:GRP and T:RANK for the prefix T.
struct ViewTestTable {
  RecordDeclaration declaration;
  std::vector<char> record;
  std::string name;
  FileControlBlock fcb;

  ViewTestTable(FileDriver& driver, const std::string& path, const std::string& table,
                const std::string& prefix = "T") {
    RecordDeclarationBuilder builder;
    builder.Long(prefix + ":ID").String(prefix + ":NAME", 12).String(prefix + ":GRP", 6);
    builder.Long(prefix + ":RANK");
    declaration = builder.Build();
    record.assign(declaration.record_length, '\0');
    name = path + "\\!" + table;
    fcb.driver = &driver;
    fcb.name.data = name.data();
    fcb.name.length = static_cast<int32_t>(name.size());
    fcb.attributes = attribute::kCreate;
    fcb.declaration = &declaration;
    fcb.record = record.data();
    fcb.record_length = declaration.record_length;
    fcb.AddKey(prefix + ":K_ID", key_flag::kPrimary, {1});
    fcb.AddKey(prefix + ":K_NAME", key_flag::kDup | key_flag::kNoCase, {2});
    fcb.AddKey(prefix + ":K_GRP", key_flag::kDup, {3});
    fcb.AddKey(prefix + ":K_GRPRANK", key_flag::kDup, {3, -4});
  }
  ~ViewTestTable() {
    if (fcb.state() != nullptr) Destroy(fcb);
  }

  void Set(int32_t id, const std::string& text, const std::string& group, int32_t rank) {
    std::memcpy(record.data(), &id, 4);
    std::memset(record.data() + 4, ' ', 18);
    std::memcpy(record.data() + 4, text.data(), std::min<size_t>(text.size(), 12));
    std::memcpy(record.data() + 16, group.data(), std::min<size_t>(group.size(), 6));
    std::memcpy(record.data() + 22, &rank, 4);
  }
  int32_t Id() const {
    int32_t id;
    std::memcpy(&id, record.data(), 4);
    return id;
  }
};

class ViewFixture : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    table_ = std::make_unique<ViewTestTable>(driver_, PathOf("views.zph"), "things");
    PushScope(false);
    TheScopeStack().BindRecord(table_->declaration, table_->record.data(), &table_->fcb);
    ASSERT_EQ(Create(table_->fcb), 0);
    ASSERT_EQ(Open(table_->fcb, 0x42), 0);
    declaration_.primary.file = &table_->fcb;
    ClearErrors();
  }
  void TearDown() override {
    view_.reset();
    table_.reset();
    PopScope();
    ScratchFolder::TearDown();
  }

  void Add(int32_t id, const std::string& text, const std::string& group, int32_t rank = 0) {
    table_->Set(id, text, group, rank);
    ASSERT_EQ(data::Add(table_->fcb), 0);
  }

  // Six things in two groups, their names in mixed case: 1 pear, 2 Apple and
  // 5 fig are fruit, 3 leek, 4 apple and 6 bean veg.
  void AddProduce() {
    Add(1, "pear", "fruit", 3);
    Add(2, "Apple", "fruit", 5);
    Add(3, "leek", "veg", 1);
    Add(4, "apple", "veg", 7);
    Add(5, "fig", "fruit", 5);
    Add(6, "bean", "veg", 2);
  }

  View& OpenView(const std::string& filter, const std::string& order) {
    view_ = std::make_unique<View>(declaration_);
    EXPECT_EQ(view_->Open(), 0);
    view_->SetFilter(filter);
    view_->SetOrder(order);
    return *view_;
  }

  // The ids read forward (or backward) from the start until the view ends.
  std::vector<int32_t> ReadAll(View& view, bool forward = true) {
    std::vector<int32_t> ids;
    EXPECT_EQ(view.Set(), 0);
    while ((forward ? view.Next() : view.Previous()) == 0) ids.push_back(table_->Id());
    EXPECT_EQ(ErrorCode(), 33);
    return ids;
  }

  // Reset on the position of row k of ids (the view's rows in order): the
  // next read either way returns that row, the one after it its neighbour,
  // or 33 at the ends.
  void ExpectResetReads(View& view, const std::string& position, const std::vector<int32_t>& ids,
                        size_t k) {
    for (bool forward : {true, false}) {
      ASSERT_EQ(view.Reset(position), 0);
      ASSERT_EQ(forward ? view.Next() : view.Previous(), 0);
      EXPECT_EQ(table_->Id(), ids[k]);
      const bool inside = forward ? k + 1 < ids.size() : k > 0;
      const int32_t outcome = forward ? view.Next() : view.Previous();
      if (inside) {
        ASSERT_EQ(outcome, 0);
        EXPECT_EQ(table_->Id(), ids[forward ? k + 1 : k - 1]);
      } else {
        EXPECT_EQ(outcome, 33);
      }
    }
  }

  store::ZephyronDriver driver_{platform_};
  std::unique_ptr<ViewTestTable> table_;
  ViewDeclaration declaration_;
  std::unique_ptr<View> view_;
};

inline std::vector<int32_t> Reversed(std::vector<int32_t> ids) {
  std::reverse(ids.begin(), ids.end());
  return ids;
}

}  // namespace vaultara::data
