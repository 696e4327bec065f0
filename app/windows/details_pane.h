#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/pictures/picture_template.h"
#include "framework/window/browse_list.h"
#include "ui/use_variable.h"
#include "ui/window.h"

namespace vaultara::app {

// The read-only text beside a list that shows every detail of the
// highlighted record: one line per field, its label (ending in ":") followed
// by tabs and the field's value, the values in one column, and the
// continuation lines of a multi-line value indented to that column. The
// column is measured from the labels' widths in the window's font, a tab
// stop being as wide as "11111111".
//
// Create binds the text to the control; the items follow in order, then
// FinishLayout once; Rebuild after every change of the variables. The
// variables belong to the program and must outlive the pane.
class DetailsPane {
 public:
  DetailsPane() = default;
  DetailsPane(const DetailsPane&) = delete;
  DetailsPane& operator=(const DetailsPane&) = delete;
  ~DetailsPane() { Dispose(); }

  // Makes a text of capacity characters the use variable of the window's
  // control.
  void Create(ui::Window& window, int32_t control, size_t capacity);
  // A line with the variable shown through picture ("@s255" when blank).
  void AddFieldLine(const std::string& label, const std::string& picture, ui::UseVariable variable);
  // A line with a text of several lines; with indent, every line after the
  // first starts at the value column.
  void AddMultiLine(const std::string& label, ui::UseVariable variable, bool indent);
  // An empty line.
  void AddSeparator(const std::string& text);
  // Shows the value of the field line of that label as kMask (a value of
  // any length the same), or as it is again; Rebuild shows the change.
  void Mask(const std::string& label, bool masked);
  static constexpr const char* kMask = "********";
  // The label of the line the offset of the text falls on; empty for a
  // continuation line, a separator or the hint.
  std::string LabelOfLineAt(size_t offset) const;
  // Works out the value column and each line's tabs from the labels.
  void FinishLayout();
  // Builds the text from the variables' values and shows it.
  void Rebuild();
  // Shows the row browse highlights, its records read whole, or the labels
  // alone when its list is empty; read_more runs between the reading and the
  // showing, for what the browse's view does not read itself.
  void Follow(framework::BrowseList& browse, const std::function<void()>& read_more = {});
  void Dispose();
  // Wipes the text shown, the values with it, and shows the labels alone.
  void Forget();
  // The lines shown above the labels while the list is empty (CR LF between
  // lines); empty for none.
  void SetEmptyHint(std::string hint) { empty_hint_ = std::move(hint); }

  const std::string& Text() const { return text_; }
  // Tabs from the start of a line to the value column.
  uint8_t TabCount() const { return tab_count_; }

 private:
  // The text from the labels, with the variables' values when with_values.
  void Build(bool with_values);
  enum class Kind : uint8_t { kField, kMultiLine, kSeparator };
  struct Item {
    Kind kind = Kind::kField;
    std::string label;
    ui::UseVariable variable;
    data::PictureTemplate picture;
    int width = 0;  // of the label, in pixels
    uint8_t tabs = 0;
    bool indent = false;
    bool masked = false;
  };
  void Add(Item item);
  std::string ValueOf(const Item& item) const;

  ui::Window* window_ = nullptr;
  int32_t control_ = 0;
  size_t capacity_ = 0;
  uint8_t tab_count_ = 0;
  std::string text_;
  std::string empty_hint_;
  std::unique_ptr<std::vector<Item>> items_;
};

}  // namespace vaultara::app
