/*
 * Two fixture windows shared by the Qt tests. Form declares a window with every control kind,
 * bound to its own members and row queues, which the tests read back after a run. Browse declares
 * an immediate-mode list that shows one page of kNames generated names. Its React answers each
 * scroll event by moving first, calling Load to refill the page and place the thumb, and setting
 * the selection. Declaration passes the members' addresses and the queues' raw pointers into the
 * declarations.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/list_rows.h"
#include "tests/ui/window_fixture.h"
#include "ui/window.h"

namespace vaultara::ui::qt {

// A form with every kind of control the program declares, and the
// variables behind it.
struct Form {
  std::string name, password, kind, notes;
  int32_t count = 42;
  ListRows kinds{{"Bank", "Work", "Shop", "Mail"}};
  // A tree of groups: the amount field holds each row's level.
  ListRows groups;
  std::string group;

  // Five rows in this order, each with its level in the amount field.
  Form() {
    groups.Add("Accounts", 1);
    groups.Add("Bank", 2);
    groups.Add("Mail", 2);
    groups.Add("Shops", -1);
    groups.Add("Travel", 1);
  }

  // 1 File menu (2 New, 3 Exit), 4 sheet with 5 General (6-13) and 14
  // Notes (15-18, a tree list last), 19 OK, 20 Cancel.
  WindowDeclaration Declaration() {
    WindowDeclaration d;
    d.title = "Every Control";
    d.width = 220;
    d.height = 160;
    ControlDeclaration file = Declare(ControlKind::kMenu, "&File");
    ControlDeclaration exit = Declare(ControlKind::kMenuItem, "E&xit");
    exit.action = StandardAction::kClose;
    file.children = {Declare(ControlKind::kMenuItem, "Ne&w"), exit};

    auto at = [](ControlDeclaration c, int x, int y, int w, int h) {
      c.x = x;
      c.y = y;
      c.width = w;
      c.height = h;
      return c;
    };
    ControlDeclaration name_entry = at(
        EntryOf(UseVariable::OfText(&name, 20), "@s20", entry_setting::kRequired), 60, 24, 100, 12);
    name_entry.tip = "The account's name";
    ControlDeclaration combo = Declare(ControlKind::kCombo);
    combo.use = UseVariable::OfText(&kind, 20);
    combo.picture = "@s20";
    combo.format = "80L(2)@s20@";
    // get() hands over a raw pointer: kinds keeps ownership of the queue, so the Form must outlive
    // any window built from it.
    combo.from = kinds.queue.get();
    ControlDeclaration counter = Declare(ControlKind::kVariableString);
    counter.use = UseVariable::OfLong(&count);
    counter.picture = "@n5";
    ControlDeclaration general = Declare(ControlKind::kTab, "&General");
    general.children = {
        at(Declare(ControlKind::kPrompt, "&Name:"), 10, 26, 45, 10),
        name_entry,
        at(Declare(ControlKind::kPrompt, "&Password:"), 10, 42, 45, 10),
        at(EntryOf(UseVariable::OfText(&password, 20), "@s20", entry_setting::kPassword), 60, 40,
           100, 12),
        at(Declare(ControlKind::kPrompt, "&Kind:"), 10, 58, 45, 10),
        at(combo, 60, 56, 100, 40),
        at(Declare(ControlKind::kString, "Entries: "), 10, 76, 45, 10),
        at(counter, 60, 76, 40, 10),
    };
    ControlDeclaration text_box = Declare(ControlKind::kTextBox);
    text_box.use = UseVariable::OfText(&notes, 200);
    text_box.settings = setting::kVScroll;
    ControlDeclaration region = Declare(ControlKind::kRegion);
    region.tip = "Click here";
    ControlDeclaration notes_tab = Declare(ControlKind::kTab, "N&otes");
    // The picture shows the second column, headed Level, from the same ListRows amount that the
    // constructor filled with levels.
    ControlDeclaration tree =
        ListOf(groups.queue.get(), "100L(2)|T~Group~Q'A group of accounts'@s20@60R(2)~Level~#2#");
    tree.use = UseVariable::OfText(&group, 20);
    tree.tip = "Groups";
    notes_tab.children = {at(text_box, 10, 24, 190, 50),
                          at(Declare(ControlKind::kImage), 10, 80, 32, 24),
                          at(region, 50, 80, 40, 24), at(tree, 96, 78, 110, 50)};
    ControlDeclaration sheet = at(Declare(ControlKind::kSheet), 4, 4, 212, 130);
    sheet.children = {general, notes_tab};
    ControlDeclaration ok = at(Declare(ControlKind::kButton, "&OK"), 110, 140, 50, 14);
    ok.default_button = true;
    ControlDeclaration cancel = at(Declare(ControlKind::kButton, "Cancel"), 166, 140, 50, 14);
    cancel.action = StandardAction::kClose;
    d.controls = {file, sheet, ok, cancel};
    return d;
  }
};

// A browse list in immediate mode as the program's browses run it: the
// list holds one page of the names, and the program answers every scroll
// event by loading the page again and placing the thumb.
struct Browse {
  static constexpr int kNames = 40;
  ListRows page;
  int first = 0;  // the first name on the page, from 0
  // How many rows the list shows at once. Load copies it from the list, and React uses it for page
  // steps and clamping.
  int items = 0;

  // 1 list, 2 Insert, 3 Change (hidden buttons the keys and the double
  // click reach).
  WindowDeclaration Declaration() {
    WindowDeclaration d;
    d.title = "Browse";
    d.width = 200;
    d.height = 110;
    d.settings = setting::kImmediate;
    ControlDeclaration list =
        ListOf(page.queue.get(), "90L(2)|M~Name~C(0)@s20@60R(2)|M~Amount~C(0)@n-10.2@",
               setting::kImmediate | setting::kVScroll | setting::kHScroll);
    list.x = 4;
    list.y = 4;
    list.width = 192;
    list.height = 84;
    list.alert_keys = {key::kInsert, key::kMouseLeftDouble};
    ControlDeclaration insert = Declare(ControlKind::kButton, "&Insert");
    insert.settings = setting::kHide;
    ControlDeclaration change = Declare(ControlKind::kButton, "&Change");
    change.settings = setting::kHide;
    d.controls = {list, insert, change};
    return d;
  }

  // Refills the page from first and reports the thumb as a percentage. The clamp keeps the page
  // within the names. With items 8, first is at most 32, and first 32 gives thumb 32 * 100 / 32 =
  // 100. substr(1) drops the leading 1 of 100 + i to give two digits, so i = 5 becomes "Name 05",
  // with amount 6 * 1250.
  void Load(Window& w) {
    items = w.List(1)->Items();
    first = std::clamp(first, 0, kNames - items);
    page.queue->RemoveAll();
    for (int i = first; i < std::min(kNames, first + items); ++i) {
      page.Add("Name " + std::to_string(100 + i).substr(1), (i + 1) * 1250);
    }
    w.List(1)->SetThumb(first * 100 / (kNames - items));
  }

  EventAnswer React(Window& w) {
    // Read before any reload, so steps are measured from the row chosen when the event came.
    int selected = w.Choice(1);
    switch (w.EventCode()) {
      case event::kOpenWindow:
        Load(w);
        w.SetChoice(1, 1);
        break;
      case event::kScrollDown:
      case event::kScrollUp:
      case event::kPageDown:
      case event::kPageUp: {
        // A page moves items - 1 rows, so the last row of one page stays on screen as the first of
        // the next.
        int step = w.EventCode() == event::kScrollDown || w.EventCode() == event::kScrollUp
                       ? 1
                       : items - 1;
        bool down = w.EventCode() == event::kScrollDown || w.EventCode() == event::kPageDown;
        int row = selected + (down ? step : -step);
        // first moves only by the overshoot past the page. With items 8, ScrollDown from row 8
        // gives row 9 and first += 1. PageUp from row 1 gives row -6 and first += -7. Load then
        // clamps first, and SetChoice clamps the row into 1..items.
        if (row < 1 || row > items) first += row < 1 ? row - 1 : row - items;
        Load(w);
        w.SetChoice(1, std::clamp(row, 1, items));
        break;
      }
      case event::kScrollTop:
      case event::kScrollBottom:
        // kNames overshoots on purpose: Load clamps it to kNames - items, the last full page.
        first = w.EventCode() == event::kScrollTop ? 0 : kNames;
        Load(w);
        w.SetChoice(1, w.EventCode() == event::kScrollTop ? 1 : items);
        break;
      case event::kScrollDrag:
        // Inverts Load's thumb mapping and leaves the selection as it was. With items 8, position
        // 50 gives first 50 * 32 / 100 = 16.
        first = w.List(1)->ScrollPosition() * (kNames - items) / 100;
        Load(w);
        break;
      case event::kAlertKey:
        // The list's alert keys become accepted events on the hidden buttons: Insert on 2, a
        // double click on 3.
        if (w.KeyCode() == key::kInsert) w.Post(event::kAccepted, 2);
        if (w.KeyCode() == key::kMouseLeftDouble) w.Post(event::kAccepted, 3);
        break;
      default:
        break;
    }
    return EventAnswer::kContinue;
  }
};

}  // namespace vaultara::ui::qt
