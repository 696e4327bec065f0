#pragma once

#include <cstdint>
#include <functional>

#include "ui/use_variable.h"

namespace vaultara::data {
class RecordQueue;
}

namespace vaultara::ui {

// The fields of one row while a list reads it, numbered from 1.
class ListRow {
 public:
  virtual ~ListRow() = default;
  // Field n of the row; unbound when the row has no such field.
  virtual UseVariable Field(int32_t n) const = 0;
};

// Where a list takes its rows from. Reading a row leaves the source as the
// program had it.
class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual int32_t RowCount() const = 0;
  virtual int32_t FieldCount() const = 0;
  // Calls read with row (from 1) while it is readable; does nothing for a
  // row that does not exist.
  virtual void ReadRow(int32_t row, const std::function<void(const ListRow&)>& read) = 0;
};

// The rows of an in-memory queue. Reading a row fetches it into the queue's
// shared buffer and then puts back the buffer, the queue's current entry and
// the error state, so that drawing and searching never disturb the program.
class QueueListSource : public ListSource {
 public:
  explicit QueueListSource(data::RecordQueue* queue) : queue_(queue) {}
  int32_t RowCount() const override;
  int32_t FieldCount() const override;
  void ReadRow(int32_t row, const std::function<void(const ListRow&)>& read) override;
  data::RecordQueue* queue() const { return queue_; }

 private:
  data::RecordQueue* queue_;
};

}  // namespace vaultara::ui
