/*
 * Shows a data-side prompt as a window-engine message box: Ask copies the request's text, title,
 * answers and default answer into a ui::MessageRequest, maps the icon, and returns the engine's
 * answer unchanged.
 */
#include "framework/window/window_prompter.h"

namespace vaultara::framework {

// Ask passes answer sets and the default answer straight through as button values, and returns the
// engine's button as the answer, so each answer constant must equal its button constant.
static_assert(answer::kOk == ui::button::kOk && answer::kYes == ui::button::kYes &&
              answer::kNo == ui::button::kNo && answer::kAbort == ui::button::kAbort &&
              answer::kRetry == ui::button::kRetry && answer::kIgnore == ui::button::kIgnore &&
              answer::kCancel == ui::button::kCancel && answer::kHelp == ui::button::kHelp);

ui::MessageIcon MessageIconFor(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::kInformation:
      return ui::MessageIcon::kInformation;
    case PromptIcon::kQuestion:
      return ui::MessageIcon::kQuestion;
    case PromptIcon::kExclamation:
      return ui::MessageIcon::kExclamation;
    case PromptIcon::kStop:
      return ui::MessageIcon::kStop;
    // kNone breaks out to the shared fallback below.
    case PromptIcon::kNone:
      break;
  }
  return ui::MessageIcon::kNone;
}

int32_t WindowPrompter::Ask(const PromptRequest& request) {
  ui::MessageRequest message;
  message.text = request.text;
  message.title = request.title;
  message.icon = MessageIconFor(request.icon);
  message.buttons = request.answers;
  message.default_button = request.default_answer;
  return engine_.Message(message);
}

}  // namespace vaultara::framework
