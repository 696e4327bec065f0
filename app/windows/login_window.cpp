#include "app/windows/login_window.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "app/field_rules.h"
#include "app/windows/declared_control.h"
#include "app/windows/default_folder.h"
#include "app/windows/folder_check.h"
#include "app/windows/new_file_window.h"
#include "data/text/text_variable.h"
#include "framework/data/message_levels.h"
#include "platform/locked_memory.h"
#include "platform/secret.h"
#include "ui/control_declaration.h"
#include "ui/event_codes.h"
#include "ui/use_variable.h"
#include "ui/window_services.h"

namespace vaultara::app {
namespace {

// A message with OK alone.
void Tell(ui::Window& window, std::string title, std::string text, ui::MessageIcon icon) {
  ui::MessageRequest message;
  message.title = std::move(title);
  message.text = std::move(text);
  message.icon = icon;
  window.Message(message);
}

constexpr size_t kFileNameSize = 255;
// The longest master password a password file takes.
constexpr size_t kPasswordSize = kMasterPassword.bytes;

std::string Trimmed(std::string_view text) { return std::string(data::TrimRight(text)); }

}  // namespace

LoginWindow::LoginWindow(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                         PasswordFileOpener& opener, platform::Platform& platform,
                         RecentFiles recent)
    : ProcedureWindow(engine),
      opener_(opener),
      platform_(platform),
      recent_(std::move(recent)),
      recent_layout_(data::RecordDeclarationBuilder().String("MRU:FILE", kFileNameSize).Build()),
      recent_buffer_(kFileNameSize, ' '),
      recent_queue_(&recent_layout_, recent_buffer_.data()) {
  Errors = &errors;
  // One buffer for the password, large enough for what the entry takes, so
  // that it is never copied elsewhere as it is typed; wiped when done.
  // One buffer for the password, locked in memory, so that no copy of it
  // is left behind in ordinary memory as it grows.
  password_.reserve(kPasswordSize + 1);
  platform::LockInPlace(password_.data(), password_.capacity());
}

LoginWindow::~LoginWindow() { platform::WipeString(password_); }

ui::WindowDeclaration LoginWindow::Declaration() {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.title = unlock_ ? "Vaultara - Unlock Password File" : "Vaultara - Open Password File";
  d.width = 343;
  d.height = 46;
  // The height is the drop-down list's: the ten recent files it offers, one line each.
  ui::ControlDeclaration file = Declared(K::kCombo, "", 44, 4, 278, 80);
  file.use = ui::UseVariable::OfText(&file_name_, kFileNameSize);
  file.picture = "@s255";
  file.format = "1020L(2)|M@s255@";
  file.from = &recent_queue_;
  file.entry_settings = ui::entry_setting::kRequired;
  ui::ControlDeclaration look_up = Declared(K::kButton, "...", 325, 4, 14, 12);
  look_up.tip = "Look up File";
  ui::ControlDeclaration password = Declared(K::kEntry, "", 44, 18, 140, 12);
  password.use = ui::UseVariable::OfText(&password_, kPasswordSize);
  password.picture = "@s" + std::to_string(kPasswordSize);
  password.entry_settings = ui::entry_setting::kPassword;
  ui::ControlDeclaration ok = Declared(K::kButton, "&OK", 245, 18, 45, 14);
  ok.default_button = true;
  ui::ControlDeclaration cancel = Declared(K::kButton, "&Cancel", 294, 18, 45, 14);
  cancel.action = ui::StandardAction::kClose;
  d.controls = {
      Declared(K::kPrompt, "File Name:", 4, 6, 38, 10),
      file,
      look_up,
      Declared(K::kPrompt, "Password:", 4, 20, 38, 10),
      password,
      Declared(K::kString,
               "*NOTE: To create a new password file, just type a filename and password", 4, 34,
               335, 10),
      ok,
      cancel,
  };
  return d;
}

int32_t LoginWindow::Initialise() {
  Errors->EnterProcedure("LoginWindow");
  entered_ = true;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = kFilePrompt;
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  return framework::LevelBenign;
}

void LoginWindow::OnWindowOpened() {
  ProcedureWindow::OnWindowOpened();
  text_encoding_ = platform::ProgramTextEncoding();
  LoadRecentFiles();
  if (recent_queue_.Count() == 0) {
    // A folder that cannot be named offers no file rather than one at the root.
    const std::string folder = DefaultFolder(platform_);
    offered_default_ = folder.empty() ? std::string() : folder + "/default.vapwd";
    SetRecentEntry(offered_default_);
    recent_queue_.Append();
  }
  recent_queue_.FetchAt(1);
  file_name_ = initial_file_.empty() ? RecentEntry() : initial_file_;
  if (file_name_.size() > kFileNameSize) file_name_.resize(kFileNameSize);
  platform::WipeString(password_);
  FirstField = kPassword;
  if (unlock_) {
    Win->SetDisabled(kFileName, true);
    Win->SetHidden(kLookUp, true);
    Win->SetText(kNote, "Locked: type the master password of this file to go on.");
  }
  Win->Display();
}

int32_t LoginWindow::HandleEvent() {
  const int32_t result = ProcedureWindow::HandleEvent();
  if (select_password_ && Win != nullptr && Win->IsOpen() &&
      Win->EventCode() == ui::event::kGainFocus) {
    select_password_ = false;
    Win->Select(kPassword);
  }
  return result;
}

int32_t LoginWindow::OnAccepted() {
  if (int32_t result = ProcedureWindow::OnAccepted(); result != framework::LevelBenign)
    return result;
  switch (Win->EventControl()) {
    case kFileName:
      BuildTableNames();
      Win->Display(kFileName, kFileName);
      break;
    case kLookUp:
      LookUpFile();
      break;
    case kOk:
      TryOpen();
      break;
    default:
      break;
  }
  return framework::LevelBenign;
}

int32_t LoginWindow::Kill() {
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

void LoginWindow::BuildTableNames() {
  // Kept as a full path, so that the recent files name the same file
  // whatever folder the program starts in next.
  file_name_ = FullFileName(Trimmed(file_name_), DefaultFolder(platform_));
  const std::string extension = CheckFolder(*Win, platform_, file_name_);
  // A blank name stays blank, so that OK still finds the required name missing.
  if (extension.empty() && !file_name_.empty()) file_name_ += ".vapwd";
  if (file_name_.size() > kFileNameSize) file_name_.resize(kFileNameSize);
  opener_.NameTables(file_name_);
}

void LoginWindow::LookUpFile() {
  Win->Update();
  ui::FileDialogRequest request;
  request.title = "Select Password File";
  request.filter = "Password File|*.VAPWD";
  request.file = file_name_;
  request.flags =
      ui::file_dialog::kLongNames | ui::file_dialog::kAllowNew | ui::file_dialog::kKeepDirectory;
  std::string chosen;
  if (!Win->ChooseFile(request, &chosen)) return;
  Win->Change(kFileName, chosen);
  Win->Post(ui::event::kAccepted, kFileName);
  Win->Select(kPassword);
}

void LoginWindow::TryOpen() {
  Win->Update();
  if (Trimmed(file_name_).empty()) {
    Win->Select(kFileName);
    return;
  }
  if (unlock_) {
    opener_.NameTables(file_name_);
    if (!platform_.Exists(file_name_)) {
      // Nothing is made in place of the file locked.
      Tell(*Win, "File Not Found",
           "The password file||" + file_name_ +
               "||is no longer at its name: it was moved, renamed or deleted.",
           ui::MessageIcon::kExclamation);
      return;
    }
  } else {
    BuildTableNames();
    Win->Display(kFileName, kFileName);
    if (!platform_.Exists(file_name_) && IsNewFileRefused()) return;
  }
  // The key derivation takes a good part of a second on purpose: aside,
  // while the window is drawn with the busy cursor and takes no input.
  Win->SetBusy(true);
  engine().RunAside([this] { opener_.Prepare(password_); });
  Win->SetBusy(false);
  const OpenOutcome outcome = unlock_ ? opener_.Reopen(password_) : opener_.Open(password_);
  if (outcome == OpenOutcome::kNotPasswordFile || outcome == OpenOutcome::kChanged) {
    RefuseFile(outcome == OpenOutcome::kChanged);
    return;
  }
  if (outcome == OpenOutcome::kUnreadable) {
    // Neither the password nor the file is wrong: the disk or the share is.
    Tell(*Win, "Cannot Read Password File",
         "The password file||" + file_name_ + "||cannot be read now: " + opener_.Problem() +
             ".||Try again once the disk or the network share is back.",
         ui::MessageIcon::kExclamation);
    Win->Select(kOk);
    return;
  }
  if (outcome != OpenOutcome::kOpened) {
    Tell(*Win, "Invalid Password",
         "Unable to open file!||Either the filename entered is invalid, or the password is "
         "incorrect. Please try again.||",
         ui::MessageIcon::kInformation);
    // Back to the password, selected: what is typed next replaces it, and
    // never the file name.
    Win->Select(kPassword);
    return;
  }
  if (opener_.Legacy() && !unlock_) OfferProtection();
  result_ = true;
  if (!unlock_) SaveRecentFiles();
  opener_.Opened(file_name_);
  Win->Post(ui::event::kCloseWindow);
}

void LoginWindow::RefuseFile(bool changed) {
  const std::string what =
      changed ? "The password file||" + file_name_ + "||was changed outside Vaultara or is damaged"
              : "The file||" + file_name_ + "||cannot be opened: " + opener_.Problem();
  Tell(*Win, "Cannot Open Password File",
       what +
           ".||Nothing was written to it. Choose another file, or restore this one from "
           "a backup.",
       ui::MessageIcon::kExclamation);
  // The file is what needs changing, not the password.
  Win->Select(kFileName);
}

void LoginWindow::OfferProtection() {
  ui::MessageRequest question;
  question.text =
      opener_.OldProtection()
          ? "The password file||" + file_name_ +
                "||is protected by the first version of the protection, which does not find "
                "changes made to the file outside Vaultara: an older copy of an entry put "
                "back into it is shown as if it were current.||Protect Now lifts it to the "
                "current version, with the same master password and entries."
          : "The password file||" + file_name_ +
                "||has only the old cipher: anyone with a copy of it can try millions of "
                "master passwords a second.||Protect Now turns it into a protected file, "
                "with the same master password and entries.";
  question.title = opener_.OldProtection() ? "Old Protection" : "Old Cipher";
  question.icon = ui::MessageIcon::kExclamation;
  question.buttons = ui::button::kYes | ui::button::kNo;
  question.default_button = ui::button::kYes;
  question.captions = {{ui::button::kYes, "&Protect Now"}, {ui::button::kNo, "&Not Now"}};
  if (Win->Message(question) != ui::button::kYes) return;
  Win->SetBusy(true);
  std::string problem;
  bool done = false;
  engine().RunAside([&] { done = opener_.Protect(&problem); });
  Win->SetBusy(false);
  if (done && !problem.empty()) {
    Tell(*Win, "Old Cipher",
         "The file is protected now, but its text could not be rewritten to keep every "
         "script: " +
             problem + ".||It keeps the letters of Western European languages only.",
         ui::MessageIcon::kInformation);
  }
  if (done) return;
  Tell(*Win, "Old Cipher",
       "The file could not be protected: " + problem + ".||It is opened as it was.",
       ui::MessageIcon::kExclamation);
}

bool LoginWindow::IsNewFileRefused() {
  if (RemoveRecentFile(file_name_)) {
    Tell(*Win, "File Not Found",
         "The password file||" + file_name_ +
             "||no longer exists: it was moved, renamed or deleted. It is taken off the "
             "recent files.||To create a new password file of this name, press OK again.",
         ui::MessageIcon::kInformation);
    Win->Select(kFileName);
    return true;
  }
  // Without its folder the open fails, and says so, as it always has.
  if (!platform_.IsDirectory(SplitName(file_name_).folder)) return false;
  if (ConfirmNewFile(engine(), *Errors, file_name_, password_, kPasswordSize)) return false;
  // Once this window is on top again and has shown its values.
  select_password_ = true;
  return true;
}

bool LoginWindow::RemoveRecentFile(const std::string& file_name) {
  // The list as the settings keep it: the default file offered on a first
  // start is no recent file.
  const std::vector<std::string> kept = recent_.Load();
  if (std::find(kept.begin(), kept.end(), Outside(file_name)) == kept.end()) return false;
  for (int32_t i = 1; i <= recent_queue_.Count(); ++i) {
    recent_queue_.FetchAt(i);
    if (RecentEntry() != file_name) continue;
    recent_queue_.Remove();
    std::vector<std::string> files;
    for (int32_t j = 1; j <= recent_queue_.Count(); ++j) {
      recent_queue_.FetchAt(j);
      files.push_back(Outside(RecentEntry()));
    }
    files.insert(files.end(), unshown_.begin(), unshown_.end());
    // The key past the shorter list is blanked, so that it is not read back.
    files.emplace_back();
    recent_.Save(files);
    return true;
  }
  return false;
}

void LoginWindow::LoadRecentFiles() {
  recent_queue_.RemoveAll();
  unshown_.clear();
  for (const std::string& file : recent_.Load()) {
    const std::optional<std::string> name = platform::ProgramTextFromUtf8(file);
    if (!name) {
      unshown_.push_back(file);
      continue;
    }
    SetRecentEntry(*name);
    recent_queue_.Append();
  }
}

std::string LoginWindow::Outside(const std::string& name) const {
  return platform::Utf8FromText(name, text_encoding_);
}

void LoginWindow::SaveRecentFiles() {
  for (int32_t i = 1; i <= recent_queue_.Count(); ++i) {
    recent_queue_.FetchAt(i);
    if (RecentEntry() == file_name_) {
      recent_queue_.Remove();
      break;
    }
  }
  SetRecentEntry(file_name_);
  recent_queue_.InsertAt(1);
  std::vector<std::string> files;
  for (int32_t i = 1; i <= recent_queue_.Count(); ++i) {
    recent_queue_.FetchAt(i);
    // The default offered on a first start is listed only once it was opened.
    if (RecentEntry() != offered_default_ || offered_default_ == file_name_)
      files.push_back(Outside(RecentEntry()));
  }
  files.insert(files.end(), unshown_.begin(), unshown_.end());
  recent_.Save(files);
}

std::string LoginWindow::RecentEntry() const {
  return Trimmed(std::string(recent_buffer_.begin(), recent_buffer_.end()));
}

void LoginWindow::SetRecentEntry(const std::string& file_name) {
  std::fill(recent_buffer_.begin(), recent_buffer_.end(), ' ');
  std::copy_n(file_name.begin(), std::min(file_name.size(), kFileNameSize), recent_buffer_.begin());
}

bool Login(ui::WindowEngine& engine, framework::ErrorReporter& errors, PasswordFileOpener& opener,
           platform::Platform& platform, const std::string& settings_file,
           const std::string& initial_file) {
  LoginWindow window(engine, errors, opener, platform, RecentFiles(platform, settings_file));
  window.StartWith(initial_file);
  window.Run();
  return window.Result();
}

bool UnlockFile(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                PasswordFileOpener& opener, platform::Platform& platform,
                const std::string& file_name, const std::string& settings_file) {
  LoginWindow window(engine, errors, opener, platform, RecentFiles(platform, settings_file));
  window.Unlock(file_name);
  window.Run();
  return window.Result();
}

}  // namespace vaultara::app
