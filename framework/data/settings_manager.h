#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vaultara::framework {

// One entry of the catalogue of sections: family, item (held escaped) and
// type, each at most 100 characters.
struct SectorEntry {
  std::string Family;
  std::string Item;
  std::string Type;
  auto operator<=>(const SectorEntry&) const = default;
};

// A list entry as StoreList writes it and FetchList reads it: one to three
// fields.
using ListEntry = std::vector<std::string>;

// Keeps framework settings in an INI-style settings file through the
// platform's profile strings: single values, lists (a count and numbered
// entries), comma-separated parts of a value, and a catalogue of the sections
// created through it, kept in the section "__Dont_Touch_Me__" of the same
// file.
//
// A file name without a folder names a file in the program's settings folder
// ($XDG_CONFIG_HOME/vaultara/, by default ~/.config/vaultara/), in lower case,
// so that "vaultara.INI" is the program's one settings file vaultara.ini; an
// empty name is the user profile. Files are created 0600. A missing or
// damaged file reads as defaults: nothing in it can make reading fail.
//
// Section and key names are cut to 63 characters and values to 1023, as the
// profile functions keep them.
class IniManager {
 public:
  static constexpr const char* kCatalogueSection = "__Dont_Touch_Me__";
  static constexpr const char* kCatalogueName = "Sectors";

  explicit IniManager(platform::Platform& platform = platform::RealPlatform());
  virtual ~IniManager() = default;
  IniManager(const IniManager&) = delete;
  IniManager& operator=(const IniManager&) = delete;

  // The value of key in section, or default_value when there is none.
  virtual std::string FetchValue(std::string_view section, std::string_view key,
                                 std::string_view default_value = {});
  // Writes the value; false when the file could not be written.
  virtual bool StoreValue(std::string_view section, std::string_view key, std::string_view value);
  virtual void InitialiseHook() {}
  virtual void ShutdownHook() {}

  // Names the file and reads the catalogue.
  void Initialise(const std::string& file_name);
  // Writes the catalogue back and forgets it.
  void Kill();

  // family "$" item (each "$" in it written "$$$") "$$" type.
  static std::string SectorName(std::string_view family, std::string_view item,
                                std::string_view type);
  // Adds the section's family, item and type to the catalogue, once.
  void RegisterSector(std::string_view sector_name);
  // The catalogue entries that match (an empty argument matches anything),
  // with their items unescaped.
  void FindSectors(std::string_view family, std::string_view item, std::string_view type,
                   std::vector<SectorEntry>* result) const;

  // Reads the list `name` of section, appending to list: entries of `fields`
  // (1 to 3) parts each. A count that is not a number reads as 0; at most
  // kMaxListEntries entries are read.
  static constexpr int kMaxListEntries = 1000;
  void FetchList(std::string_view section, std::string_view name, std::vector<ListEntry>* list,
                 int fields);
  // Writes the list: the count under `name`, each entry's fields joined by
  // "," under `name` "_" i. Numbered keys beyond the count stay in the file.
  void StoreList(std::string_view section, std::string_view name,
                 const std::vector<ListEntry>& list);
  // Part k (from 1) of the comma-separated value; a missing key reads as
  // "---Unknown---", a part the value does not have as empty.
  std::string ReadFieldValue(std::string_view section, std::string_view key, int k);

  // The file the manager reads and writes.
  const std::string& path() const { return path_; }

  std::string FileName;
  std::vector<SectorEntry> Sectors;

 private:
  platform::Platform& platform_;
  std::string path_;
};

// The folder of the program's settings: $XDG_CONFIG_HOME/vaultara, by
// default ~/.config/vaultara.
std::string SettingsFolder();

}  // namespace vaultara::framework
