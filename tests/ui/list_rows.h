#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/queues/record_queue.h"
#include "data/values/record_declaration.h"
#include "ui/use_variable.h"

namespace vaultara::ui {

// A queue of rows for lists: a name of 20 characters, a LONG amount in
// hundredths and a LONG flag, filled from names.
struct ListRows {
  explicit ListRows(const std::vector<std::string>& names = {}) {
    layout = data::RecordDeclarationBuilder()
                 .String("Q:NAME", 20)
                 .Long("Q:AMOUNT")
                 .Long("Q:FLAG")
                 .Build();
    queue = data::CreateQueue(layout);
    for (const std::string& name : names) Add(name, 0);
  }
  void Add(const std::string& name, int32_t amount) {
    Field(0).StoreText(name);
    Field(1).StoreNumber(std::to_string(amount));
    Field(2).StoreNumber("0");
    queue->Append();
  }
  UseVariable Field(int index) {
    return UseVariable::OfField(queue->Layout(), index, queue->Buffer());
  }

  data::RecordDeclaration layout;
  std::unique_ptr<data::RecordQueue> queue;
};

}  // namespace vaultara::ui
