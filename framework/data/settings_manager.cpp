/*
 * Reads and writes settings with the platform's profile-string calls on one file whose path
 * Initialise fixes, and keeps an in-memory catalogue of sections that stays sorted and holds no
 * duplicates. Initialise must run first: it sets path_, empties Sectors, calls InitialiseHook and
 * loads the catalogue with FetchList, while Kill writes it back with StoreList. A list is stored
 * as a count under its name plus keys name_1, name_2 and so on, each holding a comma-joined entry
 * that ReadFieldValue splits again. A section name joins family, item and type with "$" and "$$",
 * and RegisterSector parses such a name back into a catalogue entry.
 */
#include "framework/data/settings_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "data/text/text_variable.h"
#include "framework/data/trimmed_text.h"
#include "platform/profile_strings.h"

namespace vaultara::framework {

namespace {

// Lengths that section and key names, values, file names, catalogue fields, joined list entries
// and read field values are cut to.
constexpr size_t kNameLimit = 63;
constexpr size_t kValueLimit = 1023;
constexpr size_t kFileNameLimit = 259;
constexpr size_t kSectorFieldLimit = 100;
constexpr size_t kListValueLimit = 5000;
constexpr size_t kFieldValueLimit = 1000;
constexpr std::string_view kUnknown = "---Unknown---";

// Replaces every occurrence of from without overlap, resuming the search after each match, so
// ReplaceAll("a$b", "$", "$$$") gives "a$$$b". Every caller here passes a nonempty from.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  for (size_t found; (found = text.find(from, at)) != std::string_view::npos;) {
    out.append(text.substr(at, found - at)).append(to);
    at = found + from.size();
  }
  return out.append(text.substr(at));
}

}  // namespace

std::string SettingsFolder() {
  // The user profile lies in the settings folder.
  const std::string profile = platform::UserProfilePath();
  // Cuts at the last '/', so a profile at a/b/file.ini gives a/b; with no '/', rfind gives npos
  // and substr(0, npos) keeps the whole path.
  return profile.substr(0, profile.rfind('/'));
}

IniManager::IniManager(platform::Platform& platform) : platform_(platform) {}

std::string IniManager::FetchValue(std::string_view section, std::string_view key,
                                   std::string_view default_value) {
  // Section and key lose their trailing blanks and are cut to 63 characters; the default loses
  // only its trailing blanks.
  return platform::GetProfileString(platform_, path_, TrimmedTo(section, kNameLimit),
                                    TrimmedTo(key, kNameLimit), data::TrimRight(default_value));
}

bool IniManager::StoreValue(std::string_view section, std::string_view key,
                            std::string_view value) {
  // The value is cut to 1023 characters but not trimmed, so trailing blanks are written as given;
  // the result is true only when the platform call returns kOk.
  const std::string kept(value.substr(0, std::min(value.size(), kValueLimit)));
  return platform::WriteProfileString(platform_, path_, TrimmedTo(section, kNameLimit),
                                      TrimmedTo(key, kNameLimit), kept) == platform::syserr::kOk;
}

void IniManager::Initialise(const std::string& file_name) {
  // The name is cut to 259 characters before the path is chosen from it.
  FileName = file_name.substr(0, std::min(file_name.size(), kFileNameLimit));
  if (FileName.empty()) {
    path_ = platform::UserProfilePath();
  } else if (FileName.find('/') == std::string::npos) {
    // Only a bare name is lowercased and placed in the settings folder; a name with a '/' is used
    // exactly as given.
    std::string lower = FileName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    path_ = SettingsFolder() + "/" + lower;
  } else {
    path_ = FileName;
  }
  // Emptying Sectors first lets Initialise run again for another file without mixing the two
  // catalogues.
  Sectors.clear();
  InitialiseHook();
  std::vector<ListEntry> catalogue;
  FetchList(kCatalogueSection, kCatalogueName, &catalogue, 3);
  for (const ListEntry& e : catalogue) {
    SectorEntry sector{TrimmedTo(e[0], kSectorFieldLimit), TrimmedTo(e[1], kSectorFieldLimit),
                       TrimmedTo(e[2], kSectorFieldLimit)};
    // Inserting at lower_bound keeps Sectors sorted by the defaulted comparison (family, then
    // item, then type) and skips an entry that is already there, so a line repeated in the file
    // becomes one entry.
    auto at = std::lower_bound(Sectors.begin(), Sectors.end(), sector);
    if (at == Sectors.end() || *at != sector) Sectors.insert(at, std::move(sector));
  }
}

void IniManager::Kill() {
  std::vector<ListEntry> catalogue;
  // Fields are written in the same family, item, type order in which Initialise reads them.
  for (const SectorEntry& s : Sectors) catalogue.push_back({s.Family, s.Item, s.Type});
  // With an empty path_ nothing is written, but the catalogue is still forgotten.
  if (!path_.empty()) StoreList(kCatalogueSection, kCatalogueName, catalogue);
  Sectors.clear();
}

std::string IniManager::SectorName(std::string_view family, std::string_view item,
                                   std::string_view type) {
  // Example: family "F", item "a$b" and type "T" give "F$a$$$b$$T".
  return std::string(family) + "$" + ReplaceAll(item, "$", "$$$") + "$$" + std::string(type);
}

void IniManager::RegisterSector(std::string_view sector_name) {
  const size_t first = sector_name.find('$');
  // A name with no '$', or with no "$$" separator after its first '$', is ignored.
  if (first == std::string_view::npos) return;
  // The separator is the first "$$" not followed by another "$" (a "$$$"
  // belongs to the escaped item).
  size_t separator = std::string_view::npos;
  // Trace for "F$a$$$b$$T": first is 1, the scan starts at 2, the "$$$" at 3 makes at jump to 6,
  // and the "$$" at 7 is followed by 'T', so it is the separator, giving the item "a$$$b" and the
  // type "T".
  for (size_t at = first + 1; at + 1 < sector_name.size();) {
    if (sector_name[at] == '$' && sector_name[at + 1] == '$') {
      if (at + 2 < sector_name.size() && sector_name[at + 2] == '$') {
        at += 3;
        continue;
      }
      separator = at;
      break;
    }
    ++at;
  }
  if (separator == std::string_view::npos) return;
  SectorEntry sector{
      TrimmedTo(sector_name.substr(0, first), kSectorFieldLimit),
      TrimmedTo(sector_name.substr(first + 1, separator - first - 1), kSectorFieldLimit),
      TrimmedTo(sector_name.substr(separator + 2), kSectorFieldLimit)};
  auto at = std::lower_bound(Sectors.begin(), Sectors.end(), sector);
  if (at == Sectors.end() || *at != sector) Sectors.insert(at, std::move(sector));
}

void IniManager::FindSectors(std::string_view family, std::string_view item, std::string_view type,
                             std::vector<SectorEntry>* result) const {
  // The result is cleared first, whereas FetchList appends to its list.
  result->clear();
  // The item to look for is escaped so that it compares with the stored escaped items.
  const std::string escaped = ReplaceAll(item, "$", "$$$");
  for (const SectorEntry& s : Sectors) {
    if (!family.empty() && s.Family != family) continue;
    if (!item.empty() && s.Item != escaped) continue;
    if (!type.empty() && s.Type != type) continue;
    result->push_back({s.Family, ReplaceAll(s.Item, "$$$", "$"), s.Type});
  }
}

void IniManager::StoreList(std::string_view section, std::string_view name,
                           const std::vector<ListEntry>& list) {
  const std::string key(data::TrimRight(name));
  // The count goes under the bare key and the entries go under key_1 to key_n.
  StoreValue(section, key, std::to_string(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    std::string value;
    for (size_t f = 0; f < list[i].size() && f < 3; ++f) {
      if (f > 0) value += ",";
      value += list[i][f];
    }
    // StoreValue then cuts what it writes to 1023 characters.
    if (value.size() > kListValueLimit) value.resize(kListValueLimit);
    StoreValue(section, key + "_" + std::to_string(i + 1), value);
  }
}

void IniManager::FetchList(std::string_view section, std::string_view name,
                           std::vector<ListEntry>* list, int fields) {
  const std::string key(data::TrimRight(name));
  const std::string count_text = FetchValue(section, key, "");
  int count = 0;
  const char* begin = count_text.data();
  // from_chars leaves count at 0 when the text does not start with a number; "12x" reads as 12.
  std::from_chars(begin, begin + count_text.size(), count);
  // A negative count reads no entries, and a count above 1000 reads the first 1000.
  count = std::clamp(count, 0, kMaxListEntries);
  fields = std::clamp(fields, 1, 3);
  for (int i = 1; i <= count; ++i) {
    ListEntry entry;
    for (int f = 1; f <= fields; ++f) {
      // Each part calls ReadFieldValue, which fetches the whole value again, so a three-part entry
      // costs three reads.
      entry.push_back(ReadFieldValue(section, key + "_" + std::to_string(i), f));
    }
    list->push_back(std::move(entry));
  }
}

std::string IniManager::ReadFieldValue(std::string_view section, std::string_view key, int k) {
  // A missing key gives "---Unknown---", which has no comma, so part 1 is that text and parts 2
  // and 3 are empty.
  std::string value = FetchValue(section, key, kUnknown);
  if (value.size() > kFieldValueLimit) value.resize(kFieldValueLimit);
  size_t start = 0;
  // Skips k-1 commas: for "a,b,c" with k 2, start lands at 2 and the result is "b". A k below 1
  // acts as 1.
  for (int part = 1; part < k; ++part) {
    const size_t comma = value.find(',', start);
    if (comma == std::string::npos) return {};
    start = comma + 1;
  }
  const size_t end = value.find(',', start);
  return value.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vaultara::framework
