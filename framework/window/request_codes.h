#pragma once

#include <cstdint>

namespace vaultara::framework {

// What a caller asks of the procedure it starts (0: nothing, a plain
// window).
inline constexpr uint8_t RequestNone = 0;
inline constexpr uint8_t RequestInsert = 1;   // add a new record
inline constexpr uint8_t RequestChange = 2;   // change the current record
inline constexpr uint8_t RequestDelete = 3;   // delete the current record
inline constexpr uint8_t RequestSelect = 4;   // choose a record and return it to the caller
inline constexpr uint8_t RequestProcess = 5;  // process the records
inline constexpr uint8_t RequestView = 6;     // show the current record read-only

// What a procedure reports back (0 until it is set).
inline constexpr uint8_t ResponseNone = 0;
inline constexpr uint8_t ResponseCompleted = 1;  // the request was carried out
inline constexpr uint8_t ResponseCancelled = 2;  // the request was abandoned

// The hand-off between procedures of the user-interface thread. A caller
// sets GlobalRequest and starts a procedure; the procedure copies the request
// and clears both GlobalRequest and GlobalResponse when it starts, and leaves
// its response in GlobalResponse when it ends. GlobalNavigationRequest holds
// the toolbar button that asked a form to save and move on (0: none), for the
// browse that started the form to act on after it closes.
struct HandOff {
  uint8_t request = RequestNone;
  uint8_t response = ResponseNone;
  int32_t navigation = 0;
};

// The one hand-off of the user-interface thread.
HandOff& Global();

}  // namespace vaultara::framework
