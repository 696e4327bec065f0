#pragma once

#include <memory>
#include <string>

#include "app/form_history.h"
#include "data/files/file_control_block.h"
#include "platform/platform.h"

namespace vaultara::app {

// The password file as the program opened it: which file its name named
// then, and a handle of its own on that file, through which the file stays
// readable for as long as it is noted, whatever another program has since
// done with the name (deleted it, renamed another file over it, put a copy
// in its place). The windows ask it before every change, so that nothing is
// written into a file that is gone from its name without the person
// knowing, and it saves the file opened at its name again when asked.
class OpenedFile {
 public:
  // What the person chose in a window that cannot act on it (a browse, which
  // then closes): the main window acts on it when it has control back.
  enum class Wish { kNone, kOpenWhatIsThere, kReopen };

  explicit OpenedFile(platform::Platform& platform) : platform_(platform) {}

  // Notes the file that path names now, just opened by the program; a file
  // that cannot be looked at is not watched (StillAtItsName answers true).
  void Note(const std::string& path);
  // Forgets the file noted, closing the handle on it, and what the forms
  // recall from it.
  void Forget();

  // Whether the name still names the file noted (true when none is).
  bool StillAtItsName();
  // Whether any file stands at the noted name now.
  bool SomethingAtItsName();
  const std::string& path() const { return path_; }

  // Puts a copy of the file noted at its name: its bytes, read through the
  // handle while the file is held for writing in a transaction (file, one of
  // its open tables) so that no other program's change is half in the copy,
  // go into a new file beside the name, flushed, which then takes the name
  // in one step, replacing whatever stands there now. The program must open
  // the file again to go on with the copy. The error of the first step
  // that failed (kLockViolation: another program holds the file for
  // writing); nothing at the name has changed then.
  platform::SysError SaveAtItsName(data::FileControlBlock& file);

  // The person chose to go on reading only the file noted.
  void ReadOnly() { read_only_ = true; }
  bool read_only() const { return read_only_; }

  void Wished(Wish wish) { wish_ = wish; }

  // What the forms recall while this file is open: nothing of another file
  // is ever recalled into this one's forms.
  FormHistories histories;
  // The wish made, which is forgotten.
  Wish TakeWish();

 private:
  platform::SysError CopyTo(const std::string& copy);

  platform::Platform& platform_;
  std::string path_;
  platform::FileIdentity identity_;
  std::unique_ptr<platform::File> handle_;
  bool read_only_ = false;
  Wish wish_ = Wish::kNone;
};

}  // namespace vaultara::app
