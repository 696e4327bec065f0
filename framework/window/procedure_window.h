#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/values/record_declaration.h"
#include "framework/data/error_reporter.h"
#include "framework/data/file_manager.h"
#include "framework/data/message_levels.h"
#include "framework/data/relation_guard.h"
#include "framework/window/request_codes.h"
#include "framework/window/window_component.h"
#include "ui/window.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::framework {

class ToolbarRouter;
class FormToolbarTarget;

// A button that ends the window with a response.
struct ButtonAction {
  int32_t Control = 0;
  uint8_t Response = ResponseNone;
};

// A table whose record buffer a form saves when it starts and puts back or
// releases when it ends.
struct TrackedFile {
  FileManager* Manager = nullptr;
  int32_t Saved = 0;  // the buffer snapshot, 0 while none is held
};

// A field that the history key recalls: the control that shows it and its
// number (from 1) in the record, with the record buffer and the history
// buffer it is copied between.
struct RecallEntry {
  int32_t Control = 0;
  int32_t Field = 0;
  char* Record = nullptr;
  const data::RecordDeclaration* Declaration = nullptr;
  char* HistoryBuffer = nullptr;
  size_t Size = 0;  // the bytes both buffers hold
};

// The controller of one window: it runs the window's event loop, hands each
// event to its overridable handlers and to its components, ends the window
// through buttons with a response, and carries out the form behaviour over
// the primary table's relation guard: preparing a record for insert, change,
// delete or view, saving it when the form is completed, asking before
// changes are lost, and recalling the values of the last completed record
// (the history key).
//
// The application derives a class per window and overrides some of the
// operations below; an override calls the inherited operation first and
// stops when it returns a non-zero level. Handlers answer with a level:
// LevelBenign lets the engine carry out its default processing, LevelNotify
// skips it, LevelFatal ends the loop.
//
// A derived Initialise sets Request from Global().request, calls the base,
// clears the global request and response, opens its tables and its window
// (OpenWindow) and returns LevelBenign. Run returns the response for the
// caller to store in Global().response. The window belongs to the
// controller and closes when it is destroyed, so a window started from a
// handler of another runs to its end and gives the input back to the outer
// window when its controller goes.
//
// Everything runs on the thread of the window engine.
class ProcedureWindow {
 public:
  explicit ProcedureWindow(ui::WindowEngine& engine);
  virtual ~ProcedureWindow();
  ProcedureWindow(const ProcedureWindow&) = delete;
  ProcedureWindow& operator=(const ProcedureWindow&) = delete;

  // Runs the window until it closes or a handler ends the loop.
  virtual void EventLoop();
  // Sets the defaults: insert 2, delete 2, change 1, cancel 3, toolbar and
  // refresh following on; forgets a right mouse button left pending by the
  // click that started the window.
  virtual int32_t Initialise();
  // Tears down components, saved buffers and the toolbar; LevelNotify when
  // already dead or never initialised.
  virtual int32_t Kill();
  virtual void OnWindowOpened();
  // Hook for a form about to insert; setting Response to ResponseCancelled
  // refuses the insert.
  virtual void SetNewRecordFields() {}
  // Form start: saves the buffers, readies an insert, carries out a delete.
  // LevelFatal means the form does not open (always so for a delete).
  virtual int32_t PrepareUpdate();
  virtual void Refresh(bool force = false);
  // Puts back the value the last completed record had in the control's
  // field; nothing for a control without history.
  virtual void RecallField(int32_t control);
  // Initialise, EventLoop when it succeeded, Kill; the response, or
  // ResponseCancelled when none was set.
  virtual uint8_t Run();
  // Runs the update procedure of a browse; none here.
  virtual uint8_t RunUpdate(int32_t number, uint8_t request);
  virtual void RegisterAlerts();
  // Sets the response and closes the window.
  virtual void Finish(uint8_t response);
  virtual int32_t OnAccepted();
  virtual int32_t OnCompleted();
  virtual int32_t OnCloseRequested();
  // The window is shown again after it was out of sight (the program was
  // locked): a form that holds changes not yet saved asks whether to save
  // them (as OK does), drop them, or go on with them.
  virtual int32_t OnRevealed();
  virtual int32_t HandleEvent();
  virtual int32_t OnFieldEvent() { return LevelBenign; }
  virtual int32_t OnNewSelection();
  // Beeps and gives the control back the focus, its value shown again.
  virtual int32_t OnRejected();
  virtual int32_t OnSelected() { return LevelBenign; }
  virtual int32_t OnWindowEvent();
  virtual void PushControls();

  void AddComponent(WindowComponent& component);
  void RemoveComponent(WindowComponent& component);
  void AddButtonAction(int32_t control, uint8_t response);
  void TrackFileBuffer(FileManager& manager);
  // Stores and initialises the router; it belongs to the caller.
  void SetToolbar(ToolbarRouter& toolbar);
  // Tells the form's target its request and history, registers it under -1
  // and makes it current.
  void AttachToolbarTarget(FormToolbarTarget& target);
  // The record buffer whose fields the history key recalls, and the history
  // buffer of the same layout (which outlives the window, so that the next
  // form of the procedure recalls the last completed record).
  void DeclareHistory(char* record, size_t record_size, const data::RecordDeclaration& declaration,
                      char* history, size_t history_size);
  // The control shows field number field (from 1) of the declared record;
  // a number past the record's fields (a memo) recalls nothing.
  void AddRecallField(int32_t control, int32_t field);
  // The OK button's work: an accept-all pass for an insert or change (which
  // ends in completed), completed at once otherwise.
  void CompleteForm();

  // Builds and opens the window (Win); false when the declaration cannot be
  // built, the engine's reason then in open_error().
  bool OpenWindow(const ui::WindowDeclaration& declaration);
  const std::string& open_error() const { return open_error_; }
  ui::WindowEngine& engine() const { return engine_; }

  bool AutoRefresh = true;
  bool AutoToolbar = true;
  std::unique_ptr<std::vector<ButtonAction>> Buttons;
  std::unique_ptr<std::vector<WindowComponent*>> CL;
  uint8_t CancelAction = 3;  // bit 1: save without asking; with bit 2: ask first
  uint8_t ChangeAction = 1;
  bool Dead = false;
  uint8_t DeleteAction = 2;  // 2 delete with confirmation, 4 without, else none at start
  ErrorReporter* Errors = nullptr;
  std::vector<TrackedFile> Files;
  bool FilesOpened = false;
  int32_t FirstField = 0;
  bool ForcedReset = false;
  std::vector<RecallEntry> History;
  int32_t HistoryKey = 0;
  uint8_t Inited = 0;        // bit 1: opened processing done; bit 2: first size seen
  uint8_t InsertAction = 2;  // 2 close, 3 stay on a fresh record, 4 ask
  std::string LastInsertedPosition;
  int32_t OkControl = 0;
  bool Opened = false;
  uint8_t OriginalRequest = RequestNone;
  RelationGuard* Primary = nullptr;
  uint8_t Request = RequestNone;
  bool ResetOnGainFocus = false;
  uint8_t Response = ResponseNone;
  int32_t Saved = 0;
  ToolbarRouter* Toolbar = nullptr;
  int32_t* VCRRequest = nullptr;
  // The open window; null until OpenWindow.
  ui::Window* Win = nullptr;

 private:
  // One OnCompleted step per request; each answers the handler's level.
  int32_t CompleteInsert();
  int32_t CompleteChange();
  int32_t CompleteDelete();
  // Redisplays the window and gives FirstField the focus.
  void BackToFirstField();
  // Gives FirstField the focus (the control after it when it is a prompt).
  void FocusFirstField();

  ui::WindowEngine& engine_;
  std::unique_ptr<ui::Window> window_;
  std::string open_error_;
  bool scope_open_ = false;
  // What DeclareHistory gave, for the recall fields added after it.
  char* history_record_ = nullptr;
  const data::RecordDeclaration* history_declaration_ = nullptr;
  char* history_buffer_ = nullptr;
  size_t history_size_ = 0;
};

}  // namespace vaultara::framework
