/*
 * Builds the vendor form on UpdateForm. The constructor names the VEN table, its guard and the
 * history, and pairs each control with the field it recalls and the text rule it enforces.
 * Declaration lays the controls out in the order of the Control numbers, and AppendButtons adds
 * the buttons and the action message at the end. UpdateVendor starts the vendor history for the
 * VEN table, then runs the form and leaves its response in the global response.
 */
#include "app/windows/vendor_form.h"

#include "app/windows/declared_control.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

using framework::Global;

// Field numbers 2 to 7 go with the name, address, phone, fax, e-mail and URL; the notes are
// recalled through notes and notes_memo instead. Every entry and both text boxes appear in texts,
// so each refuses text its VEN field cannot keep.
VendorForm::VendorForm(ui::WindowEngine& engine, GlobalObjects& globals, FormHistory& history)
    : UpdateForm(
          engine, globals,
          {.procedure = "VENfe",
           .table = &globals.dictionary.ven,
           .guard = &globals.ven_guard,
           .history = &history,
           .recalled = {{kName, 2}, {kAddress, 3}, {kPhone, 4}, {kFax, 5}, {kEmail, 6}, {kUrl, 7}},
           .notes = kNotes,
           .notes_memo = "VEN:NOTES",
           .texts = {{kName, &kVendorName},
                     {kAddress, &kVendorAddress},
                     {kPhone, &kVendorPhone},
                     {kFax, &kVendorFax},
                     {kEmail, &kVendorEmail},
                     {kUrl, &kVendorUrl},
                     {kNotes, &kVendorNotes}},
           .ok = kOk,
           .cancel = kCancel,
           .help = kHelp}) {}

// Each prompt sits 2 units below its control's y, so it lines up with a 12-unit entry. Prompts and
// controls alternate, giving each prompt the odd number just before its control, as Control
// numbers them.
ui::WindowDeclaration VendorForm::Declaration() {
  using K = ui::ControlKind;
  DictionaryTable& ven = g_.dictionary.ven;
  auto prompt = [](const char* text, int y) {
    return Declared(K::kPrompt, text, 4, y + 2, 40, 10);
  };
  auto entry = [&](const char* label, const char* picture, int y) {
    ui::ControlDeclaration c = Declared(K::kEntry, "", 48, y, 199, 12);
    c.use = FieldUse(ven, label);
    c.picture = picture;
    return c;
  };
  ui::ControlDeclaration name = entry("VEN:NAME", "@s60", 4);
  name.tip = "Name";
  name.entry_settings = ui::entry_setting::kRequired;
  ui::ControlDeclaration address = Declared(K::kTextBox, "", 48, 18, 199, 30);
  address.use = FieldUse(ven, "VEN:ADDRESS");
  address.settings = ui::setting::kVScroll;
  data::MemoControlBlock& memo = ven.Memo("VEN:NOTES");
  ui::ControlDeclaration notes = Declared(K::kTextBox, "", 48, 108, 199, 18);
  // The notes box binds the memo's buffer directly rather than a field of the record.
  notes.use = ui::UseVariable::OfFixedText(memo.buffer.data(), memo.buffer.size());
  notes.settings = ui::setting::kVScroll;
  ui::WindowDeclaration d;
  d.title = "Update Vendor";
  d.width = 251;
  d.height = 148;
  d.controls = {prompt("Name:", 4),     name,
                prompt("Address:", 18), address,
                prompt("Phone:", 52),   entry("VEN:PHONE", "@s60", 52),
                prompt("FAX:", 66),     entry("VEN:FAX", "@s60", 66),
                prompt("Email:", 80),   entry("VEN:EMAIL", "@s60", 80),
                prompt("URL:", 94),     entry("VEN:URL", "@s100", 94),
                prompt("Notes:", 108),  notes};
  AppendButtons(d, 104, 130);
  return d;
}

uint8_t UpdateVendor(ui::WindowEngine& engine, GlobalObjects& globals) {
  // The history lives while the file is open: started cleared the first
  // time, forgotten with the file.
  FormHistory& history = globals.opened_file.histories.vendor;
  history.Start(globals.dictionary.ven);
  VendorForm form(engine, globals, history);
  Global().response = form.Run();
  return Global().response;
}

}  // namespace vaultara::app
