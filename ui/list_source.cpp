/*
 * Presents an in-memory record queue as list rows. ReadRow fetches the requested row into the
 * queue's shared record buffer, hands the caller a QueueRow that reads fields from that buffer,
 * and afterwards restores the previous entry, the buffer bytes and the error state.
 */
#include "ui/list_source.h"

#include <string>

#include "data/errors/error_state.h"
#include "data/queues/record_queue.h"

namespace vaultara::ui {

int32_t QueueListSource::RowCount() const { return queue_ ? queue_->Count() : 0; }

int32_t QueueListSource::FieldCount() const { return queue_ ? queue_->FieldCount() : 0; }

namespace {

class QueueRow : public ListRow {
 public:
  explicit QueueRow(data::RecordQueue* queue) : queue_(queue) {}
  UseVariable Field(int32_t n) const override {
    // List fields count from 1, while the layout indexes from 0.
    return UseVariable::OfField(queue_->Layout(), n - 1, queue_->Buffer());
  }

 private:
  data::RecordQueue* queue_;
};

}  // namespace

void QueueListSource::ReadRow(int32_t row, const std::function<void(const ListRow&)>& read) {
  if (!queue_ || !queue_->Buffer() || row < 1 || row > queue_->Count()) return;
  data::PushErrors();
  // FetchAt overwrites the shared buffer, so its bytes are copied first.
  std::string saved(queue_->Buffer(), queue_->RecordSize());
  int32_t current = queue_->CurrentPosition();
  queue_->FetchAt(row);
  read(QueueRow(queue_));
  queue_->FetchAt(current);  // 0 leaves no entry current, as before
  // Refetching the old entry is not enough: this copies back whatever the buffer held, including
  // changes not yet stored.
  saved.copy(queue_->Buffer(), saved.size());
  data::PopErrors();
}

}  // namespace vaultara::ui
