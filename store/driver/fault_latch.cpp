/*
 * Builds the text and the error code under which an internal store fault reaches the program. The
 * message comes from replaceable runtime text, with fixed fallbacks when there is none or it is
 * empty. A changed protected file is described with the platform's own text, first letter
 * capitalised. AdmittedAfterFault lets only CLOSE and NAME through while a fault is latched, and
 * reports the latched status for every other op.
 */
#include "store/driver/fault_latch.h"

#include <cctype>

#include "data/errors/error_state.h"
#include "data/text/replacement_texts.h"
#include "platform/protected_file.h"
#include "store/pages/status_numbers.h"

namespace vaultara::store {

namespace {

constexpr int32_t kFaultMessageNumber = 4101;

}  // namespace

std::string FaultMessage() {
  if (const std::string* text = data::FindReplacementText(kFaultMessageNumber)) return *text;
  return "Possible data corruption in file";
}

std::string FaultFileErrorText() {
  std::string message = FaultMessage();
  return message.empty() ? "Zephyron File Driver Error" : message;
}

namespace {

// A protected file's unit that failed its check is no damage of the store's
// own making: it is said for what it is.
std::string TextOf(int status) {
  // Any status other than kFileChanged gets the general fault text.
  if (status != status::kFileChanged) return FaultFileErrorText();
  std::string text = platform::kChangedFileText;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string FatalFaultText(int status) {
  // Example: status 12 gives the fault message followed by " (12)".
  return (status == status::kFileChanged ? TextOf(status) : FaultMessage()) + " (" +
         std::to_string(status) + ")";
}

int32_t ReportFault(int status) {
  data::PostFileError(std::to_string(status), TextOf(status));
  return kFaultError;
}

bool AdmittedAfterFault(int latched, data::Op op, int32_t* error) {
  if (latched == 0 || op == data::Op::kClose || op == data::Op::kName) return true;
  *error = ReportFault(latched);
  return false;
}

}  // namespace vaultara::store
