/*
 * Runs a browse over one table's records. Initialise enters the procedure with the error reporter,
 * opens the table through its guard and builds a view over the table's file. It then opens the
 * declared window and hands the list, view, row queue and guard to the browse list, and sets the
 * name order, an optional range, the name locator and the field mapping. RunUpdate passes a
 * request to the derived form. LayOut reshapes the controls from the places recorded at opening.
 * Kill undoes Initialise's steps behind the flags they set.
 */
#include "app/windows/table_browse.h"

#include <utility>

#include "app/windows/browse_buttons.h"
#include "app/windows/declared_control.h"
#include "app/windows/replaced_file.h"
#include "app/windows/window_size.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "ui/event_codes.h"

namespace vaultara::app {

using framework::Global;

TableBrowse::TableBrowse(ui::WindowEngine& engine, GlobalObjects& globals, Setup setup,
                         std::unique_ptr<framework::BrowseList> list)
    : ProcedureWindow(engine),
      g_(globals),
      browse_(std::move(list)),
      s_(std::move(setup)),
      rows_(data::CreateQueue(s_.rows)) {
  // Set here because Initialise's first step reports to Errors.
  Errors = &globals.errors;
}

// A run cut short leaves the browse to go here, before the view it reads.
TableBrowse::~TableBrowse() { browse_->Kill(); }

// Refers to the named field inside the table's record buffer, which the locator and the field map
// read.
framework::AnyValue TableBrowse::TableField(const char* label) {
  DictionaryTable& table = *s_.table;
  return framework::AnyValue::Refer(table.Field(label), table.record.data());
}

framework::AnyValue TableBrowse::RowField(const char* label) {
  // The label must be a field of the rows' layout; its index picks the field, referred to in the
  // queue's row buffer.
  return framework::AnyValue::Refer(s_.rows.fields[static_cast<size_t>(s_.rows.Find(label))],
                                    rows_->Buffer());
}

ui::ControlDeclaration TableBrowse::ListDeclared(int x, int y, int width, int height,
                                                 std::string format) {
  return BrowsingList(std::move(format), rows_.get(), x, y, width, height);
}

int32_t TableBrowse::Initialise() {
  Errors->EnterProcedure(s_.procedure);
  entered_ = true;
  // Read before the global is reset below, so a form run from here sees only what RunUpdate sets.
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = s_.list;
  SetToolbar(toolbar_);
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  AddButtonAction(s_.close, framework::ResponseCancelled);
  // Leaving before FilesOpened is set means Kill closes nothing.
  if (s_.guard->Open() != framework::LevelBenign) return framework::LevelNotify;
  FilesOpened = true;
  DictionaryTable& table = *s_.table;
  // The name a look-up was opened with, for a record made from here.
  if (Request == framework::RequestSelect) typed_name_ = table.GetText(s_.name);
  view_declaration_.primary.file = &table.file;
  view_ = std::make_unique<data::View>(view_declaration_);
  ui::WindowDeclaration declaration = Declaration();
  declaration.settings |= ui::setting::kResize;
  // kResize is added to whatever the derived declaration sets, since LayOut needs the window to
  // grow.
  if (!OpenWindow(declaration)) return framework::LevelNotify;
  Opened = true;
  // Taken before RestoreWindowSize resizes the window, so they stay the declared places LayOut
  // measures from.
  declared_ = PlacesOf(*Win);
  RestoreWindowSize(*Win, g_.settings, s_.procedure);
  browse_->Initialise(s_.list, *view_, *rows_, *this, *s_.guard);
  // The close button already answers ResponseCancelled; in select mode only its caption changes.
  if (Request == framework::RequestSelect) Win->SetText(s_.close, "&Cancel");
  WindowReady();
  browse_->DefineSortOrder(nullptr, table.Key(s_.key));
  if (s_.range != nullptr) browse_->LimitRange(table.Field(s_.range));
  locator_.Initialise(0, TableField(s_.name), true, *browse_);
  browse_->AttachLocator(locator_);
  for (const auto& [field, row] : s_.mapped) browse_->MapField(TableField(field), RowField(row));
  SetUpBrowseButtons(*browse_, toolbar_, Request,
                     {.list = s_.list,
                      .insert = s_.insert,
                      .change = s_.change,
                      .remove = s_.remove,
                      .select = s_.select,
                      .help = s_.help});
  RegisterAlerts();
  return framework::LevelBenign;
}

uint8_t TableBrowse::RunUpdate(int32_t /*number*/, uint8_t request) {
  // Browse opened to view runs no form. typed_name_ is filled only in select mode, so other
  // inserts start from the buffer as it is.
  if (Request == framework::RequestView) return framework::ResponseCancelled;
  // A record inserted while choosing starts with the name that was typed.
  if (request == framework::RequestInsert && !typed_name_.empty())
    s_.table->SetText(s_.name, typed_name_);
  Global().request = request;
  return RunForm();
}

int32_t TableBrowse::OnAccepted() {
  if (const int32_t control = Win->EventControl();
      control == s_.insert || control == s_.change || control == s_.remove) {
    OpenedFile& file = g_.opened_file;
    if (file.read_only()) {
      Win->Beep();
      return framework::LevelNotify;
    }
    if (!file.StillAtItsName()) {
      const ReplacedFileChoice choice = AskAboutReplacedFile(*Win, g_, *s_.table);
      if (choice == ReplacedFileChoice::kReadOnly) return framework::LevelNotify;
      file.Wished(choice == ReplacedFileChoice::kReopen ? OpenedFile::Wish::kReopen
                                                        : OpenedFile::Wish::kOpenWhatIsThere);
      // The wish stays with the opened file; closing the browse lets the main window act on it.
      PushControls();
      Win->Post(ui::event::kCloseWindow);
      return framework::LevelNotify;
    }
  }
  return ProcedureWindow::OnAccepted();
}

int32_t TableBrowse::OnWindowEvent() {
  if (Win->EventCode() == ui::event::kSized) LayOut();
  return ProcedureWindow::OnWindowEvent();
}

void TableBrowse::LayOut() {
  // What the window has grown by: the list takes the room, shared with a
  // details pane beside it; the buttons below keep their size and their
  // corner.
  const int grown_x = Win->Frame().width - Win->DeclaredWidth();
  const int grown_y = Win->Frame().height - Win->DeclaredHeight();
  bool pane = false;
  // Any text box counts as the details pane; with one, the list takes half the growth, e.g. 100
  // wider gives the list 50 and moves and widens the pane by 50.
  for (int n = 1; n <= Win->ControlCount(); ++n)
    pane = pane || Win->Type(n) == static_cast<int>(ui::ControlKind::kTextBox);
  const int list_x = pane ? grown_x / 2 : grown_x;
  const ControlPlace& list = declared_[static_cast<size_t>(s_.list - 1)];
  for (int n = 1; n <= Win->ControlCount(); ++n) {
    // Controls are numbered from 1, the places from 0.
    const ControlPlace& p = declared_[static_cast<size_t>(n - 1)];
    if (n == s_.list) {
      Win->SetPosition(n, p.x, p.y, p.width + list_x, p.height + grown_y);
    } else if (Win->Type(n) == static_cast<int>(ui::ControlKind::kTextBox)) {
      Win->SetPosition(n, p.x + list_x, p.y, p.width + grown_x - list_x, p.height + grown_y);
    } else if (p.y >= list.y + list.height) {
      const bool right = p.x >= Win->DeclaredWidth() / 2;
      Win->SetPosition(n, p.x + (right ? grown_x : 0), p.y + grown_y, p.width, p.height);
    }
  }
}

int32_t TableBrowse::Kill() {
  // Saved before Closing and the base Kill take the window down.
  if (Opened && Win != nullptr) SaveWindowSize(*Win, g_.settings, s_.procedure);
  Closing();
  // A failed base Kill returns before the guard closes or the procedure is left.
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  if (FilesOpened) s_.guard->Close();
  FilesOpened = false;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

}  // namespace vaultara::app
