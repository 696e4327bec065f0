/*
 * Supplies one shared LockProtocol whose calls take no locks.
 */
#include "store/pages/lock_protocol.h"

namespace vaultara::store {

LockProtocol& NoLocks() {
  static LockProtocol none;
  return none;
}

}  // namespace vaultara::store
