#include "app/field_rules.h"

#include <cctype>

#include "platform/code_page.h"
#include "platform/text_rules.h"

namespace vaultara::app {

namespace {

// The number of characters in a UTF-8 text (bytes that begin one).
size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8) count += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return count;
}

std::string Named(const TextField& field, const std::string& what) {
  return std::string(field.label) + ": " + what;
}

}  // namespace

std::optional<std::string> StorableText(const TextField& field, std::string_view utf8,
                                        std::string* problem) {
  size_t position = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<uint8_t>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;
    ++position;
    const bool line_break = byte == '\n' || byte == '\r' || byte == '\t';
    if (byte == 0 || (byte < 0x20 && !line_break) || (line_break && !field.lines)) {
      *problem = Named(field, "character " + std::to_string(position) +
                                  (line_break ? " is a line break or tab, which this field "
                                                "cannot hold"
                                              : " is a control character"));
      return std::nullopt;
    }
  }
  std::optional<std::string> stored = platform::Windows1252FromUtf8(utf8);
  if (!stored) {
    // Find the first character the code page lacks, to name its position.
    size_t at = 0;
    position = 0;
    while (at < utf8.size()) {
      size_t end = at + 1;
      while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) ++end;
      ++position;
      if (!platform::Windows1252FromUtf8(utf8.substr(at, end - at))) break;
      at = end;
    }
    *problem = Named(field, "character " + std::to_string(position) +
                                " cannot be kept in a password file (it keeps the letters of "
                                "Western European languages)");
    return std::nullopt;
  }
  if (stored->size() > field.bytes) {
    *problem = Named(field, std::to_string(CharacterCount(utf8)) + " characters, at most " +
                                std::to_string(field.bytes));
    return std::nullopt;
  }
  if (!stored->empty() && stored->back() == ' ') {
    *problem = Named(field, "ends in a blank, which a password file does not keep");
    return std::nullopt;
  }
  return stored;
}

std::optional<std::string> StorableNewMasterPassword(std::string_view utf8, std::string* problem) {
  if (utf8.find_first_not_of(' ') == std::string_view::npos) {
    *problem = Named(kMasterPassword, "must not be blank");
    return std::nullopt;
  }
  return StorableText(kMasterPassword, utf8, problem);
}

std::string FoldCase(std::string_view utf8) {
  // Characters the code page has are folded by its case rules; the others
  // (none of which the file keeps) pass as they are.
  std::string folded;
  folded.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    size_t end = at + 1;
    while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) ++end;
    const std::string_view one = utf8.substr(at, end - at);
    std::optional<std::string> code = platform::Windows1252FromUtf8(one);
    if (code && code->size() == 1) {
      folded += platform::Utf8FromWindows1252(std::string(1, platform::ToLower((*code)[0])));
    } else {
      folded += one;
    }
    at = end;
  }
  return folded;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return FoldCase(text).find(FoldCase(part)) != std::string::npos;
}

std::string AsciiBeginning(std::string_view utf8) {
  size_t end = 0;
  while (end < utf8.size() && static_cast<uint8_t>(utf8[end]) < 0x80) ++end;
  return std::string(utf8.substr(0, end));
}

bool BeginsAlikeInAscii(std::string_view name, std::string_view beginning) {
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
