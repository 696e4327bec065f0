#include "app/entry_search.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "app/global_objects.h"
#include "data/files/statements.h"
#include "platform/code_page.h"

namespace vaultara::app {
namespace {

// The words of a folded query.
std::vector<std::string> Words(const std::string& folded) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < folded.size()) {
    const size_t start = folded.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    const size_t end = std::min(folded.find_first_of(" \t", start), folded.size());
    words.push_back(folded.substr(start, end - start));
    at = end;
  }
  return words;
}

// A table's record buffer and memos, put back as they were when it ends.
class KeptBuffer {
 public:
  explicit KeptBuffer(DictionaryTable& table) : table_(table), record_(table.record) {
    for (const auto& memo : table.file.memos) memos_.push_back(memo->buffer);
  }
  ~KeptBuffer() {
    table_.record = record_;
    for (size_t i = 0; i < memos_.size() && i < table_.file.memos.size(); ++i)
      table_.file.memos[i]->buffer = memos_[i];
  }
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;

 private:
  DictionaryTable& table_;
  std::vector<char> record_;
  std::vector<std::vector<char>> memos_;
};

std::string MemoText(DictionaryTable& table, const char* label) {
  const std::vector<char>& buffer = table.Memo(label).buffer;
  std::string text(buffer.begin(), buffer.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string FoldForSearch(std::string_view given) {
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
  if (U_FAILURE(status)) return std::string(given);
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(platform::Utf8FromProgramText(given));
  const icu::UnicodeString parts = decompose->normalize(text, status);
  if (U_FAILURE(status)) return std::string(given);
  // The accents are the marks that decomposition set apart.
  icu::UnicodeString bare;
  for (int32_t i = 0; i < parts.length();) {
    const UChar32 c = parts.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    i += U16_LENGTH(c);
  }
  bare.foldCase();
  std::string folded;
  bare.toUTF8String(folded);
  return folded;
}

void EntrySearch::Clear() {
  entries_.clear();
  hits_.assign(1, 0);
}

void EntrySearch::Add(int32_t id, std::initializer_list<std::string_view> fields) {
  if (id <= 0) return;
  Entry entry;
  entry.id = id;
  for (const std::string_view field : fields) {
    entry.folded += FoldForSearch(field);
    entry.folded += '\n';
  }
  entries_.push_back(std::move(entry));
  if (static_cast<size_t>(id) > hits_.size()) hits_.resize(static_cast<size_t>(id), 0);
}

size_t EntrySearch::Find(std::string_view query) {
  const std::vector<std::string> words = Words(FoldForSearch(query));
  std::fill(hits_.begin(), hits_.end(), 0);
  size_t found = 0;
  for (const Entry& entry : entries_) {
    // A word never spans two fields: the folded query holds no line feed.
    const bool hit = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
      return memmem(entry.folded.data(), entry.folded.size(), word.data(), word.size()) != nullptr;
    });
    if (hit) {
      hits_[static_cast<size_t>(entry.id) - 1] = 1;
      ++found;
    }
  }
  return found;
}

void LoadEntrySearch(GlobalObjects& g, EntrySearch* search) {
  DictionaryTable& pro = g.dictionary.pro;
  DictionaryTable& typ = g.dictionary.typ;
  DictionaryTable& ven = g.dictionary.ven;
  const KeptBuffer kept_pro(pro), kept_typ(typ), kept_ven(ven);
  search->Clear();
  std::unordered_map<int32_t, std::string> categories;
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
  if (data::SetFile(pro.file) != 0) return;
  while (data::Next(pro.file) == 0) {
    const auto category = categories.find(pro.GetLong("PRO:TYPSYSID"));
    const auto vendor = vendors.find(pro.GetLong("PRO:VENSYSID"));
    const Vendor none;
    const Vendor& v = vendor == vendors.end() ? none : vendor->second;
    search->Add(pro.GetLong("PRO:SYSID"),
                {pro.GetText("PRO:NAME"), pro.GetText("PRO:USERID"),
                 category == categories.end() ? std::string() : category->second, v.name, v.url,
                 MemoText(pro, "PRO:NOTES")});
  }
}

}  // namespace vaultara::app
