/*
 * Reads a call's text arguments, giving an empty string past the end.
 */
#include "data/files/operation_call.h"

namespace vaultara::data {

const std::string& OperationCall::text(size_t i) const {
  static const std::string kEmpty;
  return i < texts.size() ? texts[i] : kEmpty;
}

}  // namespace vaultara::data
