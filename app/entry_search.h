#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vaultara::app {

struct GlobalObjects;

// A text made ready for searching: letters folded to their lower case and
// stripped of their accents by Unicode's rules (ICU), so that "CRÉDIT",
// "Crédit" and "credit" all give "credit". The text is the program's (that
// of the file open: UTF-8 or Windows-1252), the result UTF-8.
std::string FoldForSearch(std::string_view given);

// The password entries as the search box searches them: for each entry its
// fields folded once, so that a keystroke costs one pass over memory. An
// entry is found when every word of the query (words are what blanks
// separate) lies within one of its fields, in any case and with or without
// accents.
class EntrySearch {
 public:
  // Forgets every entry.
  void Clear();
  // An entry (its id from 1) and the texts it is found by, in the
  // program's text.
  void Add(int32_t id, std::initializer_list<std::string_view> fields);
  size_t Size() const { return entries_.size(); }

  // Marks the entries the query finds: Hits()[id - 1] is 1 for each, 0 for
  // the others, for ids up to the highest added. Returns how many it found;
  // a query of no words finds every entry.
  size_t Find(std::string_view query);
  // One byte per id, as the view's filter reads it (never empty, so that it
  // can be bound).
  const std::vector<uint8_t>& Hits() const { return hits_; }
  std::vector<uint8_t>& Hits() { return hits_; }

 private:
  struct Entry {
    int32_t id = 0;
    std::string folded;  // the fields folded, each ending in a line feed
  };
  std::vector<Entry> entries_;
  std::vector<uint8_t> hits_ = std::vector<uint8_t>(1, 0);
};

// Reads every entry of the open password file, with its category's name and
// its vendor's name and web address, into search: name, user id, category,
// vendor, vendor address and notes. The record buffers of the entries, the
// categories and the vendors are as they were afterwards.
void LoadEntrySearch(GlobalObjects& globals, EntrySearch* search);

}  // namespace vaultara::app
