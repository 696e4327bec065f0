/*
 * Runs one window from start to end. Run calls Initialise, which creates the component list and
 * button table and pushes an expression scope; EventLoop then hands each engine event to
 * HandleEvent; Kill undoes the setup. HandleEvent passes an event through window-level handling
 * (only when it has no control), then the handler for its code, then field handling, then every
 * registered component, and stops at the first level that is not LevelBenign. Components, buttons
 * and the toolbar are held by pointer and belong to the caller. Kill returns early once Dead is
 * set, so the destructor's call after Run does no second teardown.
 */
#include "framework/window/procedure_window.h"

#include <algorithm>
#include <cstring>

#include "data/expressions/expression_scope.h"
#include "framework/window/toolbar_router.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace vaultara::framework {

ProcedureWindow::ProcedureWindow(ui::WindowEngine& engine) : engine_(engine) {}

// Kill runs before the owned window is released, so the teardown of components and toolbar happens
// while Win still points at a live window.
ProcedureWindow::~ProcedureWindow() {
  Kill();
  window_.reset();
}

// Win is a plain alias of window_. A failed open leaves both null and keeps the engine's reason
// for open_error(). A second call replaces and destroys the earlier window.
bool ProcedureWindow::OpenWindow(const ui::WindowDeclaration& declaration) {
  ui::OpenResult opened = engine_.Open(declaration);
  open_error_ = opened.error;
  window_ = std::move(opened.window);
  Win = window_.get();
  return Win != nullptr;
}

int32_t ProcedureWindow::Initialise() {
  // OriginalRequest is the copy that CompleteForm, OnCloseRequested and the toolbar target read.
  OriginalRequest = Request;
  CL = std::make_unique<std::vector<WindowComponent*>>();
  Buttons = std::make_unique<std::vector<ButtonAction>>();
  data::PushScope(true);
  // The flag lets Kill pop the scope exactly once, and not at all when Initialise never ran.
  scope_open_ = true;
  // The click that started this window must not reach it as its own.
  const int pending = engine_.LastKeyCode();
  if (pending == ui::key::kMouseRight || pending == ui::key::kMouseRightUp)
    engine_.SetLastKey(0, 0);
  // These overwrite whatever a derived Initialise set before calling the base, so a derived class
  // sets its own values after the call.
  InsertAction = 2;
  DeleteAction = 2;
  ChangeAction = 1;
  CancelAction = 3;
  AutoToolbar = true;
  AutoRefresh = true;
  return LevelBenign;
}

int32_t ProcedureWindow::Kill() {
  if (Dead || CL == nullptr) return LevelNotify;
  // Each round removes the front pointer (every copy of it) before disposing it, so the list
  // shrinks on every pass and the loop ends.
  while (!CL->empty()) {
    WindowComponent* component = CL->front();
    RemoveComponent(*component);
    component->Dispose();
  }
  CL.reset();
  Buttons.reset();
  History.clear();
  for (TrackedFile& tracked : Files)
    tracked.Manager->RestoreRecordSnapshot(&tracked.Saved, nullptr, false);
  Files.clear();
  // Saved is 0 while no snapshot of the primary record is held, so nothing is restored for a
  // window that never ran PrepareUpdate.
  if (Primary != nullptr && Saved != 0) Primary->Me->RestoreRecordSnapshot(&Saved, nullptr, false);
  if (Toolbar != nullptr) Toolbar->Kill();
  Dead = true;
  if (scope_open_) {
    data::PopScope();
    scope_open_ = false;
  }
  return LevelBenign;
}

uint8_t ProcedureWindow::Run() {
  if (Initialise() == LevelBenign) EventLoop();
  // Kill also runs when Initialise failed; a window that never set a response reports
  // ResponseCancelled.
  Kill();
  return Response != ResponseNone ? Response : ResponseCancelled;
}

uint8_t ProcedureWindow::RunUpdate(int32_t /*number*/, uint8_t /*request*/) {
  return ResponseCancelled;
}

void ProcedureWindow::EventLoop() {
  if (Dead || Win == nullptr) return;
  // Cleared so that a record kept from an earlier loop does not make OnCloseRequested report this
  // one as completed.
  LastInsertedPosition.clear();
  Win->Run([this](ui::Window&) {
    // LevelFatal ends the loop, LevelNotify skips the engine's default work, and any other level
    // lets it proceed.
    switch (HandleEvent()) {
      case LevelFatal:
        return ui::EventAnswer::kEndLoop;
      case LevelNotify:
        return ui::EventAnswer::kSkipDefault;
      default:
        return ui::EventAnswer::kContinue;
    }
  });
}

int32_t ProcedureWindow::HandleEvent() {
  const int control = Win->EventControl();
  int32_t result = LevelBenign;
  if (control == 0) {
    result = OnWindowEvent();
    if (result != LevelBenign) return result;
  }
  // Example: a close event with no control, for which OnCloseRequested answers LevelNotify,
  // returns above and never reaches this switch or the components.
  switch (Win->EventCode()) {
    case ui::event::kAccepted:
      result = OnAccepted();
      break;
    case ui::event::kNewSelection:
      result = OnNewSelection();
      break;
    case ui::event::kAlertKey:
      // The history key only recalls a field when the alert key pressed is exactly HistoryKey.
      if (HistoryKey != 0 && Win->KeyCode() == HistoryKey) RecallField(Win->FocusedControl());
      break;
    case ui::event::kRejected:
      result = OnRejected();
      break;
    case ui::event::kSelected:
      result = OnSelected();
      break;
    default:
      break;
  }
  if (result != LevelBenign) return result;
  if (control != 0) {
    result = OnFieldEvent();
    if (result != LevelBenign) return result;
  }
  // By index: a handler may add or remove components.
  for (size_t i = 0; CL != nullptr && i < CL->size(); ++i) {
    result = (*CL)[i]->HandleEvent();
    if (result != LevelBenign) return result;
  }
  if (AutoRefresh && CL != nullptr) {
    // One Refresh covers every component, so the search stops at the first that needs it.
    for (size_t i = 0; i < CL->size(); ++i) {
      if ((*CL)[i]->NeedsRefresh()) {
        Refresh(false);
        break;
      }
    }
  }
  return result;
}

int32_t ProcedureWindow::OnWindowEvent() {
  switch (Win->EventCode()) {
    case ui::event::kCloseWindow:
    case ui::event::kCloseDown:
      return OnCloseRequested();
    case ui::event::kRevealed:
      return OnRevealed();
    case ui::event::kOpenWindow:
      // Bit 1 of Inited makes OnWindowOpened run once, whether the open or the gain-focus event
      // arrives first.
      if ((Inited & 1) == 0) OnWindowOpened();
      FocusFirstField();
      return LevelBenign;
    case ui::event::kLoseFocus:
      // The next Refresh after focus returns is then forced, because Refresh consumes ForcedReset.
      if (ResetOnGainFocus) ForcedReset = true;
      return LevelBenign;
    case ui::event::kGainFocus:
      if ((Inited & 1) != 0) {
        Refresh(false);
      } else {
        OnWindowOpened();
      }
      return LevelBenign;
    case ui::event::kCompleted:
      return OnCompleted();
    case ui::event::kSized:
      // The first size event only sets bit 2; each later one refreshes.
      if ((Inited & 2) == 0) {
        Inited |= 2;
      } else {
        Refresh(false);
      }
      return LevelBenign;
    default:
      return LevelBenign;
  }
}

void ProcedureWindow::FocusFirstField() {
  if (FirstField == 0) return;
  // A prompt hands the focus to the control it labels.
  const bool prompt = Win->Type(FirstField) == static_cast<int>(ui::ControlKind::kPrompt);
  // The control labelled by a prompt is taken to be the one numbered right after it.
  Win->Select(prompt ? FirstField + 1 : FirstField);
}

void ProcedureWindow::OnWindowOpened() {
  Refresh(false);
  Inited |= 1;
}

void ProcedureWindow::Refresh(bool force) {
  // Nothing is redrawn while an accept-all pass is running.
  if (Win == nullptr || Win->AcceptAllRunning()) return;
  force = force || ForcedReset;
  ForcedReset = false;
  if (CL != nullptr) {
    // Every component refreshes its data before any of them shows its values.
    for (WindowComponent* component : *CL) component->Refresh(force);
    for (WindowComponent* component : *CL) component->ShowValues();
  }
  Win->Display();
}

void ProcedureWindow::PushControls() {
  if (CL == nullptr) return;
  for (WindowComponent* component : *CL) component->PushControls();
}

void ProcedureWindow::RegisterAlerts() {
  if (CL != nullptr) {
    for (WindowComponent* component : *CL) component->RegisterAlerts();
  }
  if (Win == nullptr || HistoryKey == 0) return;
  // Each history entry's control gets the history key as an alert key, so pressing it raises
  // kAlertKey for that control.
  for (const RecallEntry& entry : History) Win->AddAlertKey(entry.Control, HistoryKey);
}

int32_t ProcedureWindow::OnAccepted() {
  const int32_t control = Win->EventControl();
  if (Toolbar != nullptr) {
    // The toolbar sees every accepted event first; its history button recalls the focused field
    // the same way the history key does.
    Toolbar->HandleEvent(VCRRequest, *this);
    if (control == toolbar::kHistory) RecallField(Win->FocusedControl());
  }
  if (Buttons != nullptr) {
    for (const ButtonAction& action : *Buttons) {
      if (action.Control == control) {
        // A matching button ends the window and skips the engine's default work; only the first
        // match counts.
        Finish(action.Response);
        return LevelNotify;
      }
    }
  }
  if (OkControl != 0 && control == OkControl) CompleteForm();
  return LevelBenign;
}

int32_t ProcedureWindow::OnNewSelection() {
  const int32_t control = Win->EventControl();
  if (Win->Type(control) != static_cast<int>(ui::ControlKind::kSheet)) return LevelBenign;
  Refresh(false);
  // Control 0 lets each registered target claim the toolbar anew after the sheet changed page.
  if (AutoToolbar && Toolbar != nullptr) Toolbar->ChooseTarget(0);
  return LevelBenign;
}

int32_t ProcedureWindow::OnRejected() {
  const int32_t control = Win->EventControl();
  Win->Beep();
  Win->Display(control, control);
  Win->Select(control);
  return LevelBenign;
}

void ProcedureWindow::Finish(uint8_t response) {
  Response = response;
  if (Win != nullptr) Win->Post(ui::event::kCloseWindow);
  // A cancel clears any pending toolbar navigation, so the browse that started the form does not
  // move on.
  if (response == ResponseCancelled && Toolbar != nullptr && VCRRequest != nullptr) *VCRRequest = 0;
}

void ProcedureWindow::RecallField(int32_t control) {
  for (const RecallEntry& entry : History) {
    if (entry.Control != control) continue;
    const auto& fields = entry.Declaration->fields;
    // Only the first entry for the control is used. Field 0 or a number past the declaration
    // recalls nothing; so does a field that ends past Size, for example offset 40 with size 10
    // when Size is 48.
    if (entry.Field < 1 || entry.Field > static_cast<int32_t>(fields.size())) return;
    const data::FieldDescriptor& field = fields[entry.Field - 1];
    if (field.offset + field.size > entry.Size) return;
    std::memcpy(entry.Record + field.offset, entry.HistoryBuffer + field.offset, field.size);
    if (Win != nullptr) Win->Display(control, control);
    return;
  }
}

void ProcedureWindow::AddComponent(WindowComponent& component) {
  if (CL != nullptr) CL->push_back(&component);
}

void ProcedureWindow::RemoveComponent(WindowComponent& component) {
  if (CL == nullptr) return;
  // Erase-remove drops every copy of the pointer; the component itself is not disposed here.
  CL->erase(std::remove(CL->begin(), CL->end(), &component), CL->end());
}

void ProcedureWindow::AddButtonAction(int32_t control, uint8_t response) {
  if (Buttons != nullptr) Buttons->push_back({control, response});
}

// The snapshot stays 0 until PrepareUpdate takes one.
void ProcedureWindow::TrackFileBuffer(FileManager& manager) { Files.push_back({&manager, 0}); }

void ProcedureWindow::SetToolbar(ToolbarRouter& toolbar) {
  Toolbar = &toolbar;
  // The router's Initialise also clears any targets it held.
  Toolbar->Initialise(*this);
}

void ProcedureWindow::AttachToolbarTarget(FormToolbarTarget& target) {
  if (Toolbar == nullptr) return;
  target.Window = this;
  // The target enables its history button only when a history key is set.
  target.History = HistoryKey != 0;
  target.Request = OriginalRequest;
  target.ShowButtonStates();
  Toolbar->RegisterTarget(target, -1);
  Toolbar->ChooseTarget(-1);
}

void ProcedureWindow::DeclareHistory(char* record, size_t record_size,
                                     const data::RecordDeclaration& declaration, char* history,
                                     size_t history_size) {
  history_record_ = record;
  history_declaration_ = &declaration;
  history_buffer_ = history;
  // The smaller size is kept so copies stay inside both buffers: a 120-byte record and a 100-byte
  // history buffer give 100.
  history_size_ = std::min(record_size, history_size);
}

void ProcedureWindow::AddRecallField(int32_t control, int32_t field) {
  // Recall fields added before DeclareHistory are ignored.
  if (history_record_ == nullptr) return;
  History.push_back(
      {control, field, history_record_, history_declaration_, history_buffer_, history_size_});
}

}  // namespace vaultara::framework
