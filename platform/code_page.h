#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vaultara::platform {

// Conversions between the program's character set (Windows-1252, one byte a
// character) and the others it meets.

// Windows-1252 to code page 437 ("OEM") and back, in place. A character the
// target cannot hold becomes its closest look-alike, else '?'. Bytes 0-127
// are unchanged both ways.
void Windows1252ToOem(char* text, size_t length);
void OemToWindows1252(char* text, size_t length);
std::string Windows1252ToOem(std::string_view text);
std::string OemToWindows1252(std::string_view text);

// Windows-1252 to UTF-8 (always possible; the five unassigned bytes map to
// the C1 controls of the same value).
std::string Utf8FromWindows1252(std::string_view text);
// UTF-8 to Windows-1252; nullopt when the text is not valid UTF-8 or holds a
// character Windows-1252 cannot hold. Never stores a mangled text.
std::optional<std::string> Windows1252FromUtf8(std::string_view text);

// Whether text is well-formed UTF-8 (no stray or cut sequences, no
// surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);
// The number of characters in a UTF-8 text (the bytes that begin one).
size_t Utf8CharacterCount(std::string_view utf8);

// How the program's own texts are kept: those of the password file in use.
// Legacy files and older protected files keep Windows-1252; new files keep
// UTF-8. The program works in one at a time: it follows the file it opens.
enum class TextEncoding : uint8_t { kWindows1252, kUtf8 };
TextEncoding ProgramTextEncoding();
void SetProgramTextEncoding(TextEncoding encoding);

// While it lives, the current thread alone takes the program's text as
// encoding, whatever file is open: settings files are named and kept as
// the system names them (UTF-8), with every file and in every thread.
class ProgramTextScope {
 public:
  explicit ProgramTextScope(TextEncoding encoding);
  ~ProgramTextScope();
  ProgramTextScope(const ProgramTextScope&) = delete;
  ProgramTextScope& operator=(const ProgramTextScope&) = delete;

 private:
  std::optional<TextEncoding> previous_;
};

// UTF-8 from a text kept in a given encoding (Windows-1252 converted,
// UTF-8 as it is): for texts taken while the program worked in another
// encoding than it does now.
std::string Utf8FromText(std::string_view text, TextEncoding encoding);

// The edges' conversions: UTF-8 from the outside (the system, a terminal, a
// toolkit) as the program's text, nullopt when it is not valid UTF-8 or
// holds a character the program's text cannot; and back. With UTF-8 as the
// program's text both pass the text through untouched.
std::optional<std::string> ProgramTextFromUtf8(std::string_view utf8);
std::string Utf8FromProgramText(std::string_view text);

}  // namespace vaultara::platform
