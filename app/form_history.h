#pragma once

#include <vector>

#include "app/data_dictionary.h"

namespace vaultara::app {

// What a form recalls by Ctrl with the apostrophe key: the last record
// completed in the form while its password file is open (the table's
// layout) and its notes, which lie outside the record. An entry's holds its
// password, so its memory is wiped whenever it is forgotten (another file
// opened, the file closed) or let go.
struct FormHistory {
  std::vector<char> record;
  std::vector<char> notes;

  FormHistory() = default;
  FormHistory(const FormHistory&) = delete;
  FormHistory& operator=(const FormHistory&) = delete;
  ~FormHistory() { Forget(); }

  // Starts it cleared to the table's layout (zero numbers, blank texts)
  // when it holds nothing yet.
  void Start(const DictionaryTable& table);
  // Wipes and empties it.
  void Forget();
};

// The histories of the forms of one open password file.
struct FormHistories {
  FormHistory entry;
  FormHistory category;
  FormHistory vendor;

  void Forget() {
    entry.Forget();
    category.Forget();
    vendor.Forget();
  }
};

}  // namespace vaultara::app
