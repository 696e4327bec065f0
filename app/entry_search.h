#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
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
// accents. The entries keep the order they were added in (the list's), so
// that what is found can be listed from memory, a page at a time.
class EntrySearch {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Forgets every entry, wiping the texts it kept (they may hold notes).
  void Clear();
  // An entry (its id from 1), the texts it is found by, in the program's
  // text, and its expiry date (0: none).
  void Add(int32_t id, std::initializer_list<std::string_view> fields, int32_t expires = 0);
  size_t Size() const { return entries_.size(); }
  // Puts the entries in another order: order[i] is the place now of the
  // entry to stand at place i (each place once). Their texts are laid out
  // anew in that order, so that a search reads memory straight through.
  void Reorder(const std::vector<uint32_t>& order);

  // Finds the entries the query finds, and with expiring_by other than 0
  // only those whose expiry date is set and not after it. Returns how many
  // it found; a query of no words finds every entry.
  size_t Find(std::string_view query, int32_t expiring_by = 0);
  // The entries found, by their place in the order added, ascending.
  const std::vector<uint32_t>& Matches() const { return matches_; }
  int32_t IdAt(size_t entry) const { return entries_[entry].id; }
  // The place of the entry of id in the order added; kNone when absent.
  size_t EntryOf(int32_t id) const;

 private:
  struct Entry {
    int32_t id = 0;
    int32_t expires = 0;
    // Where its fields stand in text_, folded, each ending in a line feed.
    size_t offset = 0;
    size_t length = 0;
  };
  // Appends to text_, which never leaves a copy behind as it grows.
  void Append(std::string_view more);
  std::vector<Entry> entries_;
  std::string text_;
  std::vector<uint32_t> matches_;
  // (id, place) sorted by id, made at the first look-up after a change.
  mutable std::vector<std::pair<int32_t, uint32_t>> by_id_;
  mutable bool by_id_stale_ = true;
};

// Reads every entry of the open password file that the list by name shows,
// in the list's order, with its category's name and its vendor's name and
// web address, into search: name, user id, category, vendor, vendor address
// and notes, and its expiry date. The record buffers of the entries, the
// categories and the vendors are as they were afterwards.
void LoadEntrySearch(GlobalObjects& globals, EntrySearch* search);

}  // namespace vaultara::app
