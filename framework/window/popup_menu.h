#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ui/event_codes.h"

namespace vaultara::ui {
class Window;
}

namespace vaultara::framework {

// One item of a popup menu.
struct PopupItem {
  int16_t ControlId = 0;  // the control that receives the item's event; 0 for none
  uint16_t Depth = 1;     // an item followed by a deeper one heads a submenu
  uint16_t Event = 0;     // posted when the item is chosen; 0 for none
  uint8_t MimicMode = 0;  // 1: text, state and icon follow the control; choosing accepts it
  uint8_t Disabled = 0;   // 0 not set (mimic items: as the control), 1 disabled, 2 enabled
  uint8_t Check = 0;      // 0 no mark, 1 check mark on, 2 check mark off
  bool OnToolbox = false;
  std::string Icon;
  std::string Name;  // unique within the menu, made from the text
  std::string Text;  // "-" is a separator; a leading "!" prefers the control's own text
};

// A list of menu items shown as a context menu, whose chosen item becomes an
// event posted to a control of the owner window: typically the button the
// item mimics. OnToolbox marks the items a toolbox of buttons would show.
//
// Item names are the text without anything but letters, digits and "_"
// ("&Insert" gives "Insert", "-" gives "Separator"), made unique by
// appending 1, 2, ... Leading "~" (disabled), "+" and "-" (check mark on or
// off) of a new item's text are taken off into its state.
//
// The same items can float beside the owner as a toolbox: a tool window
// with a button per item marked OnToolbox, each pressed as the item is
// chosen. The toolbox shares the owner's thread and input but reaches the
// owner only by posting events to its controls.
//
// The owner window must outlive the menu's use of it. Everything but the
// posting of a chosen item's event runs on the thread that initialised the
// menu.
class PopupMenu {
 public:
  using TextTranslator = std::function<std::string(std::string_view)>;

  PopupMenu() = default;
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // Starts with no items over owner, the window whose controls items refer
  // to; ClearKeyCode is set and the calling thread noted.
  void Initialise(ui::Window& owner);
  // Drops the items.
  void Kill();

  std::string AppendItem(std::string_view text);
  // Inserts after the item named after (at the end when it is empty or not
  // found) under name (made from text when empty), at depth, or the depth of
  // the item it follows when depth is 0.
  std::string AppendItem(std::string_view text, std::string_view name, std::string_view after,
                         uint16_t depth);
  // The item of that name (or of the name the text makes), or a new item
  // with that text, posts event to control when chosen; it is no mimic and
  // shows on the toolbox.
  std::string AddEventItem(std::string_view name_or_text, uint16_t event, int16_t control);
  // An item that mimics control: choosing it accepts the control, and it
  // shows the control's text (or fallback without its "!" when the control
  // has none), enabled state and icon.
  std::string AddMimicItem(std::string_view text, int16_t control, std::string_view fallback);
  // Inserts text heading a submenu of the items in items_text.
  void InsertSubmenu(std::string_view text, std::string_view items_text, std::string_view after);
  // Parses a menu text ("|" ends an item, "{" opens a deeper level, "}"
  // closes it) into items inserted after position (0: at the start).
  void AddItemsFromText(std::string_view items_text, size_t after_position);
  void RemoveItem(std::string_view name);
  void EnableItem(std::string_view name, bool enable);
  void SetItemIcon(std::string_view name, std::string_view icon);
  void ShowOnToolbox(std::string_view name, bool on);
  size_t ItemCount() const { return PopupItems.size(); }

  // The menu text as shown: mimic items as their controls are now, each
  // item's markers and icon, texts through Translator.
  std::string MenuText() const;
  // Shows the menu at (x, y), (0, 0) meaning the mouse position. The
  // chosen item's name goes to LastSelection and is returned, its event
  // posted to the owner window; a dismissed menu or a disabled item give ""
  // and post nothing.
  std::string ShowMenu(int x = 0, int y = 0);

  // Opens the toolbox titled title beside the owner window: one button per
  // item shown on the toolbox, with the item's icon or else its text, the
  // text without its hot-key marks as the tip, disabled as the item is, all
  // as wide as the widest. Pressing a button chooses its item as ShowMenu
  // does. While the toolbox is open nothing more is opened; it closes with
  // the owner, or when the person closes it.
  void OpenToolbox(std::string_view title);
  bool InToolbox() const;
  // Enables and disables the toolbox's buttons as their items are now.
  void RefreshToolbox();

  // The item of that name; nullptr when none.
  PopupItem* Find(std::string_view name);

  bool ClearKeyCode = false;
  std::string LastSelection;
  std::vector<PopupItem> PopupItems;
  TextTranslator Translator;
  std::thread::id MyThread;
  ui::Window* ParentWindow = nullptr;
  std::unique_ptr<ui::Window> ThisWindow;  // the toolbox, once opened

 private:
  // The item as shown now: a mimic item refreshed from its control.
  PopupItem Shown(const PopupItem& item) const;
  // The items that can be chosen, in order (neither separators nor headings).
  std::vector<size_t> Choosable() const;
  std::string UniqueName(std::string_view text) const;
  // Stores a new item at index with its markers taken off its text.
  PopupItem& Store(size_t index, std::string_view text, std::string_view name, uint16_t depth);
  size_t IndexOf(std::string_view name) const;
  // Notes item as chosen and posts its event to its control.
  std::string Choose(const PopupItem& item);
  ui::EventAnswer ToolboxEvent(ui::Window& toolbox);

  std::vector<std::string> toolbox_items_;  // the item behind each toolbox button
};

}  // namespace vaultara::framework
