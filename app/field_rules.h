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

// The text (UTF-8) as the file keeps it, in the program's text encoding
// (that of the open file: platform::ProgramTextEncoding), or nullopt with
// *problem saying why it cannot be kept exactly: a character the file
// cannot hold (by its position), a line break in a one-line field, too long
// for the field, or blanks at its end, which the file does not keep. A field's
// room is in bytes: in a Windows-1252 file one a character, in a UTF-8 file
// one to four, so the refusal says how many characters of each kind fit. The
// problem names the field and never holds the value.
std::optional<std::string> StorableText(const TextField& field, std::string_view utf8,
                                        std::string* problem);

// The master password as the file's owner: its Windows-1252 bytes when it
// has only characters of that code page (every password of an older file
// has), else its UTF-8 bytes, so that a file is opened with the same bytes
// before the program knows how the file keeps its text. nullopt with
// *problem when it is not valid text, holds a control character or more
// than 100 bytes, or (a new one) is blank or ends in a blank.
std::optional<std::string> StorableMasterPassword(std::string_view utf8, std::string* problem);
std::optional<std::string> StorableNewMasterPassword(std::string_view utf8, std::string* problem);

// Letter case as the open file knows it: in a UTF-8 file by Unicode case
// folding, every script; in a Windows-1252 file every letter with an
// upper-case partner in that code page ("É" and "é", "Š" and "š"). Texts
// are in UTF-8.
std::string FoldCase(std::string_view utf8);
// Whether the two texts are the same after FoldCase; whether text holds part.
bool SameIgnoringCase(std::string_view a, std::string_view b);
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

// A look-up by name reads the name key from the longest beginning of the
// name in ASCII while the names there begin alike, and compares each with
// SameIgnoringCase. In a Windows-1252 file the name keys fold A to Z only
// and "alike" is A to Z folded; in a UTF-8 file the keys order names by
// their base letters, so "alike" is by base letter (data::UnicodeBeginsAlike)
// and the names beginning so lie together in the key.
std::string AsciiBeginning(std::string_view utf8);
bool BeginsAlike(std::string_view name, std::string_view beginning);

}  // namespace vaultara::app
