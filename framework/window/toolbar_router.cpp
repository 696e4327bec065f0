/*
 * Routes toolbar buttons to whichever registered target is current. ToolbarRouter keeps its
 * targets in LIST sorted by control number; ChooseTarget makes one current, and
 * ProcedureWindow::OnAccepted hands each accepted event to it through HandleEvent. A form target
 * turns the move and insert buttons into completing the form, recording the button in the
 * navigation slot first; a browse target turns them into list events posted to its list control.
 * Tips travel as packed strings: a count byte, then for each tip the control's low and high bytes,
 * a length byte and the text; ApplyTips reads them back into the controls.
 */
#include "framework/window/toolbar_router.h"

#include <algorithm>

#include "framework/data/any_value.h"
#include "framework/data/packed_list_reader.h"
#include "framework/window/procedure_window.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace vaultara::framework {

std::string PackTips(const std::vector<std::pair<int32_t, std::string_view>>& tips) {
  // The count and each text length take one byte each. Example: one tip "Hi" for control 0x0102
  // packs as 1, 0x02, 0x01, 2, 'H', 'i'.
  std::string packed(1, static_cast<char>(tips.size()));
  for (const auto& [control, text] : tips) {
    packed += static_cast<char>(control & 0xFF);
    packed += static_cast<char>((control >> 8) & 0xFF);
    packed += static_cast<char>(text.size());
    packed += text;
  }
  return packed;
}

namespace {

const std::string& BrowseTips() {
  // Built once on first use, then shared by every call.
  static const std::string tips = PackTips({{toolbar::kDown, "Go to the Next Record"},
                                            {toolbar::kBottom, "Go to the Last Page"},
                                            {toolbar::kTop, "Go to the First Page"},
                                            {toolbar::kPageDown, "Go to the Next Page"},
                                            {toolbar::kPageUp, "Go to the Prior Page"},
                                            {toolbar::kUp, "Go to the Prior Record"},
                                            {toolbar::kInsert, "Insert a new Record"}});
  return tips;
}

const std::string& InsertFormTips() {
  static const std::string tips = PackTips({{toolbar::kInsert, "Save record and add another"},
                                            {toolbar::kDown, "Save record and add another"}});
  return tips;
}

const std::string& ChangeFormTips() {
  static const std::string tips =
      PackTips({{toolbar::kBottom, "Save changes and go to last record"},
                {toolbar::kTop, "Save changes and go to first record"},
                {toolbar::kPageDown, "Save changes and page down to record"},
                {toolbar::kPageUp, "Save changes and page up to record"},
                {toolbar::kDown, "Save changes and go to next record"},
                {toolbar::kUp, "Save changes and go to previous record"},
                {toolbar::kInsert, "Save this record and add a new one"}});
  return tips;
}

}  // namespace

void ToolbarTarget::ApplyTips() {
  ui::Window* win = Window != nullptr ? Window->Win : nullptr;
  if (win != nullptr) {
    int32_t control = 0;
    // The buffer holds 255 bytes, the longest text a one-byte length allows; the reader fills
    // control and text on each Next until Next returns non-zero.
    std::string text(255, ' ');
    PackedListReader reader;
    reader.Initialise(PackedCount8);
    reader.AppendLayoutItem(PackedUShort, AnyValue::Refer(control));
    reader.AppendLayoutItem(PackedCountedText,
                            AnyValue::Refer(data::FieldType::kCString, text.data(), text.size()));
    reader.SetSource(TipTable());
    while (reader.Next() == 0) {
      if (ui::Control* c = win->Find(control)) c->tip = text.c_str();
    }
    reader.Kill();
  }
  // Button states are shown even when there is no window to put tips on.
  ShowButtonStates();
}

void ToolbarTarget::Enable(int32_t first, int32_t last, bool enabled) const {
  if (Window == nullptr || Window->Win == nullptr) return;
  // Both ends of the range are included.
  for (int32_t control = first; control <= last; ++control) {
    Window->Win->SetDisabled(control, !enabled);
  }
}

bool ToolbarTarget::Usable(int32_t button) const {
  // A button counts as usable only when it is set (non-zero), exists in the window and is enabled.
  return button != 0 && Window != nullptr && Window->Win != nullptr &&
         Window->Win->Find(button) != nullptr && !Window->Win->Disabled(button);
}

void ToolbarTarget::PressHelp() const {
  // Help is reached by simulating the F1 key.
  if (Window != nullptr && Window->Win != nullptr) Window->Win->PressKey(ui::key::kF1);
}

void ToolbarTarget::PressOwn(int32_t button) const {
  if (button != 0 && Window != nullptr && Window->Win != nullptr) {
    // Posting an accepted event makes the press go through the window's own OnAccepted handling.
    Window->Win->Post(ui::event::kAccepted, button);
  }
}

void FormToolbarTarget::ShowButtonStates() {
  // The ranges follow the numeric order of the toolbar controls. An insert disables every move
  // button except Down, plus Locate; a change leaves the move buttons on. Other requests disable
  // every control from kFirst to kHistory.
  if (Request == RequestInsert || Request == RequestChange) {
    const bool insert = Request == RequestInsert;
    Enable(toolbar::kChange, toolbar::kSelect, false);
    Enable(toolbar::kBottom, toolbar::kUp, !insert);
    Enable(toolbar::kDown, toolbar::kDown, true);
    Enable(toolbar::kInsert, toolbar::kInsert, true);
    if (insert) Enable(toolbar::kLocate, toolbar::kLocate, false);
    Enable(toolbar::kHelp, toolbar::kHelp, Usable(HelpButton));
    Enable(toolbar::kHistory, toolbar::kHistory, History);
  } else {
    Enable(toolbar::kFirst, toolbar::kHistory, false);
  }
  if (Window != nullptr && Window->Win != nullptr) {
    Window->Win->Display(toolbar::kFirst, toolbar::kLast);
  }
}

bool FormToolbarTarget::ClaimToolbar() {
  // A form target always claims the toolbar.
  ApplyTips();
  return true;
}

std::string_view FormToolbarTarget::TipTable() const {
  if (Request == RequestInsert) return InsertFormTips();
  if (Request == RequestChange) return ChangeFormTips();
  // Other requests have an empty tip table.
  return {};
}

void FormToolbarTarget::HandleToolbarEvent(int32_t* navigation, ProcedureWindow& window) {
  const int32_t control = window.Win->EventControl();
  if (control == toolbar::kInsert || (control >= toolbar::kBottom && control <= toolbar::kUp)) {
    // The button is recorded before the form completes, so the browse that started it can act on
    // it after the form closes.
    if (navigation != nullptr) *navigation = control;
    window.CompleteForm();
  } else if (control == toolbar::kChange) {
    PressOwn(ChangeButton);
  } else if (control == toolbar::kDelete) {
    PressOwn(DeleteButton);
  } else if (control == toolbar::kHelp) {
    PressHelp();
  }
}

void BrowseToolbarTarget::ShowButtonStates() {
  Enable(toolbar::kHistory, toolbar::kHistory, false);
  Enable(toolbar::kBottom, toolbar::kLocate, true);
  Enable(toolbar::kSelect, toolbar::kSelect, Usable(SelectButton));
  Enable(toolbar::kDelete, toolbar::kDelete, Usable(DeleteButton));
  Enable(toolbar::kChange, toolbar::kChange, Usable(ChangeButton));
  Enable(toolbar::kInsert, toolbar::kInsert, Usable(InsertButton));
  Enable(toolbar::kHelp, toolbar::kHelp, Usable(HelpButton));
  Enable(toolbar::kLocate, toolbar::kLocate, Usable(LocateButton));
  if (Window != nullptr && Window->Win != nullptr) {
    Window->Win->Display(toolbar::kFirst, toolbar::kLast);
  }
}

bool BrowseToolbarTarget::ClaimToolbar() {
  // A browse claims the toolbar only while its list control is visible.
  if (Window == nullptr || Window->Win == nullptr || !Window->Win->Visible(Control)) return false;
  ApplyTips();
  return true;
}

std::string_view BrowseToolbarTarget::TipTable() const { return BrowseTips(); }

void BrowseToolbarTarget::HandleToolbarEvent(int32_t* /*navigation*/, ProcedureWindow& window) {
  // The buttons that move through the list, and the event each posts to it.
  static constexpr std::pair<int32_t, int> kListEvents[] = {
      {toolbar::kBottom, ui::event::kScrollBottom}, {toolbar::kTop, ui::event::kScrollTop},
      {toolbar::kPageDown, ui::event::kPageDown},   {toolbar::kPageUp, ui::event::kPageUp},
      {toolbar::kDown, ui::event::kScrollDown},     {toolbar::kUp, ui::event::kScrollUp},
      {toolbar::kLocate, ui::event::kLocate}};
  ui::Window& win = *window.Win;
  const int32_t control = win.EventControl();
  // The first matching move button posts its event to the list control and nothing else runs.
  for (const auto& [button, event] : kListEvents) {
    if (button == control) {
      win.Post(event, Control);
      return;
    }
  }
  switch (control) {
    case toolbar::kInsert:
      PressOwn(InsertButton);
      break;
    case toolbar::kChange:
      PressOwn(ChangeButton);
      break;
    case toolbar::kDelete:
      PressOwn(DeleteButton);
      break;
    case toolbar::kSelect:
      // Selecting pushes the controls' values, marks the window completed and closes it.
      window.PushControls();
      window.Response = ResponseCompleted;
      win.Post(ui::event::kCloseWindow);
      break;
    case toolbar::kHelp:
      PressHelp();
      break;
    default:
      break;
  }
}

void ToolbarRouter::Initialise(ProcedureWindow& window) {
  window_ = &window;
  // Binds the window first, since RegisterTarget hands window_ to targets that have none.
  Kill();
}

void ToolbarRouter::Kill() {
  LIST.clear();
  current_ = nullptr;
}

void ToolbarRouter::ShowButtonStates() {
  if (ToolbarTarget* target = Current()) target->ShowButtonStates();
}

void ToolbarRouter::HandleEvent(int32_t* navigation, ProcedureWindow& window) {
  if (ToolbarTarget* target = Current()) target->HandleToolbarEvent(navigation, window);
}

void ToolbarRouter::RegisterTarget(ToolbarTarget& target, int32_t control) {
  target.Control = control;
  if (target.Window == nullptr) target.Window = window_;
  // upper_bound keeps LIST sorted by control, with equal controls in the order they were
  // registered.
  const auto at = std::upper_bound(LIST.begin(), LIST.end(), control,
                                   [](int32_t c, const auto& entry) { return c < entry.first; });
  LIST.insert(at, {control, &target});
}

void ToolbarRouter::ChooseTarget(int32_t control) {
  // A non-zero control picks the first target registered under it and applies its tips; an unknown
  // control leaves the current target unchanged.
  if (control != 0) {
    for (const auto& [registered, target] : LIST) {
      if (registered != control) continue;
      current_ = target;
      target->ApplyTips();
      return;
    }
    return;
  }
  // With control 0 every target is asked to claim and the last one that does becomes current; none
  // claiming leaves the current target as it was.
  for (const auto& entry : LIST) {
    if (entry.second->ClaimToolbar()) current_ = entry.second;
  }
}

}  // namespace vaultara::framework
