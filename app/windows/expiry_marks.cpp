/*
 * Sorts an entry's expiry day number against today's into past, soon or none, and picks the colour
 * the list shows for each.
 */
#include "app/windows/expiry_marks.h"

#include "data/pictures/date_time.h"

namespace vaultara::app {

Expiry ExpiryOf(int32_t expires, int32_t today) {
  if (expires == 0) return Expiry::kNone;
  if (expires < today) return Expiry::kPast;
  // With today 100, an expiry of 114 is soon and 115 is none; an expiry of 0 means no date.
  return expires <= today + kExpiryWarningDays ? Expiry::kSoon : Expiry::kNone;
}

int32_t Today(platform::Platform& platform) {
  const platform::LocalTime now = platform.Now();
  return data::DayNumber(now.year, now.month, now.day);
}

int64_t ExpiryColour(Expiry expiry) {
  switch (expiry) {
    case Expiry::kPast:
      return 0x0000C0;  // dark red
    case Expiry::kSoon:
      return 0x0070B0;  // amber
    case Expiry::kNone:
      break;
  }
  // Reached for kNone only.
  return -1;
}

}  // namespace vaultara::app
