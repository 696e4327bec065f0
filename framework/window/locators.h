#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/data/any_value.h"

namespace vaultara::framework {

class BrowseList;

// Lets the user jump to a record of a browse by typing the start of the
// value of the sort order's free key component (FreeElement). The browse
// hands it the keys typed on the list and the accepting of its entry
// control; when it reports a change, the browse positions its view on the
// free element's value and rebuilds the page there.
//
// SingleKeyLocator: one character moves to the next record that starts
// with it (the highlight walks through the records of that letter), or to
// the first record at or after it.
class SingleKeyLocator {
 public:
  virtual ~SingleKeyLocator() = default;

  virtual void Kill();
  virtual std::string ShadowText() { return {}; }
  // After the browse positioned itself for this locator, in a UTF-8 file:
  // from the first of the names that begin alike with the typed letters
  // to the first that begins with them as typed, on the page.
  virtual void AfterReposition();
  virtual void ClearSearch() {}
  virtual void RegisterAlerts(int32_t /*list_control*/) {}
  virtual void SetShadowText(std::string_view /*text*/) {}
  virtual bool OnEntryAccepted() { return false; }
  // Takes the key of the browse's current event; true when the browse is
  // to reposition on the free element's value.
  virtual bool OnKey();
  virtual void ShowSearch() {}

  // control shows the search text (0: none); free_element refers to the
  // sort order's free key component; no_case compares ignoring case.
  virtual void Initialise(int32_t control, const AnyValue& free_element, bool no_case,
                          BrowseList& browse);

  BrowseList* Browse = nullptr;
  int32_t Control = 0;
  AnyValue FreeElement;
  bool NoCase = false;

 protected:
  // What the person typed that the browse is to stand on (UTF-8 only).
  std::string sought_;

 private:
  // Whether the value of a record begins with the letter typed, as the
  // locator compares them.
  bool BeginsWithLetter(std::string_view value, const std::string& typed) const;
};

// Typed characters accumulate into a search text (at most 39 characters),
// shown in the locator's entry; Backspace takes the last one off. The
// browse positions on the first record at or after the text.
class TypedTextLocator : public SingleKeyLocator {
 public:
  static constexpr size_t kShadowLength = 39;

  std::string ShadowText() override { return Shadow; }
  // Empties the search text, its entry and the free element.
  void ClearSearch() override;
  // Backspace and Space reach the browse as keys of the list.
  void RegisterAlerts(int32_t list_control) override;
  void SetShadowText(std::string_view text) override;
  // Takes the entry's text as the search text; true when it is not blank.
  bool OnEntryAccepted() override;
  bool OnKey() override;
  void ShowSearch() override;
  // The free element takes the search text (in upper case when NoCase).
  virtual void ApplySearchText();

  void Initialise(int32_t control, const AnyValue& free_element, bool no_case,
                  BrowseList& browse) override;

  std::string Shadow;
};

// The search text also filters the view: only records whose free element
// begins with it, or with FloatRight contains it anywhere, are listed. An
// empty text lists every record again.
class FilteringLocator : public TypedTextLocator {
 public:
  bool OnEntryAccepted() override;
  void ShowSearch() override;

  // The filter the search text makes now; empty for an empty text.
  std::string FilterText();

  bool FloatRight = false;

 private:
  std::string applied_;  // the filter last put on the browse
};

}  // namespace vaultara::framework
