#pragma once

#include <functional>

#include "store/pages/store_fault.h"

namespace vaultara::store {

// The status number of the fault that body raises, or 0 when it raises none.
inline int FaultOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const StoreFault& fault) {
    return fault.number();
  }
  return 0;
}

}  // namespace vaultara::store
