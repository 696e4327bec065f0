#include "app/windows/details_pane.h"

#include <algorithm>
#include <utility>

#include "data/pictures/picture_compiler.h"
#include "framework/data/trimmed_text.h"
#include "platform/secret.h"
#include "ui/control.h"

namespace vaultara::app {
namespace {

constexpr size_t kLabelSize = 40;
constexpr const char* kDefaultPicture = "@s255";
// One tab stop is as wide as eight digits.
constexpr const char* kTabStopText = "11111111";

std::string WithoutTrailingBlanks(const std::string& text) {
  return framework::TrimmedTo(text, text.size());
}

// The label as the pane keeps it: at most 40 characters, ending in ":"
// unless it is blank.
std::string PaneLabel(const std::string& label) {
  std::string kept = WithoutTrailingBlanks(label);
  if (kept.empty()) return kept;
  if (kept.back() != ':') kept = kept.substr(0, kLabelSize - 1) + ":";
  return kept.substr(0, kLabelSize);
}

// The text with `tabs` tab characters after each of its line breaks
// ("\r\n", "\n" or "\r").
std::string Indented(const std::string& text, uint8_t tabs) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    const bool breaks =
        text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    if (breaks) out.append(tabs, '\t');
  }
  return out;
}

}  // namespace

void DetailsPane::Create(ui::Window& window, int32_t control, size_t capacity) {
  window_ = &window;
  control_ = control;
  capacity_ = capacity;
  text_.clear();
  items_ = std::make_unique<std::vector<Item>>();
  window.SetUse(control, ui::UseVariable::OfText(&text_, capacity));
}

void DetailsPane::Add(Item item) {
  item.label = PaneLabel(item.label);
  if (items_) items_->push_back(std::move(item));
}

void DetailsPane::AddFieldLine(const std::string& label, const std::string& picture,
                               ui::UseVariable variable) {
  Item item;
  item.kind = Kind::kField;
  item.label = label;
  item.variable = variable;
  const std::string kept = WithoutTrailingBlanks(picture);
  item.picture = data::CompilePicture(kept.empty() ? kDefaultPicture : kept);
  Add(std::move(item));
}

void DetailsPane::AddMultiLine(const std::string& label, ui::UseVariable variable, bool indent) {
  Item item;
  item.kind = Kind::kMultiLine;
  item.label = label;
  item.variable = variable;
  item.indent = indent;
  Add(std::move(item));
}

void DetailsPane::AddSeparator(const std::string& /*text*/) {
  Item item;
  item.kind = Kind::kSeparator;
  Add(std::move(item));
}

void DetailsPane::FinishLayout() {
  if (window_ == nullptr || !items_) return;
  int widest = 0;
  for (Item& item : *items_) {
    item.width = item.label.empty() ? 0 : window_->TextWidth(item.label);
    widest = std::max(widest, item.width);
  }
  const int stop = std::max(1, window_->TextWidth(kTabStopText));
  const int column = (widest / stop + 1) * stop;
  tab_count_ = static_cast<uint8_t>(std::min(column / stop, 255));
  // A tab moves to the next stop after the label's end: from a label that
  // ends inside stop k (counted from 0), k + 1 stops have been passed when
  // the first tab is done, and so on up to the value column.
  for (Item& item : *items_) {
    item.tabs = item.kind == Kind::kSeparator
                    ? 0
                    : static_cast<uint8_t>(std::min(column / stop - item.width / stop, 255));
  }
}

void DetailsPane::Mask(const std::string& label, bool masked) {
  if (items_ == nullptr) return;
  for (Item& item : *items_) {
    if (item.kind == Kind::kField && item.label == label) item.masked = masked;
  }
}

std::string DetailsPane::LabelOfLineAt(size_t offset) const {
  if (offset > text_.size()) return {};
  const size_t line_break = offset == 0 ? std::string::npos : text_.rfind('\n', offset - 1);
  const size_t from = line_break == std::string::npos ? 0 : line_break + 1;
  const size_t end = text_.find_first_of("\t\r\n", from);
  if (end == std::string::npos || text_[end] != '\t') return {};
  const std::string label = text_.substr(from, end - from);
  if (items_ != nullptr) {
    for (const Item& item : *items_) {
      if (item.kind == Kind::kField && item.label == label) return label;
    }
  }
  return {};
}

std::string DetailsPane::ValueOf(const Item& item) const {
  switch (item.kind) {
    case Kind::kField: {
      if (item.masked) return WithoutTrailingBlanks(item.variable.Text()).empty() ? "" : kMask;
      std::string shown = WithoutTrailingBlanks(item.variable.Show(&item.picture));
      // Numbers and dates come right-aligned from their pictures.
      if (!item.variable.HoldsText()) shown.erase(0, shown.find_first_not_of(' '));
      return shown;
    }
    case Kind::kMultiLine: {
      const std::string value = WithoutTrailingBlanks(item.variable.Text());
      return item.indent ? Indented(value, tab_count_) : value;
    }
    case Kind::kSeparator:
      return {};
  }
  return {};
}

void DetailsPane::Rebuild() { Build(true); }

void DetailsPane::Build(bool with_values) {
  if (!items_) return;
  // Above the labels of an empty list, what the person can do about it.
  std::string text = with_values || empty_hint_.empty() ? std::string() : empty_hint_ + "\r\n";
  for (const Item& item : *items_) {
    if (text.find_first_not_of(' ') != std::string::npos) text += "\r\n";
    if (item.kind == Kind::kSeparator) continue;
    text += item.label;
    text.append(item.tabs, '\t');
    if (with_values) text += ValueOf(item);
  }
  if (text.size() > capacity_) text.resize(capacity_);
  text_ = std::move(text);
  if (window_ != nullptr) window_->Display(control_, control_);
}

void DetailsPane::Follow(framework::BrowseList& browse, const std::function<void()>& read_more) {
  // An empty list highlights nothing. The buffers still hold the record read
  // last, and a filter's text in its key field: the pane shows its labels
  // alone rather than pass those off as an entry.
  browse.ReloadSelectedRecord();
  const bool row = browse.Rows().Count() != 0;
  if (row && read_more) read_more();
  Build(row);
}

void DetailsPane::Forget() {
  platform::WipeString(text_);
  if (window_ != nullptr) {
    if (ui::Control* pane = window_->Find(control_)) platform::WipeString(pane->screen);
  }
  Build(false);
}

void DetailsPane::Dispose() {
  items_.reset();
  text_.clear();
  window_ = nullptr;
}

}  // namespace vaultara::app
