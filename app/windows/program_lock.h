#pragma once

#include <functional>
#include <string>

#include "app/global_objects.h"
#include "app/password_file_opener.h"
#include "app/session_lock.h"
#include "platform/platform.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// Locks the program over its open password file, and unlocks it.
//
// The lock puts every window out of sight (they stay open, with whatever a
// form holds not yet saved), closes the file's tables while the windows'
// opens of them stay counted, wipes the master password and the file's
// keys, forgets what the forms recall from the file, and takes back from
// the clipboard what the program put there. The tables' record buffers (the
// entry read last, a form's changes not yet saved) wait in locked memory,
// wiped where they were, until the unlock puts them back. Then the unlock window asks
// for the master password of the same file, its name fixed; once it opens
// the file, the tables are opened again and the windows come back as they
// were, each told that it is shown again (a form with changes not saved
// asks what to do with them). Nothing is written to the file while it is
// locked.
//
// It locks on Lock (File, Lock), and, watching between any window's inputs
// through the engine, when the desktop session locks or the machine goes
// to sleep (the backend tells), or after the settings' minutes without
// input (SessionLock, on the clock given, the minutes from the global
// objects' settings).
class ProgramLock {
 public:
  // What the window that shows the file does around a lock. (Once the
  // tables are open again, each window reads the file again when it has
  // control back, on event::kRevealed: the record buffers are shared with
  // the forms over it.)
  struct Hooks {
    // The person chose to end the program rather than unlock it: the
    // window closes (its windows stay out of sight and the file locked).
    std::function<void()> declined;
    // Once the windows are out of sight: the window wipes and lets go of
    // what it shows of the file (its rows, its pane), to read it again when
    // shown again.
    std::function<void()> hiding;
  };

  // Watches the engine's windows from now on, until destroyed. The unlock
  // window's recent files are in settings_file.
  ProgramLock(ui::WindowEngine& engine, GlobalObjects& globals, PasswordFileOpener& opener,
              platform::Platform& platform, IdleClock& clock, const std::string& settings_file,
              Hooks hooks);
  ~ProgramLock();
  ProgramLock(const ProgramLock&) = delete;
  ProgramLock& operator=(const ProgramLock&) = delete;

  // Locks now and returns once unlocked (true), or when the person chose to
  // end the program instead (false). Only the window that shows the file
  // may be open for that choice: with a form over it, the unlock is the
  // only way on.
  bool Lock();
  bool locked() const { return locked_; }
  // While paused (the window that shows the file opens another one), the
  // watch locks nothing.
  void Pause(bool paused);

 private:
  void Watch();
  // Asks whether to end the program instead of unlocking; true for yes.
  bool EndInstead();

  ui::WindowEngine& engine_;
  GlobalObjects& g_;
  PasswordFileOpener& opener_;
  platform::Platform& platform_;
  std::string settings_file_;
  SessionLock due_;
  Hooks hooks_;
  bool locked_ = false;
  bool paused_ = false;
};

}  // namespace vaultara::app
