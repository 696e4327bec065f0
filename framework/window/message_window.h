#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/data/error_reporter.h"
#include "framework/window/procedure_window.h"
#include "framework/window/window_component.h"
#include "framework/window/window_prompter.h"
#include "ui/list_source.h"
#include "ui/window_services.h"

namespace vaultara::framework {

// The list of the error reporter's kept messages in the message window: one
// row per history entry, its text under "Message" and its category under
// "Category", read from the reporter as the list draws.
class HistoryListHandler : public WindowComponent {
 public:
  // Shows err's history in the list control of win.
  void Initialise(ErrorReporter& err, ui::Window& win, int32_t list);

  void Dispose() override {}
  void Refresh(bool force) override;
  bool NeedsRefresh() override { return false; }
  void RegisterAlerts() override {}
  int32_t HandleEvent() override { return LevelBenign; }
  void PushControls() override {}
  void ShowValues() override {}

  ErrorReporter* Err = nullptr;
  std::deque<HistoryEntry>* History = nullptr;
  int16_t LbColumns = 2;
  ui::Window* Win = nullptr;

 private:
  class Rows : public ui::ListSource {
   public:
    explicit Rows(HistoryListHandler& owner) : owner_(owner) {}
    int32_t RowCount() const override;
    int32_t FieldCount() const override { return owner_.LbColumns; }
    void ReadRow(int32_t row, const std::function<void(const ui::ListRow&)>& read) override;

   private:
    HistoryListHandler& owner_;
  };
  Rows rows_{*this};
  int32_t list_ = 0;
};

// The window that shows a message together with the reporter's kept
// history: the message's icon, the history list with the newest message
// highlighted, and one button for each bit of the button set, from Help
// down to OK. Pressing a button closes the window; Run leaves its value in
// MsgRVal (the default button when the window is closed otherwise).
class MessageWindow : public ProcedureWindow {
 public:
  // Control numbers: the buttons 100 to 107, the list, the icon.
  static constexpr int32_t kFirstButton = 100;
  static constexpr int32_t kList = 200;
  static constexpr int32_t kImage = 300;

  MessageWindow(ui::WindowEngine& engine, ErrorReporter& err, std::string caption,
                ui::MessageIcon icon, int32_t buttons, int32_t default_button);

  ~MessageWindow() override { MessageWindow::Kill(); }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  int32_t Initialise() override;
  int32_t Kill() override;
  int32_t OnAccepted() override;

  int32_t ButtonTypes = 0;
  std::string Caption;
  ErrorReporter* Err = nullptr;
  ui::MessageIcon Icon = ui::MessageIcon::kExclamation;
  HistoryListHandler* HistoryHandler = nullptr;
  int32_t MsgButtons = 0;
  std::array<int32_t, 8> MsgButtonId{};
  int32_t MsgRVal = 0;
  int32_t Style = 0;

 private:
  std::unique_ptr<HistoryListHandler> handler_;
};

// The error reporter of a program with windows: a message shown with the
// history runs the message window over the reporter's window engine.
class WindowedErrorReporter : public ErrorReporter {
 public:
  using ErrorReporter::ErrorReporter;
  // Shows every message through engine (null: nothing is shown).
  void SetWindowEngine(ui::WindowEngine* engine);
  int32_t ShowWithHistory(const std::string& caption, PromptIcon icon, int32_t buttons,
                          int32_t default_button) override;

 private:
  std::optional<WindowPrompter> prompter_;
};

}  // namespace vaultara::framework
