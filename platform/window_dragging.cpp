/*
 * Gives the process one WindowDragging that always reports outline dragging and ignores every
 * switch.
 */
#include "platform/window_dragging.h"

namespace vaultara::platform {
namespace {

class NoWindowDragging : public WindowDragging {
 public:
  bool FullWindows() override { return false; }
  void SetFullWindows(bool on) override { (void)on; }
};

}  // namespace

WindowDragging& SystemWindowDragging() {
  static NoWindowDragging dragging;
  return dragging;
}

}  // namespace vaultara::platform
