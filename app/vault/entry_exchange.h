#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/vault/password_file.h"

namespace vaultara::app {

enum class ExchangeFormat { kCsv, kJson };

// Writes every entry in name order. JSON: an array of objects with the
// entry's fields, its category by name and its vendor whole (null when
// none). CSV: a header line and one line per entry (name, username,
// password, url, notes, group, vendor, expires), quoted as RFC 4180 does.
// Dates are ISO 8601.
void ExportEntries(PasswordFile& file, ExchangeFormat format, std::ostream& out);

// One entry read from an import, with the line it starts on and the web
// address it names (for a vendor made from its host).
struct ImportedEntry {
  int line = 0;
  EntryChange entry;
  VendorChange vendor;
  // What no field takes ("Column: value"), kept in the entry's notes.
  std::vector<std::string> extras;
};

// Reads every entry of an import. CSV is recognised by its header line:
// the column names of this tool's own export and of the common password
// managers' and browsers' exports (title or name, username or login,
// password, url or website, notes or extra, group, folder or grouping).
// An entry without a name is named after its address's host. A column no
// field takes, and a group path's levels beyond the last (which names the
// category), are kept as extras. VaultFailure naming the line (and column)
// for the first line that cannot be read; it never shows a value.
std::vector<ImportedEntry> ReadImport(std::istream& in, ExchangeFormat format);

// Adds the entries, creating missing categories and vendors (a vendor
// named after the entry's address's host, with that address, when the
// import names none), as one transaction: nothing is stored unless all
// are. With dry_run nothing is stored at all. An entry's extras, and its
// web address when its vendor (found by host) keeps another, go into its
// notes as "Column: value" lines, so that nothing read is lost. Writes one
// line per entry, category and vendor added (or that would be) to report,
// and how many values went into notes.
void StoreImport(PasswordFile& file, const std::vector<ImportedEntry>& entries, bool dry_run,
                 std::ostream& report);

// The host of a web address ("https://www.example.com:8443/x" gives
// "www.example.com"); empty when there is none.
std::string HostOf(const std::string& url);

}  // namespace vaultara::app
