/*
 * Builds an in-memory search over the password entries and answers queries from it.
 * LoadEntrySearch reads the category and vendor tables into maps, then walks the entries' table
 * and hands each entry's name, user id, category, vendor name, vendor address and notes to Add.
 * Add folds them with FoldForSearch into one shared text, and Reorder then lays that text out in
 * the name key's order. Find tests every query word against each entry's slice of that text, and
 * EntryOf finds an entry's place through an id index that Clear, Add and Reorder mark stale.
 * KeptBuffer saves the three tables' record and memo buffers on entry and restores and wipes them
 * on exit.
 */
#include "app/entry_search.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "app/global_objects.h"
#include "data/errors/error_state.h"
#include "data/files/statements.h"
#include "platform/code_page.h"
#include "platform/secret.h"

namespace vaultara::app {
namespace {

// The words of a folded query.
std::vector<std::string> Words(const std::string& folded) {
  // Splits on blanks and tabs, so runs of them give no empty words: " a  bc" gives "a" and "bc".
  // An all-blank query gives no words.
  std::vector<std::string> words;
  size_t at = 0;
  while (at < folded.size()) {
    const size_t start = folded.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    // find_first_of gives npos for the last word; min turns that into the text's end.
    const size_t end = std::min(folded.find_first_of(" \t", start), folded.size());
    words.push_back(folded.substr(start, end - start));
    at = end;
  }
  return words;
}

// Copies only as many bytes as both buffers hold, and the target keeps its size, so a buffer that
// changed size since it was saved is never resized.
void CopyInto(const std::vector<char>& from, std::vector<char>* to) {
  std::copy_n(from.begin(), std::min(from.size(), to->size()), to->begin());
}

// A table's record buffer and memos, put back as they were when it ends.
class KeptBuffer {
 public:
  // Copies the record buffer and each memo buffer as they stand now, before any reading moves
  // them.
  explicit KeptBuffer(DictionaryTable& table) : table_(table), record_(table.record) {
    for (const auto& memo : table.file.memos) memos_.push_back(memo->buffer);
  }
  // The copies held a password and notes: wiped once put back.
  ~KeptBuffer() {
    PutBack();
    platform::WipeMemory(record_.data(), record_.size());
    for (std::vector<char>& memo : memos_) platform::WipeMemory(memo.data(), memo.size());
  }
  // Memos are matched by index, and only as many as both the saved copies and the table now have.
  // The destructor calls this again, so an explicit call earlier is repeated.
  void PutBack() {
    CopyInto(record_, &table_.record);
    for (size_t i = 0; i < memos_.size() && i < table_.file.memos.size(); ++i) {
      std::vector<char>& buffer = table_.file.memos[i]->buffer;
      CopyInto(memos_[i], &buffer);
    }
  }
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;

 private:
  DictionaryTable& table_;
  std::vector<char> record_;
  std::vector<std::vector<char>> memos_;
};

// Trailing blanks are cut. An all-blank memo gives npos + 1, which is 0, so it becomes empty.
std::string MemoText(DictionaryTable& table, const char* label) {
  const std::vector<char>& buffer = table.Memo(label).buffer;
  std::string text(buffer.begin(), buffer.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string FoldForSearch(std::string_view given) {
  // Pure ASCII skips ICU: only A to Z are lowered, since there are no accents to strip.
  if (std::all_of(given.begin(), given.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string folded(given);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
  // If ICU fails, the text comes back unfolded and unconverted.
  if (U_FAILURE(status)) return std::string(given);
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(platform::Utf8FromProgramText(given));
  const icu::UnicodeString parts = decompose->normalize(text, status);
  if (U_FAILURE(status)) return std::string(given);
  // The accents are the marks that decomposition set apart.
  icu::UnicodeString bare;
  // Steps by code point: char32At reads a surrogate pair whole and U16_LENGTH skips both halves.
  for (int32_t i = 0; i < parts.length();) {
    const UChar32 c = parts.char32At(i);
    // After decomposition "é" is "e" followed by U+0301, a non-spacing mark, so only the "e" is
    // kept.
    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    i += U16_LENGTH(c);
  }
  bare.foldCase();
  std::string folded;
  bare.toUTF8String(folded);
  return folded;
}

void EntrySearch::Clear() {
  // The text is wiped before it is released, and shrink_to_fit frees the storage of every
  // container.
  platform::WipeString(text_);
  text_.shrink_to_fit();
  entries_.clear();
  entries_.shrink_to_fit();
  matches_.clear();
  matches_.shrink_to_fit();
  by_id_.clear();
  by_id_.shrink_to_fit();
  by_id_stale_ = true;
}

void EntrySearch::Append(std::string_view more) {
  // Growing in place would let std::string reallocate and free the old copy unwiped. Instead a
  // larger buffer is reserved, the text copied, the old one wiped and the two swapped. Example:
  // capacity 32, size 30, adding 10 reserves max(64, 40) = 64.
  if (text_.size() + more.size() > text_.capacity()) {
    std::string grown;
    grown.reserve(std::max(2 * text_.capacity(), text_.size() + more.size()));
    grown = text_;
    platform::WipeString(text_);
    text_.swap(grown);
  }
  text_ += more;
}

void EntrySearch::Add(int32_t id, std::initializer_list<std::string_view> fields, int32_t expires) {
  // An id of 0 or below is dropped without a trace.
  if (id <= 0) return;
  Entry entry;
  entry.id = id;
  entry.expires = expires;
  entry.offset = text_.size();
  // Each field ends in a line feed: "Bank" and "me" give "bank\nme\n", a length of 8.
  for (const std::string_view field : fields) {
    std::string folded = FoldForSearch(field);
    Append(folded);
    Append("\n");
    platform::WipeString(folded);
  }
  entry.length = text_.size() - entry.offset;
  entries_.push_back(entry);
  by_id_stale_ = true;
}

void EntrySearch::Reorder(const std::vector<uint32_t>& order) {
  std::vector<Entry> arranged;
  arranged.reserve(entries_.size());
  std::string text;
  text.reserve(text_.size());
  for (const uint32_t place : order) {
    // Each offset is recomputed from the new text's size after appending, so entries stay
    // contiguous in the new order.
    Entry entry = entries_[place];
    text.append(text_, entry.offset, entry.length);
    entry.offset = text.size() - entry.length;
    arranged.push_back(entry);
  }
  platform::WipeString(text_);
  text_.swap(text);
  entries_ = std::move(arranged);
  // Matches held the old places, so they are dropped, as is the id index.
  matches_.clear();
  by_id_stale_ = true;
}

size_t EntrySearch::Find(std::string_view query, int32_t expiring_by) {
  const std::vector<std::string> words = Words(FoldForSearch(query));
  matches_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    // With a limit set, an entry with no expiry (0) is skipped. One expiring on the limit's day is
    // kept, and one expiring a day later is skipped.
    if (expiring_by != 0 && (entry.expires == 0 || entry.expires > expiring_by)) continue;
    // A word never spans two fields: the folded query holds no line feed.
    const char* folded = text_.data() + entry.offset;
    // all_of gives true for no words, so an empty query matches every entry that passes the date
    // filter.
    const bool hit = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
      return memmem(folded, entry.length, word.data(), word.size()) != nullptr;
    });
    if (hit) matches_.push_back(static_cast<uint32_t>(i));
  }
  return matches_.size();
}

size_t EntrySearch::EntryOf(int32_t id) const {
  // Rebuilt only after a change: pairs sort by id, then by place.
  if (by_id_stale_) {
    by_id_.clear();
    by_id_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
      by_id_.emplace_back(entries_[i].id, static_cast<uint32_t>(i));
    std::sort(by_id_.begin(), by_id_.end());
    by_id_stale_ = false;
  }
  // lower_bound with place 0 finds the first pair of that id, so a duplicated id gives its lowest
  // place.
  const auto found = std::lower_bound(by_id_.begin(), by_id_.end(), std::make_pair(id, 0u));
  return found != by_id_.end() && found->first == id ? found->second : kNone;
}

void LoadEntrySearch(GlobalObjects& g, EntrySearch* search) {
  DictionaryTable& pro = g.dictionary.pro;
  DictionaryTable& typ = g.dictionary.typ;
  DictionaryTable& ven = g.dictionary.ven;
  // Not const, because PutBack is called on it before the end of the function.
  KeptBuffer kept_pro(pro);
  const KeptBuffer kept_typ(typ), kept_ven(ven);
  search->Clear();
  std::unordered_map<int32_t, std::string> categories;
  // Categories are read only if the file can be set. A repeated id keeps the last name read.
  if (data::SetFile(typ.file) == 0) {
    while (data::Next(typ.file) == 0)
      categories[typ.GetLong("TYP:SYSID")] = typ.GetText("TYP:NAME");
  }
  struct Vendor {
    std::string name, url;
  };
  std::unordered_map<int32_t, Vendor> vendors;
  if (data::SetFile(ven.file) == 0) {
    while (data::Next(ven.file) == 0)
      vendors[ven.GetLong("VEN:SYSID")] = {ven.GetText("VEN:NAME"), ven.GetText("VEN:URL")};
  }
  // Read in the file's order, which is quick, and put in the order of the
  // list by name: its key's, whose entries sort by their value and then by
  // the record's number, as the key's position tells them (the number, four
  // bytes big-endian, then the value). An entry without a name is not in
  // that key, nor in the list.
  data::KeyControlBlock& by_name = pro.Key("PRO:K_NAME");
  std::vector<std::pair<std::string, uint32_t>> order;
  // If the entries' file cannot be set, the search stays cleared, and the kept buffers are still
  // restored on return.
  if (data::SetFile(pro.file) != 0) return;
  while (data::Next(pro.file) == 0) {
    const int32_t id = pro.GetLong("PRO:SYSID");
    std::string name = pro.GetText("PRO:NAME");
    // The same entries are skipped here as Add would drop or the name key would leave out. That
    // keeps order.size() equal to each entry's place in search.
    if (id <= 0 || name.find_first_not_of(' ') == std::string::npos) continue;
    const std::string position = data::PositionKey(by_name);
    // The first four bytes of the position are moved behind the value. Example: "\0\0\0\x05Bank"
    // becomes "Bank\0\0\0\x05", so sorting compares the value first and the number second.
    order.emplace_back(position.substr(std::min<size_t>(4, position.size())) +
                           position.substr(0, std::min<size_t>(4, position.size())),
                       static_cast<uint32_t>(order.size()));
    const auto category = categories.find(pro.GetLong("PRO:TYPSYSID"));
    const auto vendor = vendors.find(pro.GetLong("PRO:VENSYSID"));
    // A missing vendor gives an empty name and address.
    const Vendor none;
    const Vendor& v = vendor == vendors.end() ? none : vendor->second;
    std::string user = pro.GetText("PRO:USERID"), notes = MemoText(pro, "PRO:NOTES");
    search->Add(id,
                {name, user, category == categories.end() ? std::string() : category->second,
                 v.name, v.url, notes},
                pro.GetLong("PRO:EXPIREDATE"));
    // Copies that may hold private text are wiped once Add has folded them.
    for (std::string* text : {&name, &user, &notes}) platform::WipeString(*text);
  }
  std::sort(order.begin(), order.end());
  std::vector<uint32_t> places;
  places.reserve(order.size());
  for (const auto& [key, place] : order) places.push_back(place);
  search->Reorder(places);
  // The entries' file stands on the record its buffer holds again, as a
  // record just written is found by the list: by its place in the file.
  kept_pro.PutBack();
  // Only when the restored buffer holds an entry (a nonzero SYSID) is the file positioned on it by
  // the K__ key. A failure there is cleared rather than reported.
  if (pro.GetLong("PRO:SYSID") != 0 && data::GetFileKey(pro.file, pro.Key("PRO:K__")) != 0)
    data::ClearErrors();
}

}  // namespace vaultara::app
