/*
 * Declares the category list and runs it over the TYP table through its guard. Rows are keyed by
 * name and limited to the kind held in TYP:TYPETYPE. The title names that kind, and insert, change
 * and delete run the category form. BrowseCategories runs the browse and stores its response
 * globally.
 */
#include "app/windows/category_browse.h"

#include <string>

#include "app/windows/category_form.h"
#include "app/windows/declared_control.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

using framework::Global;

// The range field keeps the list to the kind already set in the buffer. The mapped pairs copy each
// TYP field into the list row's matching Q field.
CategoryBrowse::CategoryBrowse(ui::WindowEngine& engine, GlobalObjects& globals)
    : TableBrowse(engine, globals,
                  {.procedure = "TYPbu",
                   .table = &globals.dictionary.typ,
                   .guard = &globals.typ_guard,
                   .key = "TYP:K_NAME",
                   .range = "TYP:TYPETYPE",
                   .name = "TYP:NAME",
                   .rows = data::RecordDeclarationBuilder()
                               .String("Q:NAME", 60)
                               .String("Q:DESCRIPTION", 100)
                               .Long("Q:SYSID")
                               .Long("Q:TYPETYPE")
                               .Build(),
                   .mapped = {{"TYP:NAME", "Q:NAME"},
                              {"TYP:DESCRIPTION", "Q:DESCRIPTION"},
                              {"TYP:SYSID", "Q:SYSID"},
                              {"TYP:TYPETYPE", "Q:TYPETYPE"}},
                   .list = kList,
                   .insert = kInsert,
                   .change = kChange,
                   .remove = kDelete,
                   .select = kSelect,
                   .close = kClose,
                   .help = kHelp},
                  std::make_unique<framework::BrowseList>()) {}

ui::WindowDeclaration CategoryBrowse::Declaration() {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.width = 242;
  d.height = 121;
  // The insert, change and delete buttons share one hidden spot because only keys and menus reach
  // them; select, close and help sit side by side along y 104.
  d.controls = {
      ListDeclared(4, 4, 234, 86, "114L(2)|M~Name~C(0)@s60@400L(2)|M~Description~C(0)@s100@"),
      Hidden(Declared(K::kButton, "&Insert", 4, 104, 45, 14)),
      Hidden(Declared(K::kButton, "&Change", 4, 104, 45, 14)),
      Hidden(Declared(K::kButton, "&Delete", 4, 104, 45, 14)),
      Declared(K::kButton, "&Select", 95, 104, 45, 14),
      Declared(K::kButton, "&Close", 144, 104, 45, 14),
      HelpButton(193, 104)};
  return d;
}

void CategoryBrowse::WindowReady() {
  // The kind is read from the TYP buffer when the window is ready, so the caller must set
  // TYP:TYPETYPE before the run.
  Win->SetText(
      0, "Browsing " + std::string(CategoryKindName(g_.dictionary.typ.GetLong("TYP:TYPETYPE"))));
}

// The update form works on the same globals, so it edits the TYP record that the browse points at.
uint8_t CategoryBrowse::RunForm() { return UpdateCategory(engine(), g_); }

uint8_t BrowseCategories(ui::WindowEngine& engine, GlobalObjects& globals) {
  uint8_t response = framework::ResponseCancelled;
  {
    CategoryBrowse browse(engine, globals);
    response = browse.Run();
  }
  Global().response = response;
  return response;
}

}  // namespace vaultara::app
