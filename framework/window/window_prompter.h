#pragma once

#include <cstdint>

#include "framework/data/prompter.h"
#include "ui/window_engine.h"
#include "ui/window_services.h"

namespace vaultara::framework {

// The message-box icon of a prompt's kind.
ui::MessageIcon MessageIconFor(PromptIcon icon);

// The data side's prompts as a program with windows shows them: a message
// box of the window engine, and its wait cursor while the data side is busy.
class WindowPrompter : public Prompter {
 public:
  explicit WindowPrompter(ui::WindowEngine& engine) : engine_(engine) {}

  int32_t Ask(const PromptRequest& request) override;
  void SetBusy(bool busy) override { engine_.SetBusy(busy); }

  ui::WindowEngine& engine() const { return engine_; }

 private:
  ui::WindowEngine& engine_;
};

}  // namespace vaultara::framework
