/*
 * Protects a password file in place and then, unless its text is already UTF-8, rewrites it in
 * UTF-8 through a master password change to the same password.
 */
#include "app/vault/file_protection.h"

#include "app/vault/master_password_change.h"
#include "platform/protection_envelope.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/protected_store.h"

namespace vaultara::app {

ProtectionOutcome ProtectPasswordFile(platform::Platform& platform, const std::string& path,
                                      std::string_view owner, const ProtectionRequest& request) {
  ProtectionOutcome outcome;
  store::ProtectOptions options;
  options.backup_path = request.backup_path;
  options.parameters = request.parameters;
  if (!store::ProtectStoreFile(platform, path, owner, options, &outcome.problem)) return outcome;
  // Protection succeeded, so the problem text is cleared and left empty on both returns below.
  outcome.problem.clear();
  if (request.utf8) return outcome;
  // The rewrite keeps the cost of the key the protection just chose.
  std::optional<platform::Argon2Parameters> cost = request.parameters;
  platform::ProtectionEnvelope envelope;
  // When no cost was asked for, the cost just measured is read back from the protected file's
  // envelope.
  if (!cost && store::IsProtected(platform, path, &envelope)) cost = envelope.argon2;
  // owner serves as both the old and the new password, so only the text changes; a failure goes to
  // conversion_problem, because the protection already stands.
  outcome.conversion_problem = ChangeMasterPassword(platform, path, owner, owner, cost, true);
  outcome.text_converted = outcome.conversion_problem.empty();
  return outcome;
}

}  // namespace vaultara::app
