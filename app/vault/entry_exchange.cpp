/*
 * Reads imports of password entries from CSV or JSON into ImportedEntry values, writes every entry
 * of a PasswordFile back out in either format, and stores a read import. ReadImport picks ReadCsv
 * or ReadJson. Both map the source's fields onto an EntryChange and a VendorChange, keep whatever
 * no field takes as "key: value" extras, and throw VaultFailure naming the line or entry index.
 * StoreImport then works inside one call to the file's InTransaction, creating categories and
 * vendors as entries need them and folding extras into the notes, and writes its report only after
 * that call returns.
 */
#include "app/vault/entry_exchange.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>

#include "app/entry_dates.h"
#include "app/vault/vault_failure.h"
#include "platform/secret.h"

namespace vaultara::app {

namespace {

using Json = nlohmann::ordered_json;

// The fields of an entry that an import can fill.
enum class Column { kName, kUser, kPassword, kUrl, kNotes, kGroup, kVendor, kExpires, kIgnored };

// Column headers as the common exports write them (case ignored): this
// tool's own, KeePassXC ("Group","Title","Username","Password","URL",
// "Notes"), Bitwarden (folder, name, notes, login_uri, login_username,
// login_password), Chrome and Firefox (name, url, username, password,
// note), LastPass (url, username, password, extra, name, grouping) and
// 1Password (Title, Url, Username, Password, Notes).
Column ColumnOf(std::string header) {
  // Headers are compared in lower case, so "Title", "TITLE" and "title" all give kName; the
  // caller's copy keeps its own case for the extras.
  std::transform(header.begin(), header.end(), header.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::map<std::string, Column> kColumns = {
      {"name", Column::kName},
      {"title", Column::kName},
      {"username", Column::kUser},
      {"user", Column::kUser},
      {"login", Column::kUser},
      {"login_username", Column::kUser},
      {"user name", Column::kUser},
      {"password", Column::kPassword},
      {"login_password", Column::kPassword},
      {"url", Column::kUrl},
      {"login_uri", Column::kUrl},
      {"website", Column::kUrl},
      {"web site", Column::kUrl},
      {"notes", Column::kNotes},
      {"note", Column::kNotes},
      {"extra", Column::kNotes},
      {"comments", Column::kNotes},
      {"group", Column::kGroup},
      {"folder", Column::kGroup},
      {"grouping", Column::kGroup},
      {"category", Column::kGroup},
      {"vendor", Column::kVendor},
      {"expires", Column::kExpires},
  };
  const auto it = kColumns.find(header);
  // Any header missing from the table, such as "totp", gives kIgnored, and its non-empty values
  // become extras rather than being dropped.
  return it == kColumns.end() ? Column::kIgnored : it->second;
}

// One record of a CSV text (RFC 4180: quoted fields may hold commas, quotes
// doubled and line breaks). *line counts the lines read; false at the end.
// More fields than any export has: a line of them is refused as it is read,
// before it costs memory by the field.
constexpr size_t kMaxCsvFields = 1000;

bool ReadCsvRecord(std::istream& in, int* line, std::vector<std::string>* fields) {
  fields->clear();
  std::string text;
  if (!std::getline(in, text)) return false;
  ++*line;
  // Kept because *line moves on as a quoted field spans lines, while the errors name the line
  // where the record began.
  const int first_line = *line;
  std::string field;
  bool quoted = false;
  size_t i = 0;
  for (;;) {
    if (i == text.size()) {
      if (!quoted) break;
      std::string more;
      if (!std::getline(in, more)) {
        throw VaultFailure("line " + std::to_string(first_line) + ": a quoted field is not closed");
      }
      ++*line;
      field += '\n';
      text = std::move(more);
      i = 0;
      continue;
    }
    const char c = text[i++];
    if (quoted) {
      if (c == '"' && i < text.size() && text[i] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // A record holds at most kMaxCsvFields fields: with 999 already pushed, the comma that would
      // open the 1001st throws.
      if (fields->size() + 1 >= kMaxCsvFields) {
        throw VaultFailure("line " + std::to_string(first_line) + ": more than " +
                           std::to_string(kMaxCsvFields) + " fields; no export has so many");
      }
      fields->push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i == text.size()) {
      // a CRLF line end
    } else {
      field += c;
    }
  }
  // The last field has no comma after it, so it is pushed here; an empty line therefore yields one
  // empty field, which ReadCsv skips as blank.
  fields->push_back(std::move(field));
  return true;
}

std::string CsvField(const std::string& text) {
  // Only text holding a comma, quote, CR or LF is quoted; inside, each quote is doubled, so a"b is
  // written as "a""b".
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// line is used only in the expires error, so messages name the record and the column, never the
// value.
void Fill(ImportedEntry* entry, Column column, const std::string& header, const std::string& value,
          int line) {
  EntryChange& e = entry->entry;
  switch (column) {
    case Column::kName:
      e.name = value;
      break;
    case Column::kUser:
      e.user = value;
      break;
    case Column::kPassword:
      e.password = value;
      break;
    case Column::kUrl:
      entry->vendor.url = value;
      break;
    case Column::kNotes:
      e.notes = value;
      break;
    case Column::kGroup: {
      // A path of groups ("Root/Banking/Cards"): the last names the category.
      const size_t slash = value.find_last_of('/');
      e.category = slash == std::string::npos ? value : value.substr(slash + 1);
      // Only a path of more than one level is also kept whole as an extra: "Root/Banking/Cards"
      // under the header "Group" gives category Cards and the extra "Group: Root/Banking/Cards",
      // while a plain "Cards" leaves no extra.
      if (slash != std::string::npos) entry->extras.push_back(header + ": " + value);
      break;
    }
    case Column::kVendor:
      entry->vendor.name = value;
      break;
    case Column::kExpires: {
      // An unreadable date throws rather than importing the entry without its expiry; the message
      // lists the formats DateFormats gives.
      const std::optional<int32_t> day = app::ParseDate(value);
      if (!day) {
        throw VaultFailure("line " + std::to_string(line) + ": expires: not a date; give it as " +
                           app::DateFormats());
      }
      e.expires = *day;
      break;
    }
    case Column::kIgnored:
      if (!value.empty()) entry->extras.push_back(header + ": " + value);
      break;
  }
}

// Names an entry without one after its address's host and checks that it
// has a name.
void Complete(ImportedEntry* entry) {
  if (!entry->entry.name || entry->entry.name->find_first_not_of(' ') == std::string::npos) {
    const std::string host = HostOf(entry->vendor.url.value_or(""));
    if (host.empty()) throw VaultFailure("line " + std::to_string(entry->line) + ": no name");
    entry->entry.name = host;
  }
}

std::vector<ImportedEntry> ReadCsv(std::istream& raw) {
  // Lines may end in CR LF, LF or a bare CR (as some older programs on
  // macOS write them); the records are read from the text with LF alone.
  std::string text{std::istreambuf_iterator<char>(raw), std::istreambuf_iterator<char>()};
  std::string text_lf;
  text_lf.reserve(text.size());
  // CR LF becomes LF (the CR is dropped and the LF is copied on the next step) and a lone CR
  // becomes LF, so ReadCsvRecord sees LF line ends only.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      text_lf += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      text_lf += '\n';
    }
  }
  // The raw text, which holds passwords, is wiped once its copy with LF line ends has been made.
  platform::WipeString(text);
  std::istringstream in(std::move(text_lf));
  int line = 0;
  std::vector<std::string> fields;
  // An empty input has no header line and yields no entries rather than an error.
  if (!ReadCsvRecord(in, &line, &fields)) return {};
  std::vector<Column> columns;
  for (std::string& header : fields) {
    // Strips these three leading bytes when an export puts them before a header, which would
    // otherwise keep that header from matching.
    if (header.size() >= 3 && header.compare(0, 3, "\xEF\xBB\xBF") == 0) header.erase(0, 3);
    columns.push_back(ColumnOf(header));
  }
  // Copied because fields is reused for every record read below.
  const std::vector<std::string> headers = fields;
  // Either column is enough, because Complete can name an entry from its URL.
  if (std::none_of(columns.begin(), columns.end(),
                   [](Column c) { return c == Column::kName || c == Column::kUrl; })) {
    throw VaultFailure("line 1: the header names neither a name (title) nor a URL column");
  }
  std::vector<ImportedEntry> entries;
  for (;;) {
    ImportedEntry entry;
    // Taken before reading, so it is the record's first line even when a quoted field spans
    // several.
    entry.line = line + 1;
    if (!ReadCsvRecord(in, &line, &fields)) break;
    // Skipped blank lines still advance line, so later messages keep naming the true lines.
    if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
    // A row with too few or too many fields, for example 5 under a 6-column header, throws rather
    // than shifting values into the wrong columns.
    if (fields.size() != columns.size()) {
      throw VaultFailure("line " + std::to_string(entry.line) + ": " +
                         std::to_string(fields.size()) + " fields where the header has " +
                         std::to_string(columns.size()));
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      Fill(&entry, columns[i], headers[i], fields[i], entry.line);
    }
    Complete(&entry);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::string> JsonText(const Json& object, const char* key, int index) {
  const auto it = object.find(key);
  // A missing key and a JSON null both give nullopt, leaving the field unset; any other non-text
  // value throws, naming the key and the entry but not the value.
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw VaultFailure("entry " + std::to_string(index) + ": \"" + key + "\" is not a text");
  }
  return it->get<std::string>();
}

// The deepest nesting an import reads. Exports nest two or three levels;
// the members no field takes are written back out into the notes, and that
// writing recurses once a level, so a document nested deeper is refused as
// it is read, before it is built.
constexpr int kMaxJsonDepth = 64;

std::vector<ImportedEntry> ReadJson(std::istream& in) {
  Json document;
  try {
    // The callback sees each parse event's depth and throws once that depth passes kMaxJsonDepth;
    // because the throw is a VaultFailure and not a parse_error, it passes the catch below
    // unchanged.
    document = Json::parse(in, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxJsonDepth) {
        throw VaultFailure("not JSON of entries: nested more than " +
                           std::to_string(kMaxJsonDepth) + " levels deep");
      }
      return true;
    });
  } catch (const nlohmann::json::parse_error& e) {
    throw VaultFailure(std::string("not JSON: ") + e.what());
  }
  if (!document.is_array()) throw VaultFailure("not a JSON array of entries");
  std::vector<ImportedEntry> entries;
  // Entries are numbered from 1 in document order, and that index stands in for a line in every
  // message and in ImportedEntry::line.
  int index = 0;
  for (const Json& object : document) {
    ++index;
    if (!object.is_object()) throw VaultFailure("entry " + std::to_string(index) + ": no object");
    ImportedEntry entry;
    entry.line = index;
    EntryChange& e = entry.entry;
    e.name = JsonText(object, "name", index);
    e.user = JsonText(object, "user", index);
    e.password = JsonText(object, "password", index);
    e.notes = JsonText(object, "notes", index);
    e.category = JsonText(object, "category", index);
    if (std::optional<std::string> expires = JsonText(object, "expires", index)) {
      const std::optional<int32_t> day = app::ParseDate(*expires);
      if (!day) {
        throw VaultFailure("entry " + std::to_string(index) + ": expires: not a date; give it as " +
                           app::DateFormats());
      }
      e.expires = *day;
    }
    // "vendor" may be a bare name or an object with the exported vendor fields; null or absent
    // leaves the vendor empty.
    if (const auto vendor = object.find("vendor"); vendor != object.end() && !vendor->is_null()) {
      if (vendor->is_string()) {
        entry.vendor.name = vendor->get<std::string>();
      } else if (vendor->is_object()) {
        VendorChange& v = entry.vendor;
        v.name = JsonText(*vendor, "name", index);
        v.address = JsonText(*vendor, "address", index);
        v.phone = JsonText(*vendor, "phone", index);
        v.fax = JsonText(*vendor, "fax", index);
        v.email = JsonText(*vendor, "email", index);
        v.url = JsonText(*vendor, "url", index);
        v.notes = JsonText(*vendor, "notes", index);
      } else {
        throw VaultFailure("entry " + std::to_string(index) +
                           ": \"vendor\" is neither a name nor an object");
      }
    }
    static const std::set<std::string> kKnown = {"name",     "user",    "password", "notes",
                                                 "category", "expires", "vendor"};
    // Members outside kKnown become extras: strings as they are, anything else as its JSON text,
    // so {"tags":["a","b"]} gives the extra tags: ["a","b"]; nulls and empty strings are skipped.
    for (const auto& [key, value] : object.items()) {
      if (kKnown.count(key) || value.is_null()) continue;
      const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      if (!text.empty()) entry.extras.push_back(key + ": " + text);
    }
    // Unlike CSV, JSON has no host fallback: an entry without a non-empty "name" throws.
    if (!e.name || e.name->empty())
      throw VaultFailure("entry " + std::to_string(index) + ": no name");
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

std::string HostOf(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  std::string host = url.substr(start, end - start);
  if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  if (const size_t colon = host.find(':'); colon != std::string::npos) host.erase(colon);
  return host;
}

void ExportEntries(PasswordFile& file, ExchangeFormat format, std::ostream& out) {
  // Each listed record is replaced by what file.Entry returns for its id, and both formats below
  // are written from those records.
  std::vector<EntryRecord> entries = file.Entries({});
  for (EntryRecord& e : entries) e = file.Entry(e.id);
  // Each vendor is fetched once, however many entries share it; a vendor_id of 0 marks an entry
  // without one.
  std::map<int32_t, VendorRecord> vendors;
  for (const EntryRecord& e : entries) {
    if (e.vendor_id != 0 && !vendors.count(e.vendor_id))
      vendors[e.vendor_id] = file.Vendor(e.vendor_id);
  }
  if (format == ExchangeFormat::kJson) {
    Json all = Json::array();
    for (const EntryRecord& e : entries) {
      // JSON null when the entry has no vendor, which ReadJson reads back as no vendor.
      Json vendor = nullptr;
      if (e.vendor_id != 0) {
        const VendorRecord& v = vendors[e.vendor_id];
        vendor = {{"name", v.name},   {"address", v.address}, {"phone", v.phone}, {"fax", v.fax},
                  {"email", v.email}, {"url", v.url},         {"notes", v.notes}};
      }
      all.push_back({{"name", e.name},
                     {"user", e.user},
                     {"password", e.password},
                     {"category", e.category},
                     {"vendor", vendor},
                     {"expires", app::IsoDate(e.expires)},
                     {"notes", e.notes}});
    }
    out << all.dump(2) << "\n";
    return;
  }
  // Every header name here is one that ColumnOf maps, so this CSV reads back through ReadImport
  // with each column in its own field.
  out << "name,username,password,url,notes,group,vendor,expires\n";
  for (const EntryRecord& e : entries) {
    // The url column holds the vendor's address, and is empty when the entry has no vendor.
    const std::string url = e.vendor_id != 0 ? vendors[e.vendor_id].url : std::string();
    out << CsvField(e.name) << ',' << CsvField(e.user) << ',' << CsvField(e.password) << ','
        << CsvField(url) << ',' << CsvField(e.notes) << ',' << CsvField(e.category) << ','
        << CsvField(e.vendor) << ',' << app::IsoDate(e.expires) << "\n";
  }
}

std::vector<ImportedEntry> ReadImport(std::istream& in, ExchangeFormat format) {
  return format == ExchangeFormat::kJson ? ReadJson(in) : ReadCsv(in);
}

void StoreImport(PasswordFile& file, const std::vector<ImportedEntry>& entries, bool dry_run,
                 std::ostream& report) {
  const std::string verb = dry_run ? "would add" : "added";
  std::vector<std::string> lines;
  size_t to_notes = 0;
  // Report lines are only collected inside the call and are written after it returns, so an import
  // that throws writes none of them; the second argument is false on a dry run.
  file.InTransaction(
      [&] {
        for (const ImportedEntry& imported : entries) {
          EntryChange entry = imported.entry;
          const VendorChange& vendor = imported.vendor;
          // An entry's vendor is the named one, else the host of its URL; when neither gives a
          // name, no vendor is looked up or linked.
          const std::string vendor_name =
              vendor.name ? *vendor.name : HostOf(vendor.url.value_or(""));
          std::vector<std::string> extras = imported.extras;
          try {
            // An empty category name neither looks up nor creates a category.
            if (entry.category && !entry.category->empty() && !file.FindCategory(*entry.category)) {
              file.AddCategory(*entry.category);
              lines.push_back(verb + " category " + *entry.category);
            }
            if (!vendor_name.empty()) {
              const std::vector<int32_t> found = file.FindVendors(vendor_name);
              // A vendor is added only when none of that name exists, from the imported vendor
              // fields with the derived name.
              if (found.empty()) {
                VendorChange whole = vendor;
                whole.name = vendor_name;
                file.AddVendor(whole);
                lines.push_back(verb + " vendor ");
                lines.back() += vendor_name;
              } else if (vendor.url && !vendor.url->empty() && found.size() == 1 &&
                         file.Vendor(found[0]).url != *vendor.url) {
                // The vendor keeps one address; this entry's own goes with it.
                extras.push_back("URL: " + *vendor.url);
              }
              // The entry is tied to its vendor by name.
              entry.vendor = vendor_name;
            }
            if (!extras.empty()) {
              std::string notes = entry.notes.value_or("");
              for (const std::string& extra : extras) {
                // Extras are appended one per line after any notes already there: the notes "pin
                // 12" and the extra "folder: A/B" give the two lines "pin 12" and "folder: A/B".
                notes += (notes.empty() ? "" : "\n") + extra;
              }
              entry.notes = notes;
              to_notes += extras.size();
            }
            file.AddEntry(entry);
          } catch (const VaultFailure& failure) {
            // Either kind of failure is rethrown as a VaultFailure prefixed with the entry's
            // import line; an empty message becomes "not stored".
            throw VaultFailure("line " + std::to_string(imported.line) + ": " +
                               (*failure.what() != '\0' ? failure.what() : "not stored") +
                               "; nothing is imported");
          } catch (const VaultMisuse& misuse) {
            throw VaultFailure("line " + std::to_string(imported.line) + ": " + misuse.what() +
                               "; nothing is imported");
          }
          // Reached only after AddEntry returns, so each entry's category and vendor lines come
          // before its own.
          lines.push_back(verb + " " + *entry.name);
        }
      },
      !dry_run);
  for (const std::string& line : lines) report << line << "\n";
  // Counts values, not entries: two extras on one entry count as 2.
  if (to_notes != 0) {
    report << to_notes
           << (to_notes == 1 ? " value that no field takes" : " values that no field takes")
           << (dry_run ? " would go" : " went") << " into the notes of "
           << (to_notes == 1 ? "its entry" : "their entries") << "\n";
  }
  // An empty import reports only this line and adds nothing.
  if (entries.empty()) report << "no entries to import\n";
}

}  // namespace vaultara::app
