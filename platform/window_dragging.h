#pragma once

#include <vector>

namespace vaultara::platform {

// The desktop's setting for dragging windows with their whole contents
// shown rather than as an outline. A program may switch it for its run and
// switch it back when it ends; a change is written to the user's profile and
// told to the other programs.
class WindowDragging {
 public:
  virtual ~WindowDragging() = default;
  // Whether windows are dragged with their full contents.
  virtual bool FullWindows() = 0;
  virtual void SetFullWindows(bool on) = 0;
};

// The real setting. Linux desktops keep no such setting for programs to
// change: it answers off, so a program never switches it, and a switch
// changes nothing. Lives for the whole process.
WindowDragging& SystemWindowDragging();

// A setting held in memory that notes every switch, for tests.
class RecordingWindowDragging : public WindowDragging {
 public:
  explicit RecordingWindowDragging(bool on) : on(on) {}
  bool FullWindows() override { return on; }
  void SetFullWindows(bool value) override {
    on = value;
    switches.push_back(value);
  }
  bool on;
  std::vector<bool> switches;
};

}  // namespace vaultara::platform
