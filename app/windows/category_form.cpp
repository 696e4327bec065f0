/*
 * Declares the category update form on top of UpdateForm and runs it. The constructor hands the
 * base the procedure name, the table and its guard, the history, the controls to recall with their
 * texts, and the ids of OK, Cancel and Help. Declaration lays out two prompts and two entries
 * bound to the NAME and DESCRIPTION fields of the table's record buffer. UpdateCategory starts the
 * category history, runs the form and keeps its response in the global response.
 */
#include "app/windows/category_form.h"

#include "app/windows/declared_control.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

using framework::Global;

CategoryForm::CategoryForm(ui::WindowEngine& engine, GlobalObjects& globals, FormHistory& history)
    : UpdateForm(engine, globals,
                 {.procedure = "TYPfe",
                  .table = &globals.dictionary.typ,
                  .guard = &globals.typ_guard,
                  .history = &history,
                  .recalled = {{kName, 4}, {kDescription, 5}},
                  .texts = {{kName, &kCategoryName}, {kDescription, &kCategoryDescription}},
                  .ok = kOk,
                  .cancel = kCancel,
                  .help = kHelp}) {}

ui::WindowDeclaration CategoryForm::Declaration() {
  using K = ui::ControlKind;
  DictionaryTable& typ = g_.dictionary.typ;
  ui::WindowDeclaration d;
  // The title reads the kind from the record buffer at the moment Declaration is called, so it
  // names the kind of whatever category the buffer holds then.
  d.title = "Update " + std::string(CategoryKindName(typ.GetLong("TYP:TYPETYPE")));
  d.width = 289;
  d.height = 56;
  ui::ControlDeclaration name = Declared(K::kEntry, "", 52, 4, 233, 12);
  name.use = FieldUse(typ, "TYP:NAME");
  name.picture = "@s60";
  name.tip = "Name";
  name.entry_settings = ui::entry_setting::kRequired;
  ui::ControlDeclaration description = Declared(K::kEntry, "", 52, 20, 233, 12);
  description.use = FieldUse(typ, "TYP:DESCRIPTION");
  description.picture = "@s100";
  description.tip = "Description of this item (depending on type)";
  // Listed in the order of the Control enum (prompt, name, prompt, description), with the buttons
  // appended after them.
  d.controls = {Declared(K::kPrompt, "Name:", 4, 6, 46, 10), name,
                Declared(K::kPrompt, "Description:", 4, 22, 46, 10), description};
  AppendButtons(d, 142, 38);
  return d;
}

uint8_t UpdateCategory(ui::WindowEngine& engine, GlobalObjects& globals) {
  // The history lives while the file is open: started cleared the first
  // time, forgotten with the file.
  FormHistory& history = globals.opened_file.histories.category;
  history.Start(globals.dictionary.typ);
  CategoryForm form(engine, globals, history);
  Global().response = form.Run();
  return Global().response;
}

}  // namespace vaultara::app
