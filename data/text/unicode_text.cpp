#include "data/text/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <memory>
#include <vector>

#include "data/text/character_tables.h"
#include "platform/code_page.h"

namespace vaultara::data {

namespace {

struct CollatorClose {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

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
  u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), status);
  if (*status == U_BUFFER_OVERFLOW_ERROR) *status = U_ZERO_ERROR;
  if (U_FAILURE(*status)) return {};
  std::u16string text(static_cast<size_t>(length), u'\0');
  u_strFromUTF8(text.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                status);
  return text;
}

std::string Utf8Of(const std::u16string& text, UErrorCode* status) {
  int32_t size = 0;
  UErrorCode measure = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &size, reinterpret_cast<const UChar*>(text.data()),
              static_cast<int32_t>(text.size()), &measure);
  std::string out(static_cast<size_t>(size), '\0');
  u_strToUTF8(out.data(), size, nullptr, reinterpret_cast<const UChar*>(text.data()),
              static_cast<int32_t>(text.size()), status);
  return out;
}

// One of ICU's mappings of a whole text (case folding, upper or lower case),
// which may lengthen it; text that is not valid UTF-8 comes back as it is.
template <class Mapping>
std::string Mapped(std::string_view utf8, Mapping map) {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string text = Utf16(utf8, &status);
  if (U_FAILURE(status)) return std::string(utf8);
  std::u16string mapped(text.size() * 3 + 1, u'\0');
  const int32_t length =
      map(reinterpret_cast<UChar*>(mapped.data()), static_cast<int32_t>(mapped.size()),
          reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::string(utf8);
  mapped.resize(static_cast<size_t>(length));
  std::string out = Utf8Of(mapped, &status);
  return U_FAILURE(status) ? std::string(utf8) : out;
}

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
  return SortKey(utf8, ignore_case ? UCOL_SECONDARY : UCOL_TERTIARY);
}

bool UnicodeBeginsAlike(std::string_view utf8, std::string_view beginning) {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string text = Utf16(utf8, &status);
  const std::u16string part = Utf16(beginning, &status);
  UCollator* collator = CollatorFor(UCOL_PRIMARY);
  if (U_FAILURE(status) || collator == nullptr)
    return utf8.substr(0, beginning.size()) == beginning;
  if (part.empty()) return true;
  // Some beginning of text collates equal to part at primary strength. Once
  // a beginning collates after part, every longer one does too.
  for (size_t n = 1; n <= text.size(); ++n) {
    const UCollationResult r = ucol_strcoll(
        collator, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(n),
        reinterpret_cast<const UChar*>(part.data()), static_cast<int32_t>(part.size()));
    if (r == UCOL_EQUAL) return true;
    if (r == UCOL_GREATER) return false;
  }
  return false;
}

std::string UnicodeFoldCase(std::string_view utf8) {
  return Mapped(utf8,
                [](UChar* to, int32_t room, const UChar* from, int32_t length, UErrorCode* status) {
                  return u_strFoldCase(to, room, from, length, U_FOLD_CASE_DEFAULT, status);
                });
}

std::string UnicodeUpper(std::string_view utf8) {
  return Mapped(utf8,
                [](UChar* to, int32_t room, const UChar* from, int32_t length, UErrorCode* status) {
                  return u_strToUpper(to, room, from, length, "", status);
                });
}

std::string UnicodeLower(std::string_view utf8) {
  return Mapped(utf8,
                [](UChar* to, int32_t room, const UChar* from, int32_t length, UErrorCode* status) {
                  return u_strToLower(to, room, from, length, "", status);
                });
}

int UnicodeCompareBeginning(std::string_view utf8, std::string_view beginning) {
  if (UnicodeBeginsAlike(utf8, beginning)) return 0;
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = CollatorFor(UCOL_PRIMARY);
  if (collator == nullptr) return utf8 < beginning ? -1 : 1;
  const UCollationResult r =
      ucol_strcollUTF8(collator, utf8.data(), static_cast<int32_t>(utf8.size()), beginning.data(),
                       static_cast<int32_t>(beginning.size()), &status);
  if (U_FAILURE(status)) return utf8 < beginning ? -1 : 1;
  return r == UCOL_LESS ? -1 : 1;
}

std::string UnicodeLowestAlike(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string text = Utf16(utf8, &status);
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return std::string(utf8);
  std::u16string decomposed(text.size() * 4 + 1, u'\0');
  const int32_t length = unorm2_normalize(nfd, reinterpret_cast<const UChar*>(text.data()),
                                          static_cast<int32_t>(text.size()),
                                          reinterpret_cast<UChar*>(decomposed.data()),
                                          static_cast<int32_t>(decomposed.size()), &status);
  if (U_FAILURE(status)) return std::string(utf8);
  decomposed.resize(static_cast<size_t>(length));
  std::u16string bare;
  for (const char16_t unit : decomposed) {
    // The combining marks of the BMP are whole code units.
    if (u_charType(unit) != U_NON_SPACING_MARK) bare += unit;
  }
  const std::string stripped = Utf8Of(bare, &status);
  return U_FAILURE(status) ? std::string(utf8) : UnicodeLower(stripped);
}

bool ProgramTextIsUtf8() {
  return platform::ProgramTextEncoding() == platform::TextEncoding::kUtf8;
}

int CompareProgramText(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  if (!ProgramTextIsUtf8()) return CompareBlankPadded(a, b);
  a = WithoutTrailingBlanks(a);
  b = WithoutTrailingBlanks(b);
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = CollatorFor(UCOL_TERTIARY);
  if (collator == nullptr) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  const UCollationResult r = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()),
                                              b.data(), static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string ProgramTextUpper(std::string_view text) {
  return ProgramTextIsUtf8() ? UnicodeUpper(text) : ToUpper(text);
}

std::string ProgramTextLower(std::string_view text) {
  return ProgramTextIsUtf8() ? UnicodeLower(text) : ToLower(text);
}

}  // namespace vaultara::data
