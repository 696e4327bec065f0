/*
 * Provides the shared default KeyMaintenance, which keeps no keys.
 */
#include "store/tables/key_maintenance.h"

namespace vaultara::store {

KeyMaintenance& NoKeys() {
  static KeyMaintenance none;
  return none;
}

}  // namespace vaultara::store
