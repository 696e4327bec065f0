#include "app/windows/program_lock.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/windows/login_window.h"
#include "data/text/text_variable.h"
#include "platform/locked_memory.h"
#include "platform/protection_keys.h"
#include "platform/secret.h"
#include "ui/window.h"
#include "ui/window_services.h"

namespace vaultara::app {
namespace {

// Every window of the program: the stacked ones and the tool windows beside
// them.
std::vector<ui::Window*> AllWindows(const ui::WindowEngine& engine) {
  std::vector<ui::Window*> windows;
  for (ui::Window* window : engine.OpenWindows()) {
    windows.push_back(window);
    for (ui::Window* tool : window->Tools()) windows.push_back(tool);
  }
  return windows;
}

// The record buffers and memos of every table, in the order taken.
std::vector<std::vector<char>*> Buffers(DataDictionary& dictionary) {
  std::vector<std::vector<char>*> buffers;
  for (DictionaryTable* table : dictionary.Tables()) {
    buffers.push_back(&table->record);
    for (auto& memo : table->file.memos) buffers.push_back(&memo->buffer);
  }
  return buffers;
}

// Moves the buffers into locked memory, wiping them.
platform::LockedMemory StashBuffers(DataDictionary& dictionary) {
  const std::vector<std::vector<char>*> buffers = Buffers(dictionary);
  size_t size = 0;
  for (const std::vector<char>* buffer : buffers) size += buffer->size();
  platform::LockedMemory kept(size);
  uint8_t* at = kept.data();
  for (std::vector<char>* buffer : buffers) {
    std::memcpy(at, buffer->data(), buffer->size());
    at += buffer->size();
    platform::WipeMemory(buffer->data(), buffer->size());
  }
  return kept;
}

// Puts them back, last first: an alias's buffer taken after its table's
// gives way to it.
void PutBackBuffers(DataDictionary& dictionary, const platform::LockedMemory& kept) {
  const std::vector<std::vector<char>*> buffers = Buffers(dictionary);
  size_t at = kept.size();
  for (auto buffer = buffers.rbegin(); buffer != buffers.rend(); ++buffer) {
    at -= (*buffer)->size();
    std::memcpy((*buffer)->data(), kept.data() + at, (*buffer)->size());
  }
}

}  // namespace

ProgramLock::ProgramLock(ui::WindowEngine& engine, GlobalObjects& globals,
                         PasswordFileOpener& opener, platform::Platform& platform, IdleClock& clock,
                         const std::string& settings_file, Hooks hooks)
    : engine_(engine),
      g_(globals),
      opener_(opener),
      platform_(platform),
      settings_file_(settings_file),
      due_(clock, globals.settings),
      hooks_(std::move(hooks)) {
  due_.Restart(engine_.InputCount());
  engine_.SetWatch([this](ui::Window&) { Watch(); });
}

ProgramLock::~ProgramLock() { engine_.SetWatch(nullptr); }

void ProgramLock::Pause(bool paused) {
  paused_ = paused;
  if (!paused) due_.Restart(engine_.InputCount());
}

void ProgramLock::Watch() {
  // A session locked while nothing was open is no reason to lock what is
  // opened after.
  const bool session_locked = engine_.backend().TakeSessionLocked();
  if (paused_ || locked_) return;
  if (!due_.Due(engine_.InputCount(), session_locked)) return;
  if (!Lock() && hooks_.declined) hooks_.declined();
}

bool ProgramLock::Lock() {
  if (locked_) return true;
  locked_ = true;
  const auto& name = g_.dictionary.globals.password_file_name;
  const std::string file(data::TrimRight(std::string_view(name.data(), name.size())));

  const std::vector<ui::Window*> windows = AllWindows(engine_);
  for (ui::Window* window : windows) {
    // What is typed in an entry goes to its variable first, as before any
    // window opens over it: the window shows its variables again when it
    // has the focus back.
    window->Update();
    window->Conceal(true);
  }
  // The tables closed, the windows' opens of them still counted: the keys
  // go with the last handle on the file. Then nothing of the password is
  // kept: not the master password, not the keys derived from it for
  // another open, not what the forms would recall.
  std::vector<framework::FileManager*> closed;
  for (framework::FileManager* manager :
       {static_cast<framework::FileManager*>(&g_.pro),
        static_cast<framework::FileManager*>(&g_.ven),
        static_cast<framework::FileManager*>(&g_.typ), &g_.vena, &g_.typa, &g_.dum}) {
    if (manager->CloseForNow()) closed.push_back(manager);
  }
  if (hooks_.hiding) hooks_.hiding();
  const platform::LockedMemory buffers = StashBuffers(g_.dictionary);
  g_.dictionary.SetMasterPassword("");
  platform::ForgetProtectionKeys();
  g_.opened_file.histories.Forget();
  engine_.backend().TakeBackClipboard();

  bool unlocked = false;
  while (!unlocked) {
    unlocked = UnlockFile(engine_, g_.errors, opener_, platform_, file, settings_file_);
    if (!unlocked && EndInstead()) break;
  }
  if (unlocked) {
    PutBackBuffers(g_.dictionary, buffers);
    for (framework::FileManager* manager : closed) {
      if (manager->OpenAgain() != 0) {
        manager->SetLastError(23);
        manager->ReportLastError();
      }
    }
    // Shown in the order they were opened, so that the last one is on top.
    for (ui::Window* window : windows) window->Conceal(false);
  }
  due_.Restart(engine_.InputCount());
  locked_ = false;
  return unlocked;
}

bool ProgramLock::EndInstead() {
  ui::MessageRequest question;
  question.title = "Vaultara Locked";
  question.icon = ui::MessageIcon::kQuestion;
  if (engine_.OpenCount() > 1) {
    question.text =
        "A window over the list holds what was being done when Vaultara locked.||Unlock the "
        "file to save it or drop it.";
    engine_.Message(question);
    return false;
  }
  question.text = "The password file stays locked.||Exit Vaultara?";
  question.buttons = ui::button::kYes | ui::button::kNo;
  question.default_button = ui::button::kNo;
  return engine_.Message(question) == ui::button::kYes;
}

}  // namespace vaultara::app
