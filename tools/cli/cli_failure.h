#pragma once

#include "app/vault/vault_failure.h"

namespace vaultara::cli {

// A command that cannot go on: the tool prints what() (unless empty: the
// framework has shown the message already) on standard error and exits
// with status 1.
using CliFailure = app::VaultFailure;

// A command used wrongly (a missing or contradictory option): exit status 2.
using CliMisuse = app::VaultMisuse;

}  // namespace vaultara::cli
