#include "ui/window_services.h"

namespace vaultara::ui {

std::vector<std::string> MessageLines(const std::string& text) {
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
  return shown ? shown : button::kOk;
}

int SettledAnswer(const MessageRequest& request, int answer) {
  int shown = ShownButtons(request.buttons);
  if (answer > 0 && (answer & shown) == answer && (answer & (answer - 1)) == 0) return answer;
  if (request.default_button > 0 && (request.default_button & shown) == request.default_button &&
      (request.default_button & (request.default_button - 1)) == 0) {
    return request.default_button;
  }
  return shown & -shown;
}

}  // namespace vaultara::ui
