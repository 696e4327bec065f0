/*
 * Checks and converts the text a person gives so that the open file can keep it exactly.
 * StorableText first refuses control characters and unwanted line breaks, then checks the text's
 * validity and its size in the file's encoding, and last refuses a trailing blank. Each refusal is
 * a message built by Named from the field's label and a character position, never from the value.
 * The master-password checks try Windows-1252 first and fall back to UTF-8. The case helpers pick
 * Unicode or code-page rules by the program's encoding at each call.
 */
#include "app/field_rules.h"

#include <cctype>

#include "data/text/unicode_text.h"
#include "platform/code_page.h"
#include "platform/text_rules.h"

namespace vaultara::app {

namespace {

using platform::TextEncoding;

bool InUtf8() { return platform::ProgramTextEncoding() == TextEncoding::kUtf8; }

std::string Named(const TextField& field, const std::string& what) {
  return std::string(field.label) + ": " + what;
}

// The end of the UTF-8 character that begins at utf8[at].
size_t CharacterEnd(std::string_view utf8, size_t at) {
  // Skips continuation bytes (10xxxxxx). A stray continuation byte still advances one byte, so
  // loops over a malformed text end.
  size_t end = at + 1;
  while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) ++end;
  return end;
}

// The position (from 1) of the first character that keep refuses.
template <typename Keeps>
size_t FirstRefused(std::string_view utf8, Keeps keep) {
  // Counts characters up to and including the refused one: "ab\xff" gives 3. If none is refused,
  // it gives the character count.
  size_t position = 0;
  for (size_t at = 0; at < utf8.size(); at = CharacterEnd(utf8, at)) {
    ++position;
    if (!keep(utf8.substr(at, CharacterEnd(utf8, at) - at))) break;
  }
  return position;
}

// A control character, or a line break or tab where the field takes none.
bool RefusesControls(const TextField& field, std::string_view utf8, std::string* problem) {
  size_t position = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<uint8_t>(utf8[i]);
    // Continuation bytes are not counted, so positions are in characters, not bytes.
    if ((byte & 0xC0) == 0x80) continue;
    ++position;
    const bool line_break = byte == '\n' || byte == '\r' || byte == '\t';
    // NUL is refused in every field; line feed, carriage return and tab only where the field has
    // lines.
    if (byte == 0 || (byte < 0x20 && !line_break) || (line_break && !field.lines)) {
      *problem = Named(field, "character " + std::to_string(position) +
                                  (line_break ? " is a line break or tab, which this field "
                                                "cannot hold"
                                              : " is a control character"));
      return true;
    }
  }
  return false;
}

// What a field of so many bytes holds, in characters a person counts.
std::string RoomInCharacters(uint32_t bytes) {
  // Divides by the bytes a character of each kind takes in UTF-8: 60 bytes give 60, 30, 20 and 15.
  return std::to_string(bytes) + " letters A to Z, " + std::to_string(bytes / 2) +
         " accented, Greek, Cyrillic, Hebrew or Arabic letters, " + std::to_string(bytes / 3) +
         " Chinese or Japanese characters, or " + std::to_string(bytes / 4) + " emoji";
}

std::optional<std::string> Utf8Text(const TextField& field, std::string_view utf8,
                                    std::string* problem) {
  if (!platform::IsUtf8(utf8)) {
    *problem =
        Named(field, "character " +
                         std::to_string(FirstRefused(
                             utf8, [](std::string_view one) { return platform::IsUtf8(one); })) +
                         " is not valid text");
    return std::nullopt;
  }
  const size_t characters = platform::Utf8CharacterCount(utf8);
  // Only when every character is a single byte does the message speak in characters: 61 ASCII
  // letters in a name give "61 characters, at most 60".
  if (utf8.size() > field.bytes && characters == utf8.size()) {
    // One byte a character: the room is the count of characters.
    *problem = Named(
        field, std::to_string(characters) + " characters, at most " + std::to_string(field.bytes));
    return std::nullopt;
  }
  if (utf8.size() > field.bytes) {
    *problem =
        Named(field, "too long: its " + std::to_string(characters) + " characters take " +
                         std::to_string(utf8.size()) + " bytes, and it holds " +
                         std::to_string(field.bytes) + " (" + RoomInCharacters(field.bytes) + ")");
    return std::nullopt;
  }
  return std::string(utf8);
}

std::optional<std::string> Windows1252Text(const TextField& field, std::string_view utf8,
                                           std::string* problem) {
  std::optional<std::string> stored = platform::Windows1252FromUtf8(utf8);
  if (!stored) {
    // Converting the whole text only says it failed, so each character is tried alone to find
    // where.
    const size_t position = FirstRefused(
        utf8, [](std::string_view one) { return platform::Windows1252FromUtf8(one).has_value(); });
    *problem = Named(field, "character " + std::to_string(position) +
                                " cannot be kept in a password file (it keeps the letters of "
                                "Western European languages)");
    return std::nullopt;
  }
  // Windows-1252 has one byte a character, so the byte limit is also the character limit.
  if (stored->size() > field.bytes) {
    *problem = Named(field, std::to_string(platform::Utf8CharacterCount(utf8)) +
                                " characters, at most " + std::to_string(field.bytes));
    return std::nullopt;
  }
  return stored;
}

}  // namespace

std::optional<std::string> StorableText(const TextField& field, std::string_view utf8,
                                        std::string* problem) {
  if (RefusesControls(field, utf8, problem)) return std::nullopt;
  std::optional<std::string> stored =
      InUtf8() ? Utf8Text(field, utf8, problem) : Windows1252Text(field, utf8, problem);
  // Checked on the stored bytes: the blank is the same byte in both encodings. An empty value
  // passes.
  if (stored && !stored->empty() && stored->back() == ' ') {
    *problem = Named(field, "ends in a blank, which a password file does not keep");
    return std::nullopt;
  }
  return stored;
}

std::optional<std::string> StorableMasterPassword(std::string_view utf8, std::string* problem) {
  if (RefusesControls(kMasterPassword, utf8, problem)) return std::nullopt;
  std::optional<std::string> owner = platform::Windows1252FromUtf8(utf8);
  // Utf8Text runs only when the code page cannot hold the text. Its refusal has already set
  // *problem.
  if (!owner) owner = Utf8Text(kMasterPassword, utf8, problem);
  // The Windows-1252 path has no size check of its own, so the limit is applied here to both
  // paths.
  if (owner && owner->size() > kMasterPassword.bytes) {
    *problem =
        Named(kMasterPassword, std::to_string(platform::Utf8CharacterCount(utf8)) +
                                   " characters, at most " + std::to_string(kMasterPassword.bytes));
    return std::nullopt;
  }
  return owner;
}

std::optional<std::string> StorableNewMasterPassword(std::string_view utf8, std::string* problem) {
  // Refuses an empty text as well as an all-blank one. So owner, when set, is not empty and back()
  // below has a character.
  if (utf8.find_first_not_of(' ') == std::string_view::npos) {
    *problem = Named(kMasterPassword, "must not be blank");
    return std::nullopt;
  }
  std::optional<std::string> owner = StorableMasterPassword(utf8, problem);
  if (owner && owner->back() == ' ') {
    *problem = Named(kMasterPassword, "ends in a blank, which a password file does not keep");
    return std::nullopt;
  }
  return owner;
}

std::string FoldCase(std::string_view utf8) {
  if (InUtf8()) return data::UnicodeFoldCase(utf8);
  // Characters the code page has are folded by its case rules; the others
  // (none of which the file keeps) pass as they are.
  std::string folded;
  folded.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size(); at = CharacterEnd(utf8, at)) {
    const std::string_view one = utf8.substr(at, CharacterEnd(utf8, at) - at);
    std::optional<std::string> code = platform::Windows1252FromUtf8(one);
    // Only a character the code page holds in one byte is lowered, then turned back into UTF-8.
    if (code && code->size() == 1) {
      folded += platform::Utf8FromWindows1252(std::string(1, platform::ToLower((*code)[0])));
    } else {
      folded += one;
    }
  }
  return folded;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return FoldCase(text).find(FoldCase(part)) != std::string::npos;
}

// Stops at the first non-ASCII byte: "Café" gives "Caf".
std::string AsciiBeginning(std::string_view utf8) {
  size_t end = 0;
  while (end < utf8.size() && static_cast<uint8_t>(utf8[end]) < 0x80) ++end;
  return std::string(utf8.substr(0, end));
}

bool BeginsAlike(std::string_view name, std::string_view beginning) {
  if (InUtf8()) return data::UnicodeBeginsAlike(name, beginning);
  // A name shorter than the beginning never matches. Bytes are compared after std::tolower.
  if (name.size() < beginning.size()) return false;
  for (size_t i = 0; i < beginning.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        std::tolower(static_cast<unsigned char>(beginning[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace vaultara::app
