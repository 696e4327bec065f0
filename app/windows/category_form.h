#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/global_objects.h"
#include "framework/window/procedure_window.h"
#include "framework/window/toolbar_router.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The form that adds, changes, shows or deletes one category ("Update " and
// the kind's display name; procedure "TYPfe"): the name (required) and the
// description, both recalled from the last completed category by Ctrl with
// the apostrophe key. The request comes in the global request; a delete is
// carried out (after the question) without showing the form. A name that
// another category of the kind has already, in any letter case, is refused
// with "Duplicate Key Error" and the form stays.
class CategoryForm : public framework::ProcedureWindow {
 public:
  enum Control : int32_t {
    kNamePrompt = 1,
    kName = 2,
    kDescriptionPrompt = 3,
    kDescription = 4,
    kOk = 5,
    kCancel = 6,
    kHelp = 7,
    kActionMessage = 8,
  };

  // history is the procedure's history buffer (the TYP layout), kept for
  // the whole run.
  CategoryForm(ui::WindowEngine& engine, GlobalObjects& globals, std::vector<char>& history);

  int32_t Initialise() override;
  void EventLoop() override;
  int32_t OnAccepted() override;
  uint8_t Run() override;
  int32_t Kill() override;

 private:
  ui::WindowDeclaration Declaration();

  GlobalObjects& g_;
  std::vector<char>& history_;
  framework::ToolbarRouter toolbar_;
  framework::FormToolbarTarget target_;
  std::string action_message_;
  bool entered_ = false;
};

// The procedure: runs the form with the global request and leaves its
// response in the global response (and returns it).
uint8_t UpdateCategory(ui::WindowEngine& engine, GlobalObjects& globals);

}  // namespace vaultara::app
