/*
 * Helpers for message boxes: button captions, splitting text into lines at '|', and settling which
 * button answered. Each button is one bit in the low eight bits.
 */
#include "ui/window_services.h"

#include "data/text/replacement_texts.h"

namespace vaultara::ui {

std::string MessageButtonText(int button) {
  static const char* const kTexts[] = {"O&k",    "&Yes",    "&No",     "&Abort",
                                       "&Retry", "&Ignore", "&Cancel", "&Help"};
  for (int n = 0; n < 8; ++n) {
    // Only an exact single bit maps to a caption; 4 is n = 2, "&No" unless text 32514 replaces it.
    if (button != 1 << n) continue;
    // The environment file stores the captions in bit order from text 32512.
    const std::string* replaced = data::FindReplacementText(32512 + n);
    return replaced ? *replaced : kTexts[n];
  }
  // Any other value has no caption.
  return {};
}

std::string MessageButtonText(const MessageRequest& request, int button) {
  for (const auto& [bit, caption] : request.captions) {
    if (bit == button) return caption;
  }
  // The request's own captions come before replacement texts and the built-in table.
  return MessageButtonText(button);
}

std::vector<std::string> MessageLines(const std::string& text) {
  // There is always at least one line; "a||b" gives "a", "", "b".
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '|') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

int ShownButtons(int buttons) {
  int shown = buttons & 255;
  // With no bit in the low eight, only Ok shows.
  return shown ? shown : button::kOk;
}

int SettledAnswer(const MessageRequest& request, int answer) {
  int shown = ShownButtons(request.buttons);
  if (answer > 0 && (answer & shown) == answer && (answer & (answer - 1)) == 0) return answer;
  if (request.default_button > 0 && (request.default_button & shown) == request.default_button &&
      (request.default_button & (request.default_button - 1)) == 0) {
    return request.default_button;
  }
  // The lowest shown bit is the last resort: shown 0b0110 gives 0b0010.
  return shown & -shown;
}

}  // namespace vaultara::ui
