/*
 * Provides a password-entry list window for tests, a cut-down update form for it, and the queue
 * that holds the list's rows. EntryBrowse opens the entries guard and its window, then builds a
 * view over the entries table. It gives that view, the row queue, itself and the guard to a
 * BrowseList, sorted on the name key, with the name and record number mapped into queue fields.
 * RunUpdate runs each insert, change, delete or view: it records the request, calls the test's
 * on_form hook, then runs an EntryForm through the global request and response. An optional
 * locator over the name is attached by kind, and Shown and Highlighted read the list back from the
 * window rather than from the queue.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/queues/record_queue.h"
#include "data/values/record_declaration.h"
#include "data/views/view.h"
#include "framework/window/browse_list.h"
#include "framework/window/locators.h"
#include "framework/window/procedure_window.h"
#include "framework/window/request_codes.h"
#include "tests/framework/data/password_file.h"
#include "ui/control_declaration.h"
#include "ui/window_declaration.h"

namespace vaultara::framework {

// The update form of the password entries, cut down to the name: the name
// (required), OK and Cancel.
class EntryForm : public ProcedureWindow {
 public:
  // The values follow the order of the controls list in Declaration.
  enum Control : int32_t { kNamePrompt = 1, kName = 2, kOk = 3, kCancel = 4 };

  EntryForm(ui::WindowEngine& engine, PasswordFile& file, ErrorReporter& errors)
      : ProcedureWindow(engine), file_(file) {
    Errors = &errors;
  }

  int32_t Initialise() override {
    // Read before the base Initialise and before the global is cleared below; the caller hands the
    // request over only through Global().
    Request = Global().request;
    if (int32_t result = ProcedureWindow::Initialise(); result != LevelBenign) return result;
    FirstField = kNamePrompt;
    VCRRequest = &Global().navigation;
    Global().request = RequestNone;
    Global().response = ResponseNone;
    AddButtonAction(kCancel, ResponseCancelled);
    // A failed open returns before FilesOpened is set, so Kill skips the close.
    if (file_.pro_guard.Open() != LevelBenign) return LevelNotify;
    FilesOpened = true;
    Primary = &file_.pro_guard;
    // A view overrides the update actions and sets no OK control; other requests prepare the
    // update before the window opens, so a failure there leaves no window.
    if (Request == RequestView) {
      InsertAction = 1;
      DeleteAction = 1;
      ChangeAction = 0;
      CancelAction = 0;
    } else {
      OkControl = kOk;
      if (PrepareUpdate() != LevelBenign) return LevelNotify;
    }
    if (!OpenWindow(Declaration())) return LevelNotify;
    Opened = true;
    RegisterAlerts();
    return LevelBenign;
  }

  int32_t Kill() override {
    if (int32_t result = ProcedureWindow::Kill(); result != LevelBenign) return result;
    if (FilesOpened) file_.pro_guard.Close();
    return LevelBenign;
  }

  ui::WindowDeclaration Declaration() {
    app::DictionaryTable& pro = file_.dictionary.pro;
    ui::WindowDeclaration d;
    d.title = "Update Password Entry";
    auto control = [](ui::ControlKind kind, std::string text) {
      ui::ControlDeclaration c;
      c.kind = static_cast<int>(kind);
      c.text = std::move(text);
      return c;
    };
    ui::ControlDeclaration name = control(ui::ControlKind::kEntry, "");
    // Binds the entry to the name field inside the entries table's record buffer, the buffer
    // EntryBrowse's PRO helper also refers to.
    name.use = ui::UseVariable::OfField(&pro.declaration, pro.declaration.Find("PRO:NAME"),
                                        pro.record.data());
    name.picture = "@s60";
    name.entry_settings = ui::entry_setting::kRequired;
    ui::ControlDeclaration ok = control(ui::ControlKind::kButton, "&OK");
    ok.default_button = true;
    d.controls = {control(ui::ControlKind::kPrompt, "&Name:"), name, ok,
                  control(ui::ControlKind::kButton, "&Cancel")};
    return d;
  }

 private:
  PasswordFile& file_;
};

// The rows of the entries' list: the name and the record's number.
struct EntryRows {
  EntryRows() {
    // The queue is created from layout, so layout is built first; Field looks up its labels,
    // Q:NAME and Q:SYSID, in this same layout.
    layout = data::RecordDeclarationBuilder().String("Q:NAME", 60).Long("Q:SYSID").Build();
    queue = data::CreateQueue(layout);
  }
  AnyValue Field(const char* label) {
    // Refers to the field inside the queue's buffer instead of holding a value, so it always reads
    // and writes the row currently in that buffer.
    return AnyValue::Refer(layout.fields[static_cast<size_t>(layout.Find(label))], queue->Buffer());
  }
  data::RecordDeclaration layout;
  // The list declaration keeps a raw pointer to this queue, so rows must outlive the window.
  std::unique_ptr<data::RecordQueue> queue;
};

// The list of password entries by name, as the main window shows it: a list
// of `rows` rows, the insert, change, delete and view buttons, and a
// locator entry; the update form is EntryForm.
class EntryBrowse : public ProcedureWindow {
 public:
  enum Control : int32_t {
    kList = 1,
    kInsert = 2,
    kChange = 3,
    kDelete = 4,
    kView = 5,
    kLocatorPrompt = 6,
    kLocator = 7,
    kSelect = 8,
    kToolbox = 9,  // the browse uses it when set_up makes it its toolbox button
  };
  // kFiltering and kContains share one filtering locator and differ only in its FloatRight
  // setting.
  enum class LocatorKind { kNone, kSingleKey, kTypedText, kFiltering, kContains };

  // rows sets the list's height at eight units per row, and locator selects what AttachLocator
  // wires up.
  EntryBrowse(ui::WindowEngine& engine, PasswordFile& file, ErrorReporter& errors,
              int32_t rows = 15, LocatorKind locator = LocatorKind::kNone)
      : ProcedureWindow(engine), file_(file), errors_(errors), rows_(rows), locator_(locator) {
    Errors = &errors;
  }

  // A run cut short (a script that ran out) leaves the browse to go here,
  // before the view it reads.
  ~EntryBrowse() override { browse.Kill(); }

  // Runs after the browse is set up, before the window's first refresh.
  std::function<void(EntryBrowse&)> set_up;
  // Runs inside each update form before it starts.
  std::function<void(uint8_t request)> on_form;

  int32_t Initialise() override {
    Request = Global().request;
    if (int32_t result = ProcedureWindow::Initialise(); result != LevelBenign) return result;
    FirstField = kList;
    VCRRequest = &Global().navigation;
    Global().request = RequestNone;
    Global().response = ResponseNone;
    // The guard is opened before the window and the view, and it is also given to the browse
    // below.
    if (file_.pro_guard.Open() != LevelBenign) return LevelNotify;
    FilesOpened = true;
    if (!OpenWindow(Declaration())) return LevelNotify;
    Opened = true;
    app::DictionaryTable& pro = file_.dictionary.pro;
    // The view is built from declaration_, so its primary file must be set first.
    declaration_.primary.file = &pro.file;
    view_ = std::make_unique<data::View>(declaration_);
    // The browse is set up only after the window is open, because it drives the kList control; the
    // view, queue and guard it takes are all owned by this object.
    browse.Initialise(kList, *view_, *rows.queue, *this, file_.pro_guard);
    // The name key orders the list, and the locators attached next search the same name field.
    browse.DefineSortOrder(nullptr, pro.Key("PRO:K_NAME"));
    AttachLocator();
    // Pairs each entries-table field with the queue field the list shows for a row.
    browse.MapField(PRO("PRO:NAME"), rows.Field("Q:NAME"));
    browse.MapField(PRO("PRO:SYSID"), rows.Field("Q:SYSID"));
    browse.InsertControl = kInsert;
    browse.ChangeControl = kChange;
    browse.DeleteControl = kDelete;
    browse.ViewControl = kView;
    browse.SelectControl = kSelect;
    browse.AskProcedure = 1;
    // set_up runs after every default above, so a test may replace any of them, and it runs before
    // RegisterAlerts.
    if (set_up) set_up(*this);
    RegisterAlerts();
    return LevelBenign;
  }

  int32_t Kill() override {
    if (int32_t result = ProcedureWindow::Kill(); result != LevelBenign) return result;
    // The view is closed before the guard it reads through; view_ is still null if Initialise
    // stopped before creating it.
    if (view_) view_->Close();
    if (FilesOpened) file_.pro_guard.Close();
    return LevelBenign;
  }

  // The record number argument is ignored. A fresh EntryForm is built for each call, and its
  // response is both returned and left in Global().
  uint8_t RunUpdate(int32_t /*number*/, uint8_t request) override {
    requests.push_back(request);
    if (on_form) on_form(request);
    Global().request = request;
    EntryForm form(engine(), file_, errors_);
    Global().response = form.Run();
    return Global().response;
  }

  AnyValue PRO(const char* label) {
    app::DictionaryTable& pro = file_.dictionary.pro;
    // Refers to the field in the entries table's record buffer, the same buffer EntryForm's name
    // control edits.
    return AnyValue::Refer(pro.Field(label), pro.record.data());
  }

  ui::WindowDeclaration Declaration() {
    ui::WindowDeclaration d;
    d.title = "Password Entries";
    auto control = [](ui::ControlKind kind, std::string text) {
      ui::ControlDeclaration c;
      c.kind = static_cast<int>(kind);
      c.text = std::move(text);
      return c;
    };
    ui::ControlDeclaration list = control(ui::ControlKind::kList, "");
    list.format = "240L(2)@s60@";
    list.from = rows.queue.get();
    // Eight units per row, so the default of 15 rows gives a height of 120.
    list.height = rows_ * 8;
    list.width = 250;
    list.settings = ui::setting::kImmediate | ui::setting::kVScroll;
    ui::ControlDeclaration locator = control(ui::ControlKind::kEntry, "");
    locator.picture = "@s39";
    d.controls = {list,
                  control(ui::ControlKind::kButton, "&Insert"),
                  control(ui::ControlKind::kButton, "&Change"),
                  control(ui::ControlKind::kButton, "&Delete"),
                  control(ui::ControlKind::kButton, "&View"),
                  control(ui::ControlKind::kPrompt, "&Find:"),
                  locator,
                  control(ui::ControlKind::kButton, "&Select"),
                  control(ui::ControlKind::kButton, "&Toolbox")};
    return d;
  }

  // The names the list shows, and the highlighted one.
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    // Takes the first cell of each row as the window shows it; at(0) throws std::out_of_range for
    // a row with no cells.
    for (const ui::ListRowView& row : Win->Rows(kList)) names.push_back(row.cells.at(0).text);
    return names;
  }
  std::string Highlighted() const {
    for (const ui::ListRowView& row : Win->Rows(kList)) {
      if (row.highlighted) return row.cells.at(0).text;
    }
    // A fixed marker for no highlighted row, so tests can compare it as a string.
    return "(none)";
  }

  EntryRows rows;
  BrowseList browse;
  SingleKeyLocator single_key;
  TypedTextLocator typed_text;
  FilteringLocator filtering;
  // Each request passed to RunUpdate, in call order.
  std::vector<uint8_t> requests;

 private:
  void AttachLocator() {
    const AnyValue name = PRO("PRO:NAME");
    switch (locator_) {
      case LocatorKind::kNone:
        return;
      case LocatorKind::kSingleKey:
        // The single-key locator is given control 0, meaning no entry control; the other kinds use
        // the kLocator entry.
        single_key.Initialise(0, name, true, browse);
        browse.AttachLocator(single_key);
        return;
      case LocatorKind::kTypedText:
        typed_text.Initialise(kLocator, name, true, browse);
        browse.AttachLocator(typed_text);
        return;
      case LocatorKind::kFiltering:
      case LocatorKind::kContains:
        // kContains is the filtering locator with FloatRight set; kFiltering leaves it false.
        filtering.FloatRight = locator_ == LocatorKind::kContains;
        filtering.Initialise(kLocator, name, true, browse);
        browse.AttachLocator(filtering);
        return;
    }
  }

  PasswordFile& file_;
  ErrorReporter& errors_;
  int32_t rows_;
  LocatorKind locator_;
  // Initialise sets the primary file here before view_ is built from it.
  data::ViewDeclaration declaration_;
  std::unique_ptr<data::View> view_;
};

}  // namespace vaultara::framework
