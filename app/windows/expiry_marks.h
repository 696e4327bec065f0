#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vaultara::app {

// How close an entry's expiry date is: none (no date, or further than the
// warning's days), within kExpiryWarningDays from today (today too), or
// before today.
enum class Expiry : uint8_t { kNone, kSoon, kPast };
inline constexpr int32_t kExpiryWarningDays = 14;

Expiry ExpiryOf(int32_t expires, int32_t today);
// Today's day number by the platform's local clock.
int32_t Today(platform::Platform& platform);

// The colour the list writes an entry's name in (a colour number, red in the
// low byte): red when past, amber when soon, -1 (the list's own) otherwise.
int64_t ExpiryColour(Expiry expiry);

// The view filter of the entries that are past their expiry or soon to be.
inline constexpr const char* kExpiringFilter =
    "PRO:EXPIREDATE <> 0 AND PRO:EXPIREDATE <= TODAY() + 14";

}  // namespace vaultara::app
