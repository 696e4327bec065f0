#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/data_dictionary.h"
#include "app/field_rules.h"
#include "app/form_history.h"
#include "app/global_objects.h"
#include "framework/data/relation_guard.h"
#include "framework/window/procedure_window.h"
#include "framework/window/toolbar_router.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

// What the update forms of the categories, vendors and entries share.
namespace vaultara::app {

// A form that adds, changes, shows or deletes one record of a table, as
// every form of the program does: the request comes in the global request;
// an insert, a change or a delete goes through the table's relation guard
// (a delete after its question, without showing the form); a view saves
// nothing and always answers ResponseCancelled, OK only closing it; closing
// with changes asks "Save Record"; Ctrl with the apostrophe key recalls a
// field of the last record completed in the form while its file is open. The
// action message says what will become of the record.
//
// A form derives from it, declares its window and fills in the steps it
// adds between opening its table and closing it again.
class UpdateForm : public framework::ProcedureWindow {
 public:
  // What tells one form from another.
  struct Setup {
    const char* procedure = nullptr;  // the error reporter's name, "VENfe"
    DictionaryTable* table = nullptr;
    framework::RelationGuard* guard = nullptr;  // the table's
    // The form's history, kept while its file is open.
    FormHistory* history = nullptr;
    // The controls the history key recalls into, with their fields' numbers.
    std::vector<std::pair<int32_t, int32_t>> recalled;
    // The text box of the table's notes and their memo's label, recalled
    // too; 0 for a table without notes.
    int32_t notes = 0;
    const char* notes_memo = nullptr;
    // The entries that take a person's text for a field of the file: kept
    // exactly, a text the field cannot keep refused with a message.
    std::vector<std::pair<int32_t, const TextField*>> texts;
    int32_t ok = 0;
    int32_t cancel = 0;
    int32_t help = 0;
  };

  int32_t Initialise() override;
  void EventLoop() override;
  int32_t OnAccepted() override;
  int32_t OnRejected() override;
  void RecallField(int32_t control) override;
  int32_t OnCompleted() override;
  uint8_t Run() override;
  int32_t Kill() override;

 protected:
  UpdateForm(ui::WindowEngine& engine, GlobalObjects& globals, Setup setup);

  // The form's window; its action message control shows action_message_.
  virtual ui::WindowDeclaration Declaration() = 0;
  // Once the table is open, before the record is prepared for the request.
  virtual void TablesOpened() {}
  // Once the window is open, before its alert keys are registered; a level
  // other than LevelBenign ends the form.
  virtual int32_t WindowReady() { return framework::LevelBenign; }
  // Before the table is closed.
  virtual void ClosingTables() {}

  // Appends the form's last controls: "&OK" (the default button), "&Cancel"
  // and "&Help" side by side from x at y, and before them the action
  // message.
  void AppendButtons(ui::WindowDeclaration& declaration, int x, int y);

  GlobalObjects& g_;
  std::string action_message_;

 private:
  Setup s_;
  framework::ToolbarRouter toolbar_;
  framework::FormToolbarTarget target_;
  bool entered_ = false;
  // The entry and (a digest of) the text last refused with a message.
  std::pair<int32_t, size_t> refused_;
};

}  // namespace vaultara::app
