/*
 * Builders for the control declarations of the app's windows. Declared sets kind, text and
 * geometry, and the other builders start from it and add settings, tips or actions. FieldUse binds
 * a control to one field of a table's record buffer.
 */
#include "app/windows/declared_control.h"

#include <utility>

namespace vaultara::app {

ui::ControlDeclaration Declared(ui::ControlKind kind, std::string text, int x, int y, int width,
                                int height) {
  ui::ControlDeclaration c;
  c.kind = static_cast<int>(kind);
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

ui::ControlDeclaration Hidden(ui::ControlDeclaration control) {
  // Or-ed in, so settings the control already had are kept.
  control.settings |= ui::setting::kHide;
  return control;
}

ui::ControlDeclaration BrowsingList(std::string format, data::RecordQueue* rows, int x, int y,
                                    int width, int height) {
  ui::ControlDeclaration list = Declared(ui::ControlKind::kList, "", x, y, width, height);
  list.format = std::move(format);
  list.from = rows;
  list.tip = "Browsing Records";
  // Assigned rather than or-ed, replacing whatever settings the declaration had.
  list.settings = ui::setting::kImmediate | ui::setting::kHScroll | ui::setting::kVScroll;
  return list;
}

ui::ControlDeclaration DetailsBox(int x, int y, int width, int height) {
  ui::ControlDeclaration details = Declared(ui::ControlKind::kTextBox, "", x, y, width, height);
  details.settings = ui::setting::kHScroll | ui::setting::kVScroll | ui::setting::kSkip;
  details.entry_settings = ui::entry_setting::kReadOnly;
  return details;
}

ui::ControlDeclaration HelpButton(int x, int y) {
  ui::ControlDeclaration help = Declared(ui::ControlKind::kButton, "&Help", x, y, 45, 14);
  help.action = ui::StandardAction::kHelp;
  return help;
}

ui::UseVariable FieldUse(DictionaryTable& table, const char* label) {
  // The variable points into table.record's storage at the field the declaration finds by label,
  // so a control bound here shows what that buffer holds.
  return ui::UseVariable::OfField(&table.declaration, table.declaration.Find(label),
                                  table.record.data());
}

}  // namespace vaultara::app
