/*
 * Keeps each file's list of notification objects free of duplicates. It also tells an object when
 * it joins or leaves that list: each change that really happens is followed by one kAttachNotice
 * call to that object.
 */
#include "data/files/file_callback.h"

#include <algorithm>

#include "data/files/file_control_block.h"

namespace vaultara::data {
namespace {

// The object's answer is dropped, and so is anything it writes into the two error buffers.
void Notice(FileControlBlock& file, FileCallbackInterface& callback, int32_t attached) {
  OperationCall details;
  details.op = Op::kAttachNotice;
  details.file = &file;
  details.number = attached;
  std::string file_error;
  std::string file_error_code;
  callback.OperationStarting(Op::kAttachNotice, details, &file_error, &file_error_code);
}

}  // namespace

void AttachCallback(FileControlBlock& file, FileCallbackInterface& callback) {
  auto& list = file.callbacks;
  if (std::find(list.begin(), list.end(), &callback) != list.end()) return;
  list.push_back(&callback);
  Notice(file, callback, 1);
}

void DetachCallback(FileControlBlock& file, FileCallbackInterface& callback) {
  auto& list = file.callbacks;
  auto it = std::find(list.begin(), list.end(), &callback);
  if (it == list.end()) return;
  list.erase(it);
  Notice(file, callback, 0);
}

}  // namespace vaultara::data
