/*
 * Builds the vendor browse on TableBrowse. The constructor hands it the VEN table, its guard, the
 * name key and a row layout of name, URL and system id, each copied from the VEN field of the same
 * name. Declaration lays the list out beside the details pane, and WindowReady fills that pane
 * with the record's fields once the window exists. Each new selection in the list, and each
 * redisplay of it, refreshes the pane or the two address buttons. Those buttons read the VEN
 * buffer, so they show whatever record the browse last loaded.
 */
#include "app/windows/vendor_browse.h"

#include <string>

#include "app/windows/address_buttons.h"
#include "app/windows/declared_control.h"
#include "app/windows/vendor_form.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"
#include "ui/event_codes.h"

namespace vaultara::app {

using framework::Global;

namespace {
constexpr size_t kDetailsCapacity = 2000;
}  // namespace

// The rows keep the name and URL that the list's two columns show, plus SYSID, which no column
// displays.
VendorBrowse::VendorBrowse(ui::WindowEngine& engine, GlobalObjects& globals,
                           platform::DesktopLauncher& desktop)
    : TableBrowse(
          engine, globals,
          {.procedure = "VENbu",
           .table = &globals.dictionary.ven,
           .guard = &globals.ven_guard,
           .key = "VEN:K_NAME",
           .name = "VEN:NAME",
           .rows = data::RecordDeclarationBuilder()
                       .String("Q:NAME", 60)
                       .String("Q:URL", 100)
                       .Long("Q:SYSID")
                       .Build(),
           .mapped = {{"VEN:NAME", "Q:NAME"}, {"VEN:URL", "Q:URL"}, {"VEN:SYSID", "Q:SYSID"}},
           .list = kList,
           .insert = kInsert,
           .change = kChange,
           .remove = kDelete,
           .select = kSelect,
           .close = kClose,
           .help = kHelp},
          std::make_unique<List>(*this)),
      desktop_(desktop) {}

// A run cut short leaves the pane to go before the window.
VendorBrowse::~VendorBrowse() { details_.Dispose(); }

// Reads the VEN record buffer, not the list row, so the address buttons and the launches depend on
// the highlighted vendor having been loaded into that buffer.
std::string VendorBrowse::VendorText(const char* label) const {
  return g_.dictionary.ven.GetText(label);
}

// The order of the controls matches the Control numbers, from kList 1 to kHelp 10. Insert, Change
// and Delete share one hidden place at 102,194.
ui::WindowDeclaration VendorBrowse::Declaration() {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.title = "Vendors";
  d.width = 418;
  d.height = 212;
  d.controls = {
      ListDeclared(4, 4, 200, 176, "113L(2)|M~Vendor Name~C(0)@s60@400L(2)|M~URL~C(0)@s100@"),
      DetailsBox(208, 4, 206, 186),
      Hidden(Declared(K::kButton, "&Insert", 102, 194, 45, 14)),
      Hidden(Declared(K::kButton, "&Change", 102, 194, 45, 14)),
      EmailButton(4, 194),
      UrlButton(53, 194),
      Hidden(Declared(K::kButton, "&Delete", 102, 194, 45, 14)),
      Declared(K::kButton, "&Select", 271, 194, 45, 14),
      Declared(K::kButton, "&Close", 320, 194, 45, 14),
      HelpButton(369, 194)};
  return d;
}

// The pane's lines refer directly to the VEN buffer's fields and to the notes memo's buffer, so
// each refresh shows whatever record the buffer holds then. FinishLayout comes after the last line
// is added.
void VendorBrowse::WindowReady() {
  DictionaryTable& ven = g_.dictionary.ven;
  data::MemoControlBlock& notes = ven.Memo("VEN:NOTES");
  details_.Create(*Win, kDetails, kDetailsCapacity);
  details_.AddFieldLine("Vendor:", "@s60", FieldUse(ven, "VEN:NAME"));
  details_.AddMultiLine("Address:", FieldUse(ven, "VEN:ADDRESS"), true);
  details_.AddFieldLine("Phone:", "@s100", FieldUse(ven, "VEN:PHONE"));
  details_.AddFieldLine("FAX:", "@s100", FieldUse(ven, "VEN:FAX"));
  details_.AddFieldLine("E-Mail:", "@s100", FieldUse(ven, "VEN:EMAIL"));
  details_.AddFieldLine("URL:", "@s100", FieldUse(ven, "VEN:URL"));
  details_.AddMultiLine(
      "Notes:", ui::UseVariable::OfFixedText(notes.buffer.data(), notes.buffer.size()), true);
  details_.FinishLayout();
}

// The base handling runs first, so the pane and the buttons follow a selection the browse has
// already taken.
int32_t VendorBrowse::HandleEvent() {
  const int32_t result = ProcedureWindow::HandleEvent();
  if (Win != nullptr && Win->EventCode() == ui::event::kNewSelection &&
      Win->EventControl() == kList) {
    // The row holds the name and the web address only: the pane and the
    // buttons need the whole record, the notes included.
    details_.Follow(*browse_);
    ShowAddressButtons();
  }
  return result;
}

// Every redisplay, not only a new selection, recomputes the buttons. Scrolling, a located letter
// or an emptied list updates them as well.
void VendorBrowse::List::ShowValues() {
  BrowseList::ShowValues();
  owner_.ShowAddressButtons();
}

// With no queue or an empty one, rows is false even though the VEN buffer may still hold the last
// vendor shown.
void VendorBrowse::ShowAddressButtons() {
  if (Win == nullptr) return;
  const bool rows = browse_->ListQueue != nullptr && browse_->ListQueue->Count() > 0;
  app::ShowAddressButtons(*Win, kEmail, kUrl, rows, VendorText("VEN:EMAIL"), VendorText("VEN:URL"));
}

// Only the two address buttons are handled here; any other accepted control ends with LevelBenign.
// The e-mail address gets the "mailto:" prefix, but the URL is handed over exactly as stored.
int32_t VendorBrowse::OnAccepted() {
  if (int32_t result = TableBrowse::OnAccepted(); result != framework::LevelBenign) return result;
  switch (Win->EventControl()) {
    case kEmail:
      PushControls();
      desktop_.Open("mailto:" + VendorText("VEN:EMAIL"));
      break;
    case kUrl:
      PushControls();
      desktop_.Open(VendorText("VEN:URL"));
      break;
    default:
      break;
  }
  return framework::LevelBenign;
}

uint8_t VendorBrowse::RunForm() { return UpdateVendor(engine(), g_); }

void VendorBrowse::Closing() { details_.Dispose(); }

// The inner block destroys the browse, and with it the pane, before the response is stored
// globally.
uint8_t BrowseVendors(ui::WindowEngine& engine, GlobalObjects& globals,
                      platform::DesktopLauncher& desktop) {
  uint8_t response = framework::ResponseCancelled;
  {
    VendorBrowse browse(engine, globals, desktop);
    response = browse.Run();
  }
  Global().response = response;
  return response;
}

}  // namespace vaultara::app
