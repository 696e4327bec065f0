#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vaultara::app {

// One text that a person gives the password file, and what the file can
// keep of it. Every way in (the desktop's forms, every command of
// vaultara-cli, every import) reads a person's text through these rules, so
// that a value is stored exactly as given or refused with a reason: nothing
// is cut, trimmed or re-coded on the way.
struct TextField {
  std::string_view label;  // how messages name it: "name", "password"
  uint32_t bytes = 0;      // the room the file gives it
  bool secret = false;     // a message never shows its value, nor any part of it
  bool lines = false;      // may hold line breaks and tabs (notes, addresses)
};

// The fields of a password file and their room in it.
inline constexpr TextField kEntryName{"name", 60};
inline constexpr TextField kEntryUser{"user id", 255};
inline constexpr TextField kEntryPassword{"password", 255, true};
inline constexpr TextField kEntryNotes{"notes", 8000, false, true};
inline constexpr TextField kCategoryName{"category", 60};
inline constexpr TextField kCategoryDescription{"description", 100};
inline constexpr TextField kVendorName{"vendor", 60};
inline constexpr TextField kVendorAddress{"address", 500, false, true};
inline constexpr TextField kVendorPhone{"phone", 60};
inline constexpr TextField kVendorFax{"fax", 60};
inline constexpr TextField kVendorEmail{"e-mail", 60};
inline constexpr TextField kVendorUrl{"URL", 100};
inline constexpr TextField kVendorNotes{"vendor notes", 8000, false, true};
// The master password: the tables' owner, at most 100 characters.
inline constexpr TextField kMasterPassword{"master password", 100, true};
// A password file's path: its tables are named by the path and "\!" and
// the table's name, in at most 200 characters.
inline constexpr TextField kPasswordFilePath{"file name", 190};

// The text (UTF-8) as the file keeps it (Windows-1252), or nullopt with
// *problem saying why it cannot be kept exactly: a character the file
// cannot hold (by its position), a line break in a one-line field, too long
// for the field (in characters), or blanks at its end, which the file does
// not keep. The problem names the field and never holds the value.
std::optional<std::string> StorableText(const TextField& field, std::string_view utf8,
                                        std::string* problem);

// The same for a new master password, which must also not be blank.
std::optional<std::string> StorableNewMasterPassword(std::string_view utf8, std::string* problem);

// Letter case as the file's character set knows it: every letter with an
// upper-case partner in Windows-1252 ("É" and "é", "Š" and "š") is folded,
// not only A to Z. Texts are in UTF-8.
std::string FoldCase(std::string_view utf8);
// Whether the two texts are the same after FoldCase; whether text holds part.
bool SameIgnoringCase(std::string_view a, std::string_view b);
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

// The store's name keys fold A to Z only. A look-up by name that folds every
// letter reads the key from the longest beginning of the name in ASCII (on
// which both folds agree) while the names there begin alike, A to Z folded,
// and compares each with SameIgnoringCase.
std::string AsciiBeginning(std::string_view utf8);
bool BeginsAlikeInAscii(std::string_view name, std::string_view beginning);

}  // namespace vaultara::app
