#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "framework/window/procedure_window.h"
#include "ui/control_declaration.h"
#include "ui/window_declaration.h"

namespace vaultara::framework {

// A window run by the base controller as it is, with a hook that a test
// uses to set it up once its window is open, and the events that reached
// OnFieldEvent and OnCompleted written down.
class PlainWindow : public ProcedureWindow {
 public:
  PlainWindow(ui::WindowEngine& engine, ui::WindowDeclaration declaration,
              std::function<void(PlainWindow&)> set_up = nullptr)
      : ProcedureWindow(engine), declaration_(std::move(declaration)), set_up_(std::move(set_up)) {}

  int32_t Initialise() override {
    if (int32_t result = ProcedureWindow::Initialise(); result != LevelBenign) return result;
    if (!OpenWindow(declaration_)) return LevelNotify;
    Opened = true;
    if (set_up_) set_up_(*this);
    RegisterAlerts();
    return LevelBenign;
  }
  int32_t OnFieldEvent() override {
    field_events.emplace_back(Win->EventCode(), Win->EventControl());
    return LevelBenign;
  }
  int32_t OnCompleted() override {
    ++completed;
    return ProcedureWindow::OnCompleted();
  }

  std::vector<std::pair<int, int>> field_events;  // code, control
  int completed = 0;

 private:
  ui::WindowDeclaration declaration_;
  std::function<void(PlainWindow&)> set_up_;
};

inline ui::ControlDeclaration Declared(ui::ControlKind kind, std::string text = {}) {
  ui::ControlDeclaration c;
  c.kind = static_cast<int>(kind);
  c.text = std::move(text);
  return c;
}

}  // namespace vaultara::framework
