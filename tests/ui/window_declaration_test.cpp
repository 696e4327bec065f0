/*
 * Checks how a WindowDeclaration becomes an open window. Controls are numbered depth-first in
 * declaration order, with menus, menu items, sheets, tabs and the controls inside tabs all
 * counted. A declared number must match that position, and a malformed declaration is refused with
 * an error naming the control, and no window is opened. Setters and getters addressed by control
 * number are covered as well. MenusAndSheet builds the declaration that each test uses as it
 * stands or spoils.
 */
#include <gtest/gtest.h>

#include "tests/ui/window_fixture.h"

namespace vaultara::ui {
namespace {

// The main window's first controls: menus and their items count too.
WindowDeclaration MenusAndSheet() {
  WindowDeclaration d;
  d.width = 418;
  d.height = 215;
  ControlDeclaration file = Declare(ControlKind::kMenu, "&File");
  file.children = {Declare(ControlKind::kMenuItem, "&Open Another Password File"),
                   Declare(ControlKind::kMenuItem, "&Categories"),
                   Declare(ControlKind::kMenuItem, "&Vendors"),
                   Declare(ControlKind::kMenuItem, "E&xit")};
  ControlDeclaration help = Declare(ControlKind::kMenu, "&Help");
  help.children = {Declare(ControlKind::kMenuItem, "&About")};
  ControlDeclaration sheet = Declare(ControlKind::kSheet);
  ControlDeclaration by_category = Declare(ControlKind::kTab, "By Category");
  by_category.children = {Declare(ControlKind::kPrompt, "Category:"), EntryOf({}, "@s60"),
                          Declare(ControlKind::kButton)};
  ControlDeclaration by_vendor = Declare(ControlKind::kTab, "By Vendor");
  // Counting depth-first, File and its four items take 1 to 5, Help and About take 6 and 7, the
  // sheet takes 8, and its tabs and their children take 9 to 17, so 14 is where By Vendor falls
  // anyway; a declared number must equal that position.
  by_vendor.number = 14;
  by_vendor.children = {Declare(ControlKind::kPrompt, "Vendor:"), EntryOf({}, "@s60"),
                        Declare(ControlKind::kButton)};
  sheet.children = {Declare(ControlKind::kTab, "All Passwords"), by_category, by_vendor};
  ControlDeclaration list = Declare(ControlKind::kList);
  // 18 likewise follows the seventeen controls before it.
  list.number = 18;
  list.format = "240L(2)|M~Product~C(0)@s60@";
  d.controls = {file, help, sheet, list};
  return d;
}

TEST_F(WindowTest, ControlsAreNumberedInDeclarationOrderMenusIncluded) {
  auto w = Open(MenusAndSheet());
  ASSERT_EQ(w->ControlCount(), 18);
  struct Case {
    int number;
    ControlKind kind;
    const char* shows;
  } cases[] = {
      {1, ControlKind::kMenu, "File"},
      {2, ControlKind::kMenuItem, "Open Another Password File"},
      {5, ControlKind::kMenuItem, "Exit"},
      {6, ControlKind::kMenu, "Help"},
      {7, ControlKind::kMenuItem, "About"},
      {8, ControlKind::kSheet, "All Passwords"},
      {9, ControlKind::kTab, "All Passwords"},
      {10, ControlKind::kTab, "By Category"},
      {11, ControlKind::kPrompt, "Category:"},
      {12, ControlKind::kEntry, ""},
      {14, ControlKind::kTab, "By Vendor"},
      {16, ControlKind::kEntry, ""},
      {18, ControlKind::kList, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w->Type(c.number), static_cast<int>(c.kind)) << c.number;
    EXPECT_EQ(HeadlessBackend::Shows(*w, c.number), c.shows) << c.number;
  }
  // Numbers outside 1 to 18 name no control and read as kind 0.
  EXPECT_EQ(w->Type(0), 0);
  EXPECT_EQ(w->Type(19), 0);
  EXPECT_EQ(w->List(18)->Format(), "240L(2)|M~Product~C(0)@s60@");
  EXPECT_EQ(w->FocusedControl(), 18);  // what the first tab shows: the list
  // No font was declared, so the frame reports this default, and its own control list stays empty.
  EXPECT_EQ(w->Frame().font, "MS Sans Serif");
  EXPECT_EQ(w->Frame().width, 418);
  EXPECT_TRUE(w->Frame().controls.empty());
}

TEST_F(WindowTest, BadDeclarationsAreRefusedWithTheirReason) {
  // Pushing an entry after By Vendor's children makes that entry control 18, which is why that
  // error names 18, not the list.
  struct Case {
    const char* name;
    std::function<void(WindowDeclaration&)> spoil;
    const char* error;
  } cases[] = {
      {"unknown kind", [](WindowDeclaration& d) { d.controls[1].kind = 99; },
       "control 6: unknown kind 99"},
      {"number out of range", [](WindowDeclaration& d) { d.controls[3].number = 40; },
       "control 18: number 40 is out of range (the window has 18 controls)"},
      {"number elsewhere", [](WindowDeclaration& d) { d.controls[3].number = 17; },
       "control 18: declared as number 17"},
      {"picture",
       [](WindowDeclaration& d) { d.controls[2].children[1].children[1].picture = "@x9"; },
       "control 12: picture \"@x9\" does not compile"},
      {"column picture", [](WindowDeclaration& d) { d.controls[3].format = "240L@n@"; },
       "control 18: column picture \"@n@\" does not compile"},
      {"tab outside a sheet",
       [](WindowDeclaration& d) { d.controls.push_back(Declare(ControlKind::kTab)); },
       "control 19: a tab must be declared in a sheet"},
      {"item outside a menu",
       [](WindowDeclaration& d) { d.controls.push_back(Declare(ControlKind::kMenuItem)); },
       "control 19: a menu item must be declared in a menu"},
      {"entry in a sheet",
       [](WindowDeclaration& d) { d.controls[2].children.push_back(EntryOf({}, "")); },
       "control 18: kind 8 cannot be declared inside kind 37"},
      {"children of a button",
       [](WindowDeclaration& d) {
         // Control 13 is the By Category tab's button, and giving it children is refused.
         d.controls[2].children[1].children[2].children = {EntryOf({}, "")};
       },
       "control 13: only sheets, tabs and menus hold other controls"},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so one fault never masks another, and the message names the
    // control by the number the walk gives it, as 12 for the By Category entry.
    WindowDeclaration d = MenusAndSheet();
    c.spoil(d);
    OpenResult result = engine.Open(d);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.window, nullptr) << c.name;
    EXPECT_EQ(engine.OpenCount(), 0u) << c.name;
  }
}

TEST_F(WindowTest, AnInvalidListFormatIsNoDeclarationError) {
  WindowDeclaration d = MenusAndSheet();
  d.controls[3].format = "[240L";
  auto w = Open(d);
  // A list format that does not parse leaves the list on its default layout, while a column
  // picture that does not compile refuses the whole window.
  EXPECT_TRUE(w->List(18)->UsesDefaultLayout());
}

TEST_F(WindowTest, PropertiesChangeByNumber) {
  auto w = Open(MenusAndSheet());
  // Number 0 addresses the window itself, so this sets its title.
  w->SetText(0, "Vaultara Password Manager - [mine]");
  // The ampersand marks a mnemonic and is not shown, so "&Quit" shows as "Quit".
  w->SetText(5, "&Quit");
  w->SetHidden(10, true);
  w->SetDisabled(12, true);
  w->SetImmediate(18, true);
  w->AddAlertKey(12, key::kUp);
  w->AddAlertKey(12, key::kDown);
  // A key added twice is kept once, in the order it was first added.
  w->AddAlertKey(12, key::kUp);
  std::string text;
  w->SetUse(12, UseVariable::OfText(&text));
  EXPECT_EQ(HeadlessBackend::Shows(*w, 0), "Vaultara Password Manager - [mine]");
  EXPECT_EQ(HeadlessBackend::Shows(*w, 5), "Quit");
  EXPECT_TRUE(w->Hidden(10));
  EXPECT_FALSE(w->Visible(10));
  EXPECT_TRUE(w->Disabled(12));
  EXPECT_TRUE(w->Immediate(18));
  // The immediate setting also shows on the list object.
  EXPECT_TRUE(w->List(18)->immediate);
  EXPECT_EQ(w->AlertKeys(12), (std::vector<int>{key::kUp, key::kDown}));
  w->RemoveAlertKey(12, key::kUp);
  EXPECT_EQ(w->AlertKeys(12), (std::vector<int>{key::kDown}));
  EXPECT_TRUE(w->Use(12).SameAs(UseVariable::OfText(&text)));
  // Numbers that name no control change nothing and read as empty.
  w->SetHidden(99, true);
  w->SetText(-1, "x");
  EXPECT_EQ(w->Text(99), "");
  EXPECT_FALSE(w->Hidden(99));
}

}  // namespace
}  // namespace vaultara::ui
