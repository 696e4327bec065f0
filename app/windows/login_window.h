#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/password_file_opener.h"
#include "app/windows/recent_files.h"
#include "data/queues/record_queue.h"
#include "data/values/record_declaration.h"
#include "framework/data/error_reporter.h"
#include "framework/window/procedure_window.h"
#include "platform/platform.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The window that asks which password file to use and for its master
// password ("Vaultara - Open Password File"). It offers the recent files,
// reads a name as a full path (inside the default folder when it names
// none), adds ".vapwd" to a name without an extension, offers to create a
// missing folder, and proves the password by opening the file's categories
// table through the opener. A file that does not exist is created only once
// the person has seen its name and typed the password a second time; a
// recent file that is gone is reported and taken off the list instead. A
// failed open shows "Invalid Password" and the window stays for another try,
// the password selected; a successful one puts the file at the top of the
// recent files and ends the window.
class LoginWindow : public framework::ProcedureWindow {
 public:
  enum Control : int32_t {
    kFilePrompt = 1,
    kFileName = 2,
    kLookUp = 3,
    kPasswordPrompt = 4,
    kPassword = 5,
    kNote = 6,
    kOk = 7,
    kCancel = 8,
  };

  LoginWindow(ui::WindowEngine& engine, framework::ErrorReporter& errors,
              PasswordFileOpener& opener, platform::Platform& platform, RecentFiles recent);
  ~LoginWindow() override;

  int32_t Initialise() override;
  void OnWindowOpened() override;
  int32_t HandleEvent() override;
  int32_t OnAccepted() override;
  int32_t Kill() override;

  // Whether a password file was opened.
  bool Result() const { return result_; }
  // The file name as it stands (with the extension it may have gained).
  const std::string& FileName() const { return file_name_; }
  // The file name the window opens with instead of the most recent one;
  // empty for the most recent one.
  void StartWith(std::string file_name) { initial_file_ = std::move(file_name); }
  // Makes the window the unlock of file_name, the file the program had
  // open before it locked ("Vaultara - Unlock Password File"): the name is
  // shown and cannot be changed, nothing is created, the recent files stay
  // as they are, and the file is opened again through the opener's Reopen.
  void Unlock(std::string file_name) {
    initial_file_ = std::move(file_name);
    unlock_ = true;
  }

 private:
  ui::WindowDeclaration Declaration();
  // Runs the folder check, adds ".vapwd" to a name without an extension and
  // names the tables after the file.
  void BuildTableNames();
  void LookUpFile();
  void TryOpen();
  // Tells why the file named is no password file that can be opened
  // (changed: a protected file changed outside the program or damaged).
  void RefuseFile(bool changed = false);
  // Offers to protect a file opened that has only the old cipher, or to
  // lift one of the first version of the protection to the current one.
  void OfferProtection();
  // Before a file that does not exist is created: a recent file that is gone
  // is reported and taken off the list, and a new one must be confirmed with
  // its password typed again. True when nothing is to be opened.
  bool IsNewFileRefused();
  // Takes file_name off the recent files and writes them back; false when
  // it was not there.
  bool RemoveRecentFile(const std::string& file_name);
  void LoadRecentFiles();
  void SaveRecentFiles();
  // The recent-files queue's buffer, as a name and from one.
  std::string RecentEntry() const;
  void SetRecentEntry(const std::string& file_name);

  PasswordFileOpener& opener_;
  platform::Platform& platform_;
  RecentFiles recent_;
  std::string file_name_;
  std::string initial_file_;
  std::string offered_default_;  // the file offered when no recent file is kept
  std::string password_;
  data::RecordDeclaration recent_layout_;
  std::vector<char> recent_buffer_;
  data::RecordQueue recent_queue_;
  bool result_ = false;
  bool entered_ = false;
  bool select_password_ = false;  // when back on top after the new-file window
  bool unlock_ = false;
};

// The login: runs the window and returns whether a password file was opened
// (the opener then holds its name, table names and master password). With
// an initial file the window offers that name first.
bool Login(ui::WindowEngine& engine, framework::ErrorReporter& errors, PasswordFileOpener& opener,
           platform::Platform& platform,
           const std::string& settings_file = RecentFiles::DefaultSettingsFile(),
           const std::string& initial_file = {});

// The unlock of file_name, the file the program had open before it locked
// (LoginWindow::Unlock): true once the master password opened it again.
bool UnlockFile(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                PasswordFileOpener& opener, platform::Platform& platform,
                const std::string& file_name,
                const std::string& settings_file = RecentFiles::DefaultSettingsFile());

}  // namespace vaultara::app
