// Long random sessions: a seeded generator plays a person at the main window
// for many steps (entries added, changed and deleted through the list and
// the entry form, categories and vendors through their browses, tabs, the
// filter, the category and vendor entries, another password file), and
// after every step what the list and the details pane show is compared with
// a model of the files kept here. At the end both files must check clean and
// hold what the model holds.
//
// VAULTARA_SESSION_SEED picks the first seed, VAULTARA_SESSION_SEEDS how many
// sessions run, VAULTARA_SESSION_STEPS how many steps each takes. A failure
// prints the seed, the step and the script so far.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/windows/category_browse.h"
#include "app/windows/category_form.h"
#include "app/windows/entry_form.h"
#include "app/windows/main_window.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "tests/app/windows/main_window_fixture.h"
#include "tests/app/windows/new_file_steps.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using M = MainWindow;
using Names = std::vector<std::string>;
using ui::HeadlessBackend;

// A variable that is set but not numeric gives 0, because atoi returns 0 for it; one that is unset
// or empty gives the fallback.
int EnvOr(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// The cast to unsigned char keeps toupper defined for bytes above 127.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
// Orders names without regard to letter case, as ExpectedNames and the stepping in ChooseLink
// assume. For example, "abel" comes before "Ba" because "ABEL" < "BA".
bool NameLess(const std::string& a, const std::string& b) { return Upper(a) < Upper(b); }
// Names are stored padded with blanks: a filter ending in a blank takes in
// the name it ends.
std::string Padded(const std::string& text) { return text + std::string(40, ' '); }
// For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
// is erased. For example, "ab  " gives "ab" and "   " gives "".
std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// ---- The model ----------------------------------------------------------

struct Entry {
  std::string name, user, password, notes;
  // 0 means no category or no vendor, as FillForm sets it when the field is emptied with
  // Backspace.
  int32_t category = 0, vendor = 0;
  // ChangeEntry compares the form's result with the stored entry through this to know whether
  // Cancel will ask to save.
  bool operator==(const Entry&) const = default;
};
struct Category {
  std::string name, description;
};
struct Vendor {
  std::string name, email, url;
};

// What one password file holds, by record number.
struct FileModel {
  // The path and password are typed in the login and passed to the store shell when the files are
  // checked at the end.
  std::string path, password;
  // Record numbers key the entries, so map order is record-number order, the order CheckStored
  // expects the dump in.
  std::map<int32_t, Entry> entries;
  std::map<int32_t, Category> categories;
  std::map<int32_t, Vendor> vendors;

  // One past the highest number in use. An empty table gives 1; numbers {1, 2, 5} give 6; after 5
  // is erased, the next is 3.
  template <class T>
  static int32_t Next(const std::map<int32_t, T>& table) {
    return table.empty() ? 1 : table.rbegin()->first + 1;
  }
  // Decides whether a category's Delete is refused with a second box or removes the record from
  // the model.
  bool CategoryInUse(int32_t id) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.second.category == id; });
  }
  bool VendorInUse(int32_t id) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.second.vendor == id; });
  }
  // An exact match, letter case included; the first match by record number wins. Callers
  // dereference the result, so the name must be one the model holds.
  template <class T>
  static std::optional<int32_t> Named(const std::map<int32_t, T>& table, const std::string& name) {
    for (const auto& [id, record] : table) {
      if (record.name == name) return id;
    }
    return std::nullopt;
  }
  // Names in the order the browses list them and the Up and Down keys step through them.
  template <class T>
  static Names SortedNames(const std::map<int32_t, T>& table) {
    Names names;
    for (const auto& [id, record] : table) names.push_back(record.name);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
  }
};

// The main window's own state: the tab, the chosen category and vendor, the
// filter on "All Passwords".
struct WindowModel {
  int tab = M::kAllTab;
  // 0 means none chosen, and on the category or vendor tab the list then shows the entries without
  // one.
  int32_t category_id = 0, vendor_id = 0;
  // Emptying the entry sets these to an empty text, while NameChosenLinks resets them to these
  // constants.
  std::string category_text = M::kNoCategory, vendor_text = M::kNoVendor;
  // The filter may end in a blank, because it can be cut from a name of two words. It matches
  // through Padded.
  std::string filter;
};

// ---- The session --------------------------------------------------------

class RandomSessionTest : public MainWindowTestOn<HeadlessBackend>,
                          public ::testing::WithParamInterface<int> {
 protected:
  // One thing the person does, on whichever window waits for input.
  struct Action {
    std::string what;
    // Receives whichever window waits when the action's step comes: the main window, a form, a
    // browse or a message.
    std::function<void(ui::Window&)> run;
  };

  // The same seed gives the same session. Only the first file exists at the start; the second is
  // created by the first OpenOtherFile.
  void Start(uint32_t seed, int steps) {
    seed_ = seed;
    steps_ = steps;
    random_.seed(seed);
    files_[0] = FileModel{path_, kPassword, {}, {}, {}};
    files_[1] = FileModel{PathOf("other.vapwd"), "other password", {}, {}, {}};
    current_ = 0;
  }

  // current_ picks between the two models; OpenOtherFile flips it.
  FileModel& File() { return files_[current_]; }

  // The person's actions are kept here rather than in the backend, so that
  // an action can decide what follows from what a window shows.
  void Now(std::string what, std::function<void(ui::Window&)> run) {
    // An action that calls Now several times gets them in reverse order, because each is pushed to
    // the front: see the rename in Categories.
    pending_.push_front({std::move(what), std::move(run)});
  }
  void Later(std::string what, std::function<void(ui::Window&)> run) {
    pending_.push_back({std::move(what), std::move(run)});
  }
  // Registers one backend step at a time. Each step runs the front action and registers the next
  // step, until Finish sets closing_.
  void Pump() {
    backend_.Then([this](ui::Window& w) {
      // Every branch of NextStep queues at least one action, so the queue has a front below.
      if (pending_.empty()) NextStep(w);
      Action action = std::move(pending_.front());
      pending_.pop_front();
      // Numbered by the person's step, so a failure's script shows which step each action came
      // from.
      script_.push_back("  " + std::to_string(step_) + ": " + action.what);
      action.run(w);
      if (!closing_) Pump();
    });
  }

  // The count must match the boxes the program shows; Check compares the two after every step.
  void Answer(int button) {
    backend_.AnswerMessage(button);
    ++messages_asked_;
  }

  // Pick(3) gives 0, 1 or 2 with equal chance.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  // True when Pick(100) falls in 0 to percent - 1, so Chance(30) holds for 30 of the 100 values.
  bool Chance(int percent) { return Pick(100) < percent; }
  template <class T>
  const T& OneOf(const std::vector<T>& items) {
    return items[static_cast<size_t>(Pick(static_cast<int>(items.size())))];
  }

  // Gives 1 to 3 syllables of mixed letter case, e.g. "Ba" + "el" = "Bael". No syllable has a q,
  // which ChooseLink relies on.
  std::string Word() {
    static const Names kSyllables = {"ab", "Ba", "cor", "Da", "el", "fi", "Go", "ka", "Lu", "mo"};
    std::string word;
    for (int n = 1 + Pick(3); n > 0; --n) word += OneOf(kSyllables);
    return word;
  }
  // A name no record of the table has, whatever its letter case.
  template <class T>
  std::string NewName(const std::map<int32_t, T>& table, bool blanks) {
    for (;;) {
      std::string name = Word();
      if (blanks && Chance(30)) name += " " + Word();
      if (Chance(20)) name += std::to_string(Pick(100));
      bool taken = false;
      for (const auto& [id, record] : table) taken = taken || Upper(record.name) == Upper(name);
      if (!taken) return name;
    }
  }

  // ---- What the main window must show ----

  Names ExpectedNames() {
    const FileModel& file = File();
    Names names;
    for (const auto& [id, e] : file.entries) {
      const bool listed = window_.tab == M::kCategoryTab ? e.category == window_.category_id
                          : window_.tab == M::kVendorTab
                              ? e.vendor == window_.vendor_id
                              : Padded(Upper(e.name)).starts_with(Upper(window_.filter));
      if (listed) names.push_back(e.name);
    }
    std::sort(names.begin(), names.end(), NameLess);
    return names;
  }
  // Compares the main window with the model; false (after reporting) when
  // they differ.
  bool Check(ui::Window& w, const std::string& must_highlight = {}) {
    std::vector<std::string> problems;
    auto expect = [&](bool holds, const std::string& problem) {
      if (!holds) problems.push_back(problem);
    };
    // A missing list means a form, browse or box is still waiting where the main window was
    // planned.
    if (w.List(M::kList) == nullptr) {
      problems.push_back("not the main window: \"" + HeadlessBackend::Shows(w, 0) + "\"");
    } else {
      const FileModel& file = File();
      const Names expected = ExpectedNames();
      const Names shown = Column(w, M::kList);
      // How many rows the list shows at once, which caps how many names it can show.
      const size_t room = static_cast<size_t>(w.List(M::kList)->Items());
      const std::string highlighted = Highlighted(w, M::kList);
      expect(HeadlessBackend::Shows(w, 0) == "Vaultara Password Manager - [" + file.path + "]",
             "title");
      expect(messages_asked_ == backend_.messages().size(), "the boxes expected were shown");
      // The rows shown are a window of the expected ones, as many as fit.
      const auto at = std::search(expected.begin(), expected.end(), shown.begin(), shown.end());
      expect(shown.size() == std::min(room, expected.size()) &&
                 (shown.empty() || at != expected.end()),
             "rows");
      // An empty list has no highlight to ask for.
      if (!expected.empty()) {
        expect(std::find(shown.begin(), shown.end(), highlighted) != shown.end(),
               "a row is highlighted");
      }
      if (!must_highlight.empty())
        expect(highlighted == must_highlight, "highlight on " + must_highlight);
      if (window_.tab == M::kCategoryTab) {
        expect(HeadlessBackend::Shows(w, M::kCategory) == window_.category_text, "category entry");
      }
      if (window_.tab == M::kVendorTab) {
        expect(HeadlessBackend::Shows(w, M::kVendor) == window_.vendor_text, "vendor entry");
      }
      if (window_.tab == M::kAllTab) {
        // Blanks at the end are ignored, because the locator keeps none while the model's filter
        // may end in one.
        expect(TrimmedRight(HeadlessBackend::Shows(w, M::kLocator)) == TrimmedRight(window_.filter),
               "filter entry");
      }
      // The pane and the address buttons follow the highlighted entry.
      const std::string details = HeadlessBackend::Shows(w, M::kDetails);
      // Entry names are unique because NewName refuses any taken name, so matching by name finds a
      // single record.
      const Entry* entry = nullptr;
      for (const auto& [id, e] : file.entries) {
        if (e.name == highlighted) entry = &e;
      }
      if (entry != nullptr) {
        const auto category = file.categories.find(entry->category);
        const auto vendor = file.vendors.find(entry->vendor);
        const Vendor none;
        const Vendor& v = vendor == file.vendors.end() ? none : vendor->second;
        expect(Detail(details, "Name:") == entry->name, "pane name");
        expect(Detail(details, "Category:") ==
                   (category == file.categories.end() ? "" : category->second.name),
               "pane category");
        expect(Detail(details, "User ID:") == entry->user, "pane user id");
        expect(Detail(details, "Pwd:") == entry->password, "pane password");
        // The pane shows notes up to the line break only. For example, "ab\r\ncor" shows as "ab",
        // and notes without "\r" show whole.
        expect(Detail(details, "Notes:") == entry->notes.substr(0, entry->notes.find('\r')),
               "pane notes");
        expect(Detail(details, "Vendor:") == v.name, "pane vendor");
        expect(Detail(details, "E-Mail:") == v.email, "pane e-mail");
        expect(Detail(details, "URL:") == v.url, "pane web address");
        // Each address button is disabled exactly when the vendor has no such address, including
        // an entry without a vendor.
        expect(w.Disabled(M::kEmail) == v.email.empty(), "e-mail button");
        expect(w.Disabled(M::kUrl) == v.url.empty(), "web address button");
      } else {
        // No entry matches the highlight only when the list has nothing to show, and then the pane
        // must be blank.
        expect(expected.empty(), "highlighted entry " + highlighted + " is on file");
        expect(Detail(details, "Name:").empty() && Detail(details, "Pwd:").empty(),
               "pane blank while the list is empty");
      }
    }
    if (problems.empty()) return true;
    std::string report;
    for (const std::string& p : problems) report += "  - " + p + "\n";
    // The report holds the seed and step, the problems, the expected rows, the window as the
    // backend describes it, the model and the script so far. That is enough to replay the session
    // with VAULTARA_SESSION_SEED.
    ADD_FAILURE() << "seed " << seed_ << ", step " << step_ << ": the main window differs:\n"
                  << report << "expected rows: " << Join(ExpectedNames()) << "\nwindow:\n"
                  << HeadlessBackend::Describe(w) << Model() << "script:\n"
                  << Join(script_, "\n");
    return false;
  }
  // The model of the open file, for a failure's report.
  std::string Model() {
    const FileModel& file = File();
    std::string out = "model of " + file.path + ":\n";
    for (const auto& [id, c] : file.categories) {
      out += "  category " + std::to_string(id) + " " + c.name + "\n";
    }
    for (const auto& [id, v] : file.vendors) {
      out += "  vendor " + std::to_string(id) + " " + v.name + " <" + v.email + "> " + v.url + "\n";
    }
    for (const auto& [id, e] : file.entries) {
      out += "  entry " + std::to_string(id) + " " + e.name + " category " +
             std::to_string(e.category) + " vendor " + std::to_string(e.vendor) + "\n";
    }
    return out;
  }
  static std::string Join(const Names& names, const std::string& between = ", ") {
    std::string out;
    // The separator goes only between names, so Join({"a", "b"}) is "a, b".
    for (const std::string& n : names) out += (out.empty() ? "" : between) + n;
    return out;
  }

  // Ends the session at the main window.
  void Finish(ui::Window& w) {
    // Set before the click, so the Pump that follows this action registers no further step.
    closing_ = true;
    w.Click(M::kClose);
  }

  // After each step at the main window: check, then choose the next step.
  void NextStep(ui::Window& w) {
    // A failed check or the last step queues a close instead of another step, so one difference
    // ends the session rather than starting a cascade of reports.
    if (!Check(w, must_highlight_) || step_ >= steps_) {
      pending_.push_back({"close", [this](ui::Window& main) { Finish(main); }});
      return;
    }
    // A highlight is demanded only at the check right after the step that planned it.
    must_highlight_.clear();
    ++step_;
    // The dice split 100 values as follows: 22 insert, 14 change, 8 delete, 8 tab, 8 filter, 8
    // category entry, 6 vendor entry, 8 categories, 8 vendors, 7 moves on the list and 3 other
    // file.
    const int dice = Pick(100);
    if (dice < 22) {
      InsertEntry();
    } else if (dice < 36) {
      ChangeEntry(w);
    } else if (dice < 44) {
      DeleteEntry(w);
    } else if (dice < 52) {
      SwitchTab();
    } else if (dice < 60) {
      TypeFilter();
    } else if (dice < 68) {
      ChooseLink(true);
    } else if (dice < 74) {
      ChooseLink(false);
    } else if (dice < 82) {
      Categories();
    } else if (dice < 90) {
      Vendors();
    } else if (dice < 97) {
      MoveOnList(w);
    } else {
      OpenOtherFile();
    }
  }

  // ---- Entries ----

  // In the entry form, Tab from the name reaches the vendor, the category,
  // the user id and the password in turn.
  void FillForm(Entry* e, bool insert) {
    const FileModel& file = File();
    std::vector<std::function<void(ui::Window&)>> keys;
    std::string what;
    if (insert || Chance(50)) {
      e->name = NewName(file.entries, true);
      what += " name " + e->name;
      keys.push_back([name = e->name](ui::Window& w) { w.TypeText(name); });
    }
    keys.push_back([](ui::Window& w) { w.PressKey(key::kTab); });
    if (!file.vendors.empty() && Chance(50)) {
      auto it = file.vendors.begin();
      std::advance(it, Pick(static_cast<int>(file.vendors.size())));
      e->vendor = it->first;
      what += " vendor " + it->second.name;
      // The vendor's full name is typed into the type-ahead field, which must resolve it to this
      // record number.
      keys.push_back([name = it->second.name](ui::Window& w) { w.TypeText(name); });
    } else if (!insert && e->vendor != 0 && Chance(20)) {
      e->vendor = 0;
      what += " no vendor";
      keys.push_back([](ui::Window& w) { w.PressKey(key::kBackspace); });
    }
    keys.push_back([](ui::Window& w) { w.PressKey(key::kTab); });
    if (!file.categories.empty() && Chance(50)) {
      auto it = file.categories.begin();
      std::advance(it, Pick(static_cast<int>(file.categories.size())));
      e->category = it->first;
      what += " category " + it->second.name;
      keys.push_back([name = it->second.name](ui::Window& w) { w.TypeText(name); });
    } else if (!insert && e->category != 0 && Chance(20)) {
      e->category = 0;
      what += " no category";
      keys.push_back([](ui::Window& w) { w.PressKey(key::kBackspace); });
    }
    keys.push_back([](ui::Window& w) { w.PressKey(key::kTab); });
    if (insert || Chance(40)) {
      e->user = Word() + "@" + Word();
      what += " user " + e->user;
      keys.push_back([user = e->user](ui::Window& w) { w.TypeText(user); });
    }
    keys.push_back([](ui::Window& w) { w.PressKey(key::kTab); });
    if (insert || Chance(40)) {
      e->password = Word() + std::to_string(Pick(1000)) + "!";
      what += " password " + e->password;
      keys.push_back([password = e->password](ui::Window& w) { w.TypeText(password); });
    }
    // Two Tabs pass the expiry date to the notes. Enter there starts a second line, kept as
    // "\r\n".
    if (insert && Chance(50)) {
      // Notes of two lines, past the expiry date.
      const std::string first = Word(), second = Word();
      e->notes = first + "\r\n" + second;
      what += " notes " + first + "/" + second;
      keys.push_back([first, second](ui::Window& w) {
        w.PressKey(key::kTab);
        w.PressKey(key::kTab);
        w.TypeText(first);
        w.PressKey(key::kEnter);
        w.TypeText(second);
      });
    }
    // All the keys run as one action at the front, so they reach the form before the OK or Cancel
    // that CloseForm queues.
    Now("form:" + what, [keys](ui::Window& w) {
      for (const auto& k : keys) k(w);
    });
  }

  // OK, or Cancel answered with Yes (saves) or No (drops the changes); next
  // when the form is already filled, otherwise after what is planned.
  // Cancel asks only when something was changed.
  bool CloseForm(int ok, int cancel, bool next = false, bool changed = true) {
    const int how = Pick(10);
    // Returns whether the model should take the form's content.
    const bool save = how < 7 || (changed && how < 9);
    std::string what = "OK";
    std::function<void(ui::Window&)> run = [ok](ui::Window& w) { w.Click(ok); };
    if (how >= 7) {
      if (changed) Answer(save ? button::kYes : button::kNo);
      what = !changed ? "Cancel" : save ? "Cancel, save: Yes" : "Cancel, save: No";
      run = [cancel](ui::Window& w) { w.Click(cancel); };
    }
    if (next) {
      Now(what, run);
    } else {
      Later(what, run);
    }
    return save;
  }

  void InsertEntry() {
    Entry e;
    // A new entry belongs to the category or vendor its tab lists.
    if (window_.tab == M::kCategoryTab) e.category = window_.category_id;
    if (window_.tab == M::kVendorTab) e.vendor = window_.vendor_id;
    Later("Insert on the list", [](ui::Window& w) {
      // The list is clicked first, so Insert goes to the list and not to whichever control has
      // focus.
      w.Click(M::kList);
      w.PressKey(key::kInsert);
    });
    // The copy of e is mutable, so FillForm can fill it when the form opens. The record number is
    // taken from Next only once the entry is saved.
    pending_.push_back({"(form opens)", [this, e](ui::Window&) mutable {
                          FillForm(&e, true);
                          if (CloseForm(EntryForm::kOk, EntryForm::kCancel)) {
                            File().entries[FileModel::Next(File().entries)] = e;
                            AfterSaving(e);
                          }
                        }});
  }
  // A saved entry stays highlighted when its tab still lists it.
  void AfterSaving(const Entry& e) {
    const Names listed = ExpectedNames();
    if (std::find(listed.begin(), listed.end(), e.name) != listed.end()) must_highlight_ = e.name;
  }

  // A visible row of the main list, clicked; nullopt when the list is empty.
  std::optional<int32_t> ClickSomeRow(ui::Window& w, bool twice) {
    const std::vector<ui::ListRowView> rows = w.Rows(M::kList);
    if (rows.empty()) return std::nullopt;
    const int row = Pick(static_cast<int>(rows.size()));
    const std::string name = rows[static_cast<size_t>(row)].cells.at(0).text;
    for (const auto& [id, e] : File().entries) {
      if (e.name == name) {
        if (twice) {
          w.DoubleClickRow(M::kList, row);
        } else {
          w.ClickRow(M::kList, row);
        }
        return id;
      }
    }
    ADD_FAILURE() << "seed " << seed_ << ", step " << step_ << ": the list shows " << name
                  << ", which is not on file";
    return std::nullopt;
  }

  void ChangeEntry(ui::Window& main) {
    // An empty list has no row to change, so the step becomes an insert.
    if (main.Rows(M::kList).empty()) return InsertEntry();
    // The row is chosen when the action runs, from what the list shows then.
    Later("double click a row", [this](ui::Window& w) {
      const std::optional<int32_t> id = ClickSomeRow(w, true);
      if (!id) return;
      script_.back() += " (" + File().entries[*id].name + ")";
      Now("(form opens)", [this, id = *id](ui::Window&) {
        Entry e = File().entries[id];
        FillForm(&e, false);
        // Cancel asks to save only when the filled form differs from the stored entry.
        if (CloseForm(EntryForm::kOk, EntryForm::kCancel, false, !(e == File().entries[id]))) {
          File().entries[id] = e;
          AfterSaving(e);
        }
      });
    });
  }

  void DeleteEntry(ui::Window& main) {
    if (main.Rows(M::kList).empty()) return InsertEntry();
    // Yes 80% of the time. The answer is queued before Delete raises the box, and the model drops
    // the entry only on Yes.
    const bool yes = Chance(80);
    Later(std::string("click a row, Delete, ") + (yes ? "Yes" : "No"), [this, yes](ui::Window& w) {
      const std::optional<int32_t> id = ClickSomeRow(w, false);
      if (!id) return;
      script_.back() += " (" + File().entries[*id].name + ")";
      Now("Delete", [this, yes, id = *id](ui::Window& list) {
        Answer(yes ? button::kYes : button::kNo);
        list.PressKey(key::kDelete);
        if (yes) File().entries.erase(id);
      });
    });
  }

  // ---- The main window's own controls ----

  // Another sort order clears the filter.
  void ChooseTab(int tab) {
    // The model is updated when the tab is planned, so the checks after later steps already expect
    // the new tab.
    if (tab != window_.tab) window_.filter.clear();
    window_.tab = tab;
    Later("tab " + std::to_string(tab), [tab](ui::Window& w) { w.ChooseTab(tab); });
  }
  void SwitchTab() {
    ChooseTab(OneOf(std::vector<int>{M::kAllTab, M::kCategoryTab, M::kVendorTab}));
  }

  void TypeFilter() {
    // The filter exists only on "All Passwords", so on another tab the step switches tabs instead.
    if (window_.tab != M::kAllTab) return SwitchTab();
    std::string filter;
    const FileModel& file = File();
    if (!file.entries.empty() && Chance(70)) {
      auto it = file.entries.begin();
      std::advance(it, Pick(static_cast<int>(file.entries.size())));
      // 70% of the time, the first 1 to 3 letters of a name on file, half of them in capitals.
      // Otherwise, half the time two letters of a fresh word, which may match nothing, and else an
      // empty filter.
      filter = it->second.name.substr(0, 1 + static_cast<size_t>(Pick(3)));
      if (Chance(50)) filter = Upper(filter);
    } else if (Chance(50)) {
      filter = Word().substr(0, 2);
    }
    // The previous filter's length is how many Backspaces clear it.
    const size_t old = window_.filter.size();
    window_.filter = filter;
    if (Chance(50)) {
      // The entry keeps no blanks at the end.
      window_.filter = TrimmedRight(filter);
      Later("filter entry: " + filter, [old, filter](ui::Window& w) {
        w.Click(M::kLocator);
        w.PressKey(key::kEnd);
        for (size_t i = 0; i < old; ++i) w.PressKey(key::kBackspace);
        w.TypeText(filter);
        w.PressKey(key::kTab);
      });
    } else {
      // Typed on the list: Backspace takes letters off, letters add to it.
      Later("on the list: " + filter, [old, filter](ui::Window& w) {
        w.Click(M::kList);
        for (size_t i = 0; i < old; ++i) w.PressKey(key::kBackspace);
        w.TypeText(filter);
      });
    }
  }

  // The category (vendor) entry above the list: a name typed, the names
  // stepped through, or the entry emptied.
  void ChooseLink(bool category) {
    // A link on the wrong tab first switches tabs, which also clears the filter.
    const int tab = category ? M::kCategoryTab : M::kVendorTab;
    const int entry = category ? M::kCategory : M::kVendor;
    if (window_.tab != tab) ChooseTab(tab);
    const FileModel& file = File();
    std::string& text = category ? window_.category_text : window_.vendor_text;
    int32_t& id = category ? window_.category_id : window_.vendor_id;
    const Names names =
        category ? FileModel::SortedNames(file.categories) : FileModel::SortedNames(file.vendors);
    // With no records, or 20% of the time, the entry is emptied: the id becomes 0 and the text
    // empty.
    if (names.empty() || Chance(20)) {
      text.clear();
      id = 0;
      Later("empty the entry", [entry](ui::Window& w) {
        w.Click(entry);
        w.PressKey(key::kShift + key::kHome);
        w.PressKey(key::kBackspace);
      });
      return;
    }
    auto id_of = [this, category](const std::string& name) {
      const FileModel& f = File();
      return *(category ? FileModel::Named(f.categories, name) : FileModel::Named(f.vendors, name));
    };
    // Pick 0 to 2 steps with Up or Down; Pick 3 or 4 opens the browse; Pick 5 to 9 types a whole
    // name.
    const int how = Pick(10);
    if (how < 3) {
      // Up and Down step through the names in order; past either end the
      // entry empties.
      const bool down = Chance(50);
      const int times = 1 + Pick(3);
      for (int i = 0; i < times; ++i) {
        const std::string shown = Upper(TrimmedRight(text));
        std::optional<std::string> next;
        for (const std::string& n : names) {
          // Down takes the smallest name above the text, Up the largest below it, without regard
          // to case; an empty text takes the first or the last name. For example, with Ab, Ba and
          // Cor and the text "Cor", two Downs give "" and then "Ab".
          const bool beyond = shown.empty() || (down ? Upper(n) > shown : Upper(n) < shown);
          if (beyond && (!next || (down ? NameLess(n, *next) : NameLess(*next, n)))) next = n;
        }
        text = next.value_or("");
        id = next ? id_of(*next) : 0;
      }
      Later(std::to_string(times) + (down ? " x Down" : " x Up"),
            [entry, down, times](ui::Window& w) {
              w.Click(entry);
              for (int i = 0; i < times; ++i) w.PressKey(down ? key::kDown : key::kUp);
            });
      return;
    }
    if (how < 5) {
      // A letter no name starts with opens the browse to pick one from.
      Later("click the entry", [entry](ui::Window& w) { w.Click(entry); });
      Later("Shift+Home", [](ui::Window& w) { w.PressKey(key::kShift + key::kHome); });
      Later("type q", [](ui::Window& w) { w.TypeText("q"); });
      // The lists and Select buttons of the two browses are different constants, so they are
      // picked by kind.
      const int list = category ? int{CategoryBrowse::kList} : int{VendorBrowse::kList};
      const int select = category ? int{CategoryBrowse::kSelect} : int{VendorBrowse::kSelect};
      // text and id refer into window_, so the choice made in the browse updates the model when
      // the row is clicked.
      Later("(browse) click a row", [this, list, select, &text, &id, id_of](ui::Window& w) {
        const std::optional<std::string> picked = ClickBrowseRow(w, list);
        if (!picked) return;
        script_.back() += " (" + *picked + ")";
        text = *picked;
        id = id_of(*picked);
        // Select goes to the front, so it reaches the browse before anything planned later.
        Now("Select", [select](ui::Window& browse) { browse.Click(select); });
      });
      return;
    }
    // A whole name typed over the selected text chooses that record.
    const std::string name = OneOf(names);
    text = name;
    id = id_of(name);
    Later("type " + name, [entry, name](ui::Window& w) {
      w.Click(entry);
      w.PressKey(key::kShift + key::kHome);
      w.TypeText(name);
    });
  }

  void MoveOnList(ui::Window& main) {
    const std::vector<ui::ListRowView> rows = main.Rows(M::kList);
    if (rows.empty()) return InsertEntry();
    const int keys[] = {key::kDown, key::kUp, key::kPageDown, key::kPageUp, key::kHome, key::kEnd};
    const int k = keys[Pick(6)];
    const Names expected = ExpectedNames();
    // Home and End are known at planning time: the first or last expected name.
    if (k == key::kHome) must_highlight_ = expected.front();
    if (k == key::kEnd) must_highlight_ = expected.back();
    Later("row clicked, key " + std::to_string(k), [this, k](ui::Window& w) {
      const std::vector<ui::ListRowView> shown = w.Rows(M::kList);
      const int row = Pick(static_cast<int>(shown.size()));
      w.ClickRow(M::kList, row);
      // Scrolling clears the filter; the highlight stays where it went.
      Now("key " + std::to_string(k), [this, k](ui::Window& list) {
        list.PressKey(k);
        window_.filter.clear();
      });
      // Down and Up are worked out from the clicked row's place among the expected names. For
      // example, in [a, b, c], b with Down gives c, and c with Down stays c. Page keys demand no
      // highlight.
      const Names expected = ExpectedNames();
      const auto at = std::find(expected.begin(), expected.end(),
                                shown[static_cast<size_t>(row)].cells.at(0).text);
      if (at == expected.end()) return;
      const long i = at - expected.begin();
      const long last = static_cast<long>(expected.size()) - 1;
      if (k == key::kDown) must_highlight_ = expected[static_cast<size_t>(std::min(i + 1, last))];
      if (k == key::kUp) must_highlight_ = expected[static_cast<size_t>(std::max(i - 1, 0L))];
    });
  }

  // ---- The categories and vendors from the menu ----

  // A visible row of a browse, clicked; its name.
  std::optional<std::string> ClickBrowseRow(ui::Window& w, int list) {
    const std::vector<ui::ListRowView> rows = w.Rows(list);
    if (rows.empty()) return std::nullopt;
    const int row = Pick(static_cast<int>(rows.size()));
    w.ClickRow(list, row);
    return rows[static_cast<size_t>(row)].cells.at(0).text;
  }

  // Half the time a category is inserted, 30% of the time one is deleted and 20% of the time one
  // is renamed. Each ends with Close on the browse.
  void Categories() {
    using B = CategoryBrowse;
    using F = CategoryForm;
    Later("menu Categories", [](ui::Window& w) { w.Click(M::kCategories); });
    const int what = Pick(10);
    if (what < 5) {
      FileModel& file = File();
      // 15% of the time, a name already on file in capitals, which must be refused as taken.
      const bool twin = !file.categories.empty() && Chance(15);
      Category c{twin ? "" : NewName(file.categories, true), Word()};
      if (twin) c.name = Upper(OneOf(FileModel::SortedNames(file.categories)));
      Later("Insert", [](ui::Window& w) { w.PressKey(key::kInsert); });
      Later("(form) " + c.name + ", " + c.description, [c](ui::Window& w) {
        w.TypeText(c.name);
        w.PressKey(key::kTab);
        w.TypeText(c.description);
      });
      // Two boxes are answered in order: OK for the refusal, then No for the question on Cancel.
      // The model is left unchanged.
      if (twin) {
        // The name is taken: refused, and the form is cancelled.
        Answer(button::kOk);
        Later("OK: refused", [](ui::Window& w) { w.Click(F::kOk); });
        Answer(button::kNo);
        Later("Cancel, save: No", [](ui::Window& w) { w.Click(F::kCancel); });
      } else if (CloseForm(F::kOk, F::kCancel)) {
        // The number is planned here, so an insert cancelled with No never takes one.
        file.categories[FileModel::Next(file.categories)] = c;
      }
    } else if (what < 8) {
      Later("click a category, Delete", [this](ui::Window& w) {
        const std::optional<std::string> name = ClickBrowseRow(w, B::kList);
        if (!name) return;
        script_.back() += " (" + *name + ")";
        FileModel& file = File();
        const int32_t id = *FileModel::Named(file.categories, *name);
        Now("Delete", [this, id](ui::Window& list) {
          // Yes confirms the Delete. A category still in use raises a second box, answered with
          // OK, and the model keeps the category.
          Answer(button::kYes);
          if (File().CategoryInUse(id)) {
            Answer(button::kOk);
          } else {
            File().categories.erase(id);
          }
          list.PressKey(key::kDelete);
        });
      });
    } else {
      Later("click a category, rename", [this](ui::Window& w) {
        const std::optional<std::string> name = ClickBrowseRow(w, B::kList);
        if (!name) return;
        FileModel& file = File();
        const int32_t id = *FileModel::Named(file.categories, *name);
        const std::string renamed = NewName(file.categories, true);
        script_.back() += " (" + *name + " to " + renamed + ")";
        Now("(form) " + renamed, [this, id, renamed](ui::Window& form) {
          form.TypeText(renamed);
          // The OK or Cancel goes to the front here, so it follows the typing before the browse's
          // Close.
          if (CloseForm(F::kOk, F::kCancel, true)) File().categories[id].name = renamed;
        });
        // Pushed to the front after the form's action, so Ctrl+Enter runs first to open the form,
        // then the renamed text is typed into it.
        Now("Ctrl+Enter", [](ui::Window& list) { list.PressKey(key::kCtrl + key::kEnter); });
      });
    }
    Later("Close", [this](ui::Window& w) {
      w.Click(B::kClose);
      // The chosen category's name is refreshed when Close runs, after any rename or delete has
      // been taken into the model.
      NameChosenLinks();
    });
  }

  // Half the time a vendor is inserted, 20% of the time one is deleted and 30% of the time one
  // gets new addresses.
  void Vendors() {
    using B = VendorBrowse;
    using F = VendorForm;
    Later("menu Vendors", [](ui::Window& w) { w.Click(M::kVendors); });
    const int what = Pick(10);
    if (what < 5) {
      FileModel& file = File();
      Vendor v{NewName(file.vendors, true), Chance(50) ? Word() + "@example.com" : "",
               Chance(50) ? "https://" + Word() + ".example" : ""};
      Later("Insert", [](ui::Window& w) { w.PressKey(key::kInsert); });
      // Name, address, phone, fax, e-mail, web address.
      Later("(form) " + v.name + " <" + v.email + "> " + v.url, [v](ui::Window& w) {
        w.TypeText(v.name);
        // Four Tabs pass the address, phone and fax on the way to the e-mail.
        for (int i = 0; i < 4; ++i) w.PressKey(key::kTab);
        w.TypeText(v.email);
        w.PressKey(key::kTab);
        w.TypeText(v.url);
      });
      if (CloseForm(F::kOk, F::kCancel)) file.vendors[FileModel::Next(file.vendors)] = v;
    } else if (what < 7) {
      Later("click a vendor, Delete", [this](ui::Window& w) {
        const std::optional<std::string> name = ClickBrowseRow(w, B::kList);
        if (!name) return;
        script_.back() += " (" + *name + ")";
        FileModel& file = File();
        const int32_t id = *FileModel::Named(file.vendors, *name);
        Now("Delete", [this, id](ui::Window& list) {
          Answer(button::kYes);
          if (File().VendorInUse(id)) {
            Answer(button::kOk);
          } else {
            File().vendors.erase(id);
          }
          list.PressKey(key::kDelete);
        });
      });
    } else {
      Later("double click a vendor, new addresses", [this](ui::Window& w) {
        const std::vector<ui::ListRowView> rows = w.Rows(B::kList);
        if (rows.empty()) return;
        const int row = Pick(static_cast<int>(rows.size()));
        const std::string name = rows[static_cast<size_t>(row)].cells.at(0).text;
        const int32_t id = *FileModel::Named(File().vendors, name);
        const std::string email = Chance(70) ? Word() + "@example.org" : "";
        const std::string url = Chance(70) ? "https://" + Word() + ".example" : "";
        script_.back() += " (" + name + ": <" + email + "> " + url + ")";
        w.DoubleClickRow(B::kList, row);
        Now("(form) e-mail and web address", [this, id, email, url](ui::Window& form) {
          // End, Shift+Home and Backspace empty each field before the new text, which may itself
          // be empty.
          form.Click(F::kEmail);
          form.PressKey(key::kEnd);
          form.PressKey(key::kShift + key::kHome);
          form.PressKey(key::kBackspace);
          form.TypeText(email);
          form.Click(F::kUrl);
          form.PressKey(key::kEnd);
          form.PressKey(key::kShift + key::kHome);
          form.PressKey(key::kBackspace);
          form.TypeText(url);
          const Vendor& old = File().vendors[id];
          // Cancel asks to save only when an address really changes.
          if (CloseForm(F::kOk, F::kCancel, true, old.email != email || old.url != url)) {
            File().vendors[id].email = email;
            File().vendors[id].url = url;
          }
        });
      });
    }
    Later("Close", [this](ui::Window& w) {
      w.Click(B::kClose);
      NameChosenLinks();
    });
  }

  // ---- Another password file ----

  void OpenOtherFile() {
    // Flipped first, so File() below names the file being opened. The chosen ids are then resolved
    // against its records.
    current_ = 1 - current_;
    NameChosenLinks();
    Later("open " + File().path, [](ui::Window& w) { w.Click(M::kOpenAnother); });
    Later("(login) " + File().path,
          [path = File().path, password = File().password](ui::Window& w) {
            // Two Shift+Tabs reach the file name and two Tabs come back to the password, as in the
            // login's own tests.
            w.PressKey(key::kShift + key::kTab);
            w.PressKey(key::kShift + key::kTab);
            w.TypeText(path);
            w.PressKey(key::kTab);
            w.PressKey(key::kTab);
            w.TypeText(password);
            w.Click(LoginWindow::kOk);
          });
    Later("(new file) " + File().path, [password = File().password](ui::Window& w) {
      // Only the first opening creates the file and asks for its password again. Later, this
      // action does nothing on the window it is given.
      if (!IsNewFileWindow(w)) return;
      w.TypeText(password);
      w.PressKey(key::kEnter);
    });
  }

  // The chosen category and vendor are named again from the file (another
  // one, or after a browse renamed them), or dropped when it has no such
  // record.
  void NameChosenLinks() {
    const FileModel& file = File();
    if (const auto c = file.categories.find(window_.category_id); c != file.categories.end()) {
      window_.category_text = c->second.name;
    } else if (window_.category_id != 0) {
      window_.category_id = 0;
      window_.category_text = M::kNoCategory;
    }
    if (const auto v = file.vendors.find(window_.vendor_id); v != file.vendors.end()) {
      window_.vendor_text = v->second.name;
    } else if (window_.vendor_id != 0) {
      window_.vendor_id = 0;
      window_.vendor_text = M::kNoVendor;
    }
  }

  // ---- At the end: the files as stored ----

  static std::string Stored(const std::string& line, const std::string& field) {
    const std::string label = "\"" + field + "\": ";
    const size_t at = line.find(label);
    if (at == std::string::npos) return "(missing)";
    const size_t from = at + label.size();
    if (line[from] == '"') return line.substr(from + 1, line.find('"', from + 1) - from - 1);
    return line.substr(from, line.find_first_of(",}", from) - from);
  }
  // Notes as the dump writes them.
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return out;
  }
  // Asks the store shell, as the file's owner, for every record of one table. Each output line is
  // one record.
  std::vector<std::string> DumpOf(const FileModel& file, const std::string& table) {
    store::ZephyronDriver driver{platform::RealPlatform()};
    std::istringstream in;
    std::ostringstream out, err;
    StoreShell shell(platform::RealPlatform(), driver, in, out, err);
    shell.set_owner(file.password);
    EXPECT_EQ(shell.Run("dump", {file.path + "\\!" + table}), StoreShell::kOk) << err.str();
    Names lines;
    std::istringstream read(out.str());
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    return lines;
  }
  void CheckStored(const FileModel& file) {
    SCOPED_TRACE(file.path);
    {
      store::ZephyronDriver driver{platform::RealPlatform()};
      std::istringstream in;
      std::ostringstream out, err;
      StoreShell shell(platform::RealPlatform(), driver, in, out, err);
      shell.set_owner(file.password);
      // The shell's check must print "ok" and nothing else.
      EXPECT_EQ(shell.Run("check", {file.path}), StoreShell::kOk) << out.str() << err.str();
      EXPECT_EQ(out.str(), "ok\n");
    }
    Names entries, expected_entries;
    // Each record is flattened into one string of its fields, so a difference shows the whole
    // record on both sides.
    for (const std::string& line : DumpOf(file, "Products")) {
      entries.push_back(Stored(line, "PRO:SYSID") + " " + Stored(line, "PRO:NAME") + " " +
                        Stored(line, "PRO:TYPSYSID") + " " + Stored(line, "PRO:VENSYSID") + " " +
                        Stored(line, "PRO:USERID") + " " + Stored(line, "PRO:PASSWORD") + " " +
                        Stored(line, "PRO:NOTES"));
    }
    for (const auto& [id, e] : file.entries) {
      expected_entries.push_back(std::to_string(id) + " " + e.name + " " +
                                 std::to_string(e.category) + " " + std::to_string(e.vendor) + " " +
                                 e.user + " " + e.password + " " + Escaped(e.notes));
    }
    EXPECT_EQ(entries, expected_entries);
    Names categories, expected_categories;
    for (const std::string& line : DumpOf(file, "Types")) {
      categories.push_back(Stored(line, "TYP:SYSID") + " " + Stored(line, "TYP:TYPETYPE") + " " +
                           Stored(line, "TYP:NAME") + " " + Stored(line, "TYP:DESCRIPTION"));
    }
    for (const auto& [id, c] : file.categories) {
      // Categories are stored with TYP:TYPETYPE 1.
      expected_categories.push_back(std::to_string(id) + " 1 " + c.name + " " + c.description);
    }
    EXPECT_EQ(categories, expected_categories);
    Names vendors, expected_vendors;
    for (const std::string& line : DumpOf(file, "Vendors")) {
      vendors.push_back(Stored(line, "VEN:SYSID") + " " + Stored(line, "VEN:NAME") + " " +
                        Stored(line, "VEN:EMAIL") + " " + Stored(line, "VEN:URL"));
    }
    for (const auto& [id, v] : file.vendors) {
      expected_vendors.push_back(std::to_string(id) + " " + v.name + " " + v.email + " " + v.url);
    }
    EXPECT_EQ(vendors, expected_vendors);
  }

  void RunSession() {
    // The fixture's login is queued first, then the first step of the person's actions.
    LogIn();
    Pump();
    try {
      Run();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "seed " << seed_ << ", step " << step_ << ": " << e.what() << "\n"
                    << Model() << "script:\n"
                    << Join(script_, "\n");
      return;
    }
    // A session cut short by a failed check ends below steps_, and the script is printed to replay
    // it.
    EXPECT_EQ(step_, steps_) << "seed " << seed_ << "\nscript:\n" << Join(script_, "\n");
    CheckStored(files_[0]);
    // The second file exists only if OpenOtherFile ran at least once.
    if (std::filesystem::exists(files_[1].path)) CheckStored(files_[1]);
  }

  uint32_t seed_ = 0;
  int steps_ = 0, step_ = 0;
  std::mt19937 random_;
  FileModel files_[2];
  int current_ = 0;
  WindowModel window_;
  // Actions planned but not yet run; the front is given to the next window that waits.
  std::deque<Action> pending_;
  Names script_;
  // Set while planning, checked by the next Check, then cleared.
  std::string must_highlight_;
  bool closing_ = false;
  // Every Answer adds one; Check expects the backend to have shown as many boxes.
  size_t messages_asked_ = 0;
};

TEST_P(RandomSessionTest, ThePersonSeesWhatTheFileHolds) {
  // Each parameter is a seed; sessions take 150 steps unless VAULTARA_SESSION_STEPS says
  // otherwise.
  Start(static_cast<uint32_t>(GetParam()), EnvOr("VAULTARA_SESSION_STEPS", 150));
  RunSession();
}

// The range excludes its end, so by default seeds 1, 2 and 3 run.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessionTest,
                         ::testing::Range(EnvOr("VAULTARA_SESSION_SEED", 1),
                                          EnvOr("VAULTARA_SESSION_SEED", 1) +
                                              EnvOr("VAULTARA_SESSION_SEEDS", 3)));

}  // namespace
}  // namespace vaultara::app
