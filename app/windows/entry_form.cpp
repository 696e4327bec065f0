/*
 * Declares the password-entry update form on UpdateForm, adding two TypeAheadEntry pairs for
 * vendor and category. Their names live in vendor_name_ and category_name_, while the ids stay in
 * the PRO fields VENSYSID and TYPSYSID. TablesOpened fills in the names and WindowReady opens the
 * pairs and applies the password-hiding setting. HandleEvent passes events on to the pairs, and
 * OnAccepted toggles the password mask and takes a generated password. ClosingTables, or the
 * destructor, closes the pairs.
 */
#include "app/windows/entry_form.h"

#include <algorithm>

#include "app/windows/declared_control.h"
#include "app/windows/generator_window.h"
#include "app/windows/lookup_pairs.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "platform/secret.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

using framework::Global;

// vendor_name_ and category_name_ are declared before vendor_ and category_, so the strings exist
// when the pairs take their addresses.
EntryForm::EntryForm(ui::WindowEngine& engine, GlobalObjects& globals,
                     platform::DesktopLauncher& desktop, FormHistory& history)
    : UpdateForm(engine, globals,
                 {.procedure = "PROfe",
                  .table = &globals.dictionary.pro,
                  .guard = &globals.pro_guard,
                  .history = &history,
                  .recalled = {{kName, 4}, {kUserId, 5}, {kPassword, 6}, {kExpiryDate, 7}},
                  .notes = kNotes,
                  .notes_memo = "PRO:NOTES",
                  .texts = {{kName, &kEntryName},
                            {kUserId, &kEntryUser},
                            {kPassword, &kEntryPassword},
                            {kNotes, &kEntryNotes}},
                  .ok = kOk,
                  .cancel = kCancel,
                  .help = kHelp}),
      vendor_(VendorPair(engine, globals, desktop, ProField("PRO:VENSYSID"), &vendor_name_, kVendor,
                         kVendorLookup)),
      category_(CategoryPair(engine, globals, ProField("PRO:TYPSYSID"), &category_name_, kCategory,
                             kCategoryLookup)) {}

// A run cut short leaves the views to go before the tables they read.
EntryForm::~EntryForm() { CloseTypeAhead(); }

// Refers to the field inside the PRO record buffer, so it follows whatever record the buffer
// holds.
framework::AnyValue EntryForm::ProField(const char* label) {
  DictionaryTable& pro = g_.dictionary.pro;
  return framework::AnyValue::Refer(pro.Field(label), pro.record.data());
}

ui::WindowDeclaration EntryForm::Declaration() {
  using K = ui::ControlKind;
  DictionaryTable& pro = g_.dictionary.pro;
  auto prompt = [](const char* text, int y) {
    // Two units down, so the 10-high prompt sits level with the 12-high entry beside it.
    return Declared(K::kPrompt, text, 4, y + 2, 46, 10);
  };
  // The default width of 219 ends at x 271, four units inside the 275-wide window.
  auto entry = [&](const char* label, const char* picture, int y, int width = 219) {
    ui::ControlDeclaration c = Declared(K::kEntry, "", 52, y, width, 12);
    c.use = FieldUse(pro, label);
    c.picture = picture;
    return c;
  };
  auto named = [](std::string* name, int y) {
    // Bound to the name strings rather than PRO fields; a width of 203 ends at 255, leaving room
    // for the 12-wide look-up button at 259.
    ui::ControlDeclaration c = Declared(K::kEntry, "", 52, y, 203, 12);
    c.use = ui::UseVariable::OfText(name);
    c.picture = "@s60";
    return c;
  };
  auto lookup = [](int y) {
    ui::ControlDeclaration c = Declared(K::kButton, "", 259, y, 12, 12);
    c.icon = ui::icon::kDownArrow;
    c.settings = ui::setting::kHide | ui::setting::kSkip;
    c.tip = "Mouse Look Up Button";
    return c;
  };
  ui::ControlDeclaration name = entry("PRO:NAME", "@s60", 4);
  name.tip = "Name";
  name.entry_settings = ui::entry_setting::kRequired;
  data::MemoControlBlock& memo = pro.Memo("PRO:NOTES");
  ui::ControlDeclaration notes = Declared(K::kTextBox, "", 52, 88, 219, 62);
  notes.use = ui::UseVariable::OfFixedText(memo.buffer.data(), memo.buffer.size());
  notes.settings = ui::setting::kVScroll;
  ui::WindowDeclaration d;
  d.title = "Update Product";
  d.width = 275;
  d.height = 176;
  // The order follows the Control enum, ids 1 to 16.
  d.controls = {prompt("Name:", 4),
                name,
                lookup(18),
                prompt("Vendor:", 18),
                named(&vendor_name_, 18),
                prompt("Category:", 32),
                named(&category_name_, 32),
                lookup(32),
                prompt("User ID:", 46),
                entry("PRO:USERID", "@s255", 46),
                prompt("Password:", 60),
                entry("PRO:PASSWORD", "@s255", 60, 157),
                prompt("Expire Date:", 74),
                entry("PRO:EXPIREDATE", "@d17b", 74, 60),
                prompt("Notes:", 88),
                notes};
  AppendButtons(d, 128, 156);
  // Starts as Hide since the password shows unmasked; the 157-wide password entry ends at 209,
  // this button at 235 and Generate at 271.
  ui::ControlDeclaration show = Declared(K::kButton, kHideText, 211, 59, 24, 14);
  show.tip = "Show or hide the password";
  show.settings = ui::setting::kSkip;
  ui::ControlDeclaration generate = Declared(K::kButton, "Generate", 237, 59, 34, 14);
  generate.tip = "Make a new random password";
  generate.settings = ui::setting::kSkip;
  // Pushed after what AppendButtons adds, so they land in the order of kShowPassword and
  // kGeneratePassword.
  d.controls.push_back(show);
  d.controls.push_back(generate);
  return d;
}

std::string EntryForm::LinkedName(DictionaryTable& table, framework::FileManager& manager,
                                  int32_t id, const char* id_field, const char* name_field) {
  // An id of 0 means no link; the table is left untouched.
  if (id == 0) return "";
  // A new entry may come with a link already (inserted from "By Category"
  // or "By Vendor"): the form names it, as it will be stored.
  table.SetLong(id_field, id);
  // Fetches by the key built from the table's prefix, whose id field now holds the id just set.
  if (manager.Fetch(table.Key(table.prefix + ":K__")) == framework::LevelBenign) {
    return table.GetText(name_field);
  }
  // No such record: the buffer is cleared so no other record's fields stay in it.
  table.ClearBuffer();
  return "";
}

void EntryForm::TablesOpened() {
  DictionaryTable& pro = g_.dictionary.pro;
  vendor_name_ =
      LinkedName(g_.dictionary.ven, g_.ven, pro.GetLong("PRO:VENSYSID"), "VEN:SYSID", "VEN:NAME");
  category_name_ =
      LinkedName(g_.dictionary.typ, g_.typ, pro.GetLong("PRO:TYPSYSID"), "TYP:SYSID", "TYP:NAME");
  // A new entry is not filed under a record that is not there to name.
  if (Request == framework::RequestInsert) {
    if (vendor_name_.empty()) pro.SetLong("PRO:VENSYSID", 0);
    if (category_name_.empty()) pro.SetLong("PRO:TYPSYSID", 0);
  }
  g_.dictionary.BindCategoryKind();
  SetTypeAheadMode(type_ahead::kProgramMode);
}

int32_t EntryForm::WindowReady() {
  // Short-circuits: the category pair is not opened when the vendor pair fails.
  if (vendor_.Open(*Win) != 0 || category_.Open(*Win) != 0) return framework::LevelNotify;
  // Hidden passwords are masked here too, until shown.
  if (ProgramSettings::Load(g_.settings).hide_passwords) {
    Win->SetMasked(kPassword, true);
    Win->SetText(kShowPassword, kShowText);
  }
  // A view cannot change the password, so the generator is disabled.
  if (Request == framework::RequestView) Win->SetDisabled(kGeneratePassword, true);
  return framework::LevelBenign;
}

int32_t EntryForm::HandleEvent() {
  const int32_t result = ProcedureWindow::HandleEvent();
  // The pairs see an event only after the base handled it benignly and the window is still open,
  // so nothing reaches them once the window has closed.
  if (result != framework::LevelBenign || Win == nullptr || !Win->IsOpen()) return result;
  vendor_.TakeEvent();
  category_.TakeEvent();
  return result;
}

int32_t EntryForm::OnAccepted() {
  if (int32_t result = UpdateForm::OnAccepted(); result != framework::LevelBenign) return result;
  switch (Win->EventControl()) {
    case kShowPassword: {
      // Toggles: a masked password is shown and the button offers Hide, and the other way round.
      const bool mask = !Win->Masked(kPassword);
      Win->SetMasked(kPassword, mask);
      Win->SetText(kShowPassword, mask ? kShowText : kHideText);
      break;
    }
    case kGeneratePassword: {
      // When made has a value it goes into the entry and the local copy is wiped; focus returns to
      // the password either way.
      std::optional<std::string> made = RunGenerator(engine(), g_);
      if (made) {
        Win->Change(kPassword, *made);
        platform::WipeString(*made);
      }
      Win->Select(kPassword);
      break;
    }
    default:
      break;
  }
  return framework::LevelBenign;
}

void EntryForm::ClosingTables() { CloseTypeAhead(); }

// Called from both ClosingTables and the destructor.
void EntryForm::CloseTypeAhead() {
  vendor_.Close();
  category_.Close();
}

uint8_t UpdateProduct(ui::WindowEngine& engine, GlobalObjects& globals,
                      platform::DesktopLauncher& desktop) {
  // The history lives while the file is open: started cleared the first
  // time, forgotten with the file.
  FormHistory& history = globals.opened_file.histories.entry;
  history.Start(globals.dictionary.pro);
  EntryForm form(engine, globals, desktop, history);
  Global().response = form.Run();
  return Global().response;
}

}  // namespace vaultara::app
