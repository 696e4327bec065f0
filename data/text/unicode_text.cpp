/*
 * Collates and folds UTF-8 text with ICU's root collation. Each entry point converts its text to
 * UTF-16 with Utf16. Collation takes a per-thread collator of the needed strength from
 * CollatorFor. UnicodeCollationKey builds byte-comparable sort keys, UnicodeBeginsAlike matches
 * beginnings at primary strength, and UnicodeFoldCase folds case. When conversion fails, or no
 * collator could be opened, each falls back to the raw bytes or to the input unchanged.
 */
#include "data/text/unicode_text.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <memory>
#include <vector>

namespace vaultara::data {

namespace {

struct CollatorClose {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

// The empty locale name opens the root collation. A failed open gives null, which callers check
// before use.
Collator OpenCollator(UCollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  Collator collator(ucol_open("", &status));
  if (U_FAILURE(status)) return nullptr;
  ucol_setStrength(collator.get(), strength);
  return collator;
}

// One collator per strength and thread: ICU's collators are not to be shared
// by threads that change them, and opening one costs far more than a key.
UCollator* CollatorFor(UCollationStrength strength) {
  thread_local Collator secondary = OpenCollator(UCOL_SECONDARY);
  thread_local Collator tertiary = OpenCollator(UCOL_TERTIARY);
  thread_local Collator primary = OpenCollator(UCOL_PRIMARY);
  // Any strength other than primary and secondary, quaternary included, gets the tertiary
  // collator.
  switch (strength) {
    case UCOL_PRIMARY:
      return primary.get();
    case UCOL_SECONDARY:
      return secondary.get();
    default:
      return tertiary.get();
  }
}

std::u16string Utf16(std::string_view utf8, UErrorCode* status) {
  int32_t length = 0;
  // The first call, with no buffer, only measures, and its buffer-overflow status is expected and
  // cleared. Invalid UTF-8 leaves a real failure instead, and the result is empty.
  u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), status);
  if (*status == U_BUFFER_OVERFLOW_ERROR) *status = U_ZERO_ERROR;
  if (U_FAILURE(*status)) return {};
  std::u16string text(static_cast<size_t>(length), u'\0');
  u_strFromUTF8(text.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                status);
  return text;
}

// Only spaces count as blanks here, so "abc  " and "abc" get the same key, but "abc" followed by a
// tab does not.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string SortKey(std::string_view utf8, UCollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string text = Utf16(WithoutTrailingBlanks(utf8), &status);
  UCollator* collator = CollatorFor(strength);
  if (U_FAILURE(status) || collator == nullptr) {
    // Malformed text (never stored by the program): its bytes keep an order.
    std::string raw(WithoutTrailingBlanks(utf8));
    for (char& c : raw) c = c == '\0' ? '\1' : c;
    return raw;
  }
  // The buffer size is a first guess. When ucol_getSortKey reports a longer key, the buffer grows
  // to exactly that length and the key is built again.
  std::vector<uint8_t> key(text.size() * 4 + 16);
  for (;;) {
    const int32_t length = ucol_getSortKey(collator, reinterpret_cast<const UChar*>(text.data()),
                                           static_cast<int32_t>(text.size()), key.data(),
                                           static_cast<int32_t>(key.size()));
    if (static_cast<size_t>(length) <= key.size()) {
      // The key ends in its zero terminator, which padding supplies anyway.
      return std::string(reinterpret_cast<const char*>(key.data()),
                         static_cast<size_t>(length > 0 ? length - 1 : 0));
    }
    key.resize(static_cast<size_t>(length));
  }
}

}  // namespace

std::string UnicodeCollationKey(std::string_view utf8, bool ignore_case) {
  // Secondary strength still tells accents apart but not case; tertiary tells both apart.
  return SortKey(utf8, ignore_case ? UCOL_SECONDARY : UCOL_TERTIARY);
}

bool UnicodeBeginsAlike(std::string_view utf8, std::string_view beginning) {
  UErrorCode status = U_ZERO_ERROR;
  // Both conversions share one status, so a failure in either sends the call to the plain
  // byte-prefix comparison.
  const std::u16string text = Utf16(utf8, &status);
  const std::u16string part = Utf16(beginning, &status);
  UCollator* collator = CollatorFor(UCOL_PRIMARY);
  if (U_FAILURE(status) || collator == nullptr)
    return utf8.substr(0, beginning.size()) == beginning;
  if (part.empty()) return true;
  // Some beginning of text collates equal to part at primary strength. Once
  // a beginning collates after part, every longer one does too.
  for (size_t n = 1; n <= text.size(); ++n) {
    // n counts UTF-16 units. Example: for text "Éclair" and part "ec", "É" sorts before "ec". Then
    // "Éc" equals "ec" at primary strength, which ignores accents and case, so the result is true.
    const UCollationResult r = ucol_strcoll(
        collator, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(n),
        reinterpret_cast<const UChar*>(part.data()), static_cast<int32_t>(part.size()));
    if (r == UCOL_EQUAL) return true;
    if (r == UCOL_GREATER) return false;
  }
  return false;
}

std::string UnicodeFoldCase(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string text = Utf16(utf8, &status);
  if (U_FAILURE(status)) return std::string(utf8);
  // The buffer holds three output units per input unit plus one, because full case folding can
  // lengthen text (ß becomes ss).
  std::u16string folded(text.size() * 3 + 1, u'\0');
  const int32_t length =
      u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                    reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                    U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return std::string(utf8);
  folded.resize(static_cast<size_t>(length));
  int32_t size = 0;
  // The measuring call reports buffer overflow by design. So it gets its own status, kept apart
  // from the one the final conversion is judged by.
  UErrorCode measure = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &size, reinterpret_cast<const UChar*>(folded.data()), length, &measure);
  std::string out(static_cast<size_t>(size), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), size, nullptr, reinterpret_cast<const UChar*>(folded.data()), length,
              &status);
  return U_FAILURE(status) ? std::string(utf8) : out;
}

}  // namespace vaultara::data
