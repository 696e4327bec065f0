#include "app/windows/vendor_browse.h"

#include <string>

#include "app/windows/address_buttons.h"
#include "app/windows/browse_buttons.h"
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

VendorBrowse::VendorBrowse(ui::WindowEngine& engine, GlobalObjects& globals,
                           platform::DesktopLauncher& desktop)
    : ProcedureWindow(engine),
      g_(globals),
      desktop_(desktop),
      row_layout_(data::RecordDeclarationBuilder()
                      .String("Q:NAME", 60)
                      .String("Q:URL", 100)
                      .Long("Q:SYSID")
                      .Build()),
      rows_(data::CreateQueue(row_layout_)) {
  Errors = &globals.errors;
}

// A run cut short leaves the browse to go here, before the view it reads.
VendorBrowse::~VendorBrowse() {
  details_.Dispose();
  browse_.Kill();
}

framework::AnyValue VendorBrowse::VenField(const char* label) {
  DictionaryTable& ven = g_.dictionary.ven;
  return framework::AnyValue::Refer(ven.Field(label), ven.record.data());
}

framework::AnyValue VendorBrowse::RowField(const char* label) {
  return framework::AnyValue::Refer(
      row_layout_.fields[static_cast<size_t>(row_layout_.Find(label))], rows_->Buffer());
}

std::string VendorBrowse::VendorText(const char* label) const {
  return g_.dictionary.ven.GetText(label);
}

ui::WindowDeclaration VendorBrowse::Declaration() {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.title = "Vendors";
  d.width = 418;
  d.height = 212;
  d.controls = {BrowsingList("113L(2)|M~Vendor Name~C(0)@s60@400L(2)|M~URL~C(0)@s100@", rows_.get(),
                             4, 4, 200, 186),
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

int32_t VendorBrowse::Initialise() {
  Errors->EnterProcedure("VENbu");
  entered_ = true;
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = kList;
  SetToolbar(toolbar_);
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  AddButtonAction(kClose, framework::ResponseCancelled);
  if (g_.ven_guard.Open() != framework::LevelBenign) return framework::LevelNotify;
  FilesOpened = true;
  DictionaryTable& ven = g_.dictionary.ven;
  view_declaration_.primary.file = &ven.file;
  view_ = std::make_unique<data::View>(view_declaration_);
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  browse_.Initialise(kList, *view_, *rows_, *this, g_.ven_guard);
  if (Request == framework::RequestSelect) Win->SetText(kClose, "&Cancel");

  auto field = [&](const char* label) {
    return ui::UseVariable::OfField(&ven.declaration, ven.declaration.Find(label),
                                    ven.record.data());
  };
  data::MemoControlBlock& notes = ven.Memo("VEN:NOTES");
  details_.Create(*Win, kDetails, kDetailsCapacity);
  details_.AddFieldLine("Vendor:", "@s60", field("VEN:NAME"));
  details_.AddMultiLine("Address:", field("VEN:ADDRESS"), true);
  details_.AddFieldLine("Phone:", "@s100", field("VEN:PHONE"));
  details_.AddFieldLine("FAX:", "@s100", field("VEN:FAX"));
  details_.AddFieldLine("E-Mail:", "@s100", field("VEN:EMAIL"));
  details_.AddFieldLine("URL:", "@s100", field("VEN:URL"));
  details_.AddMultiLine(
      "Notes:", ui::UseVariable::OfFixedText(notes.buffer.data(), notes.buffer.size()), true);
  details_.FinishLayout();

  browse_.DefineSortOrder(nullptr, ven.Key("VEN:K_NAME"));
  locator_.Initialise(0, VenField("VEN:NAME"), true, browse_);
  browse_.AttachLocator(locator_);
  browse_.MapField(VenField("VEN:NAME"), RowField("Q:NAME"));
  browse_.MapField(VenField("VEN:URL"), RowField("Q:URL"));
  browse_.MapField(VenField("VEN:SYSID"), RowField("Q:SYSID"));
  SetUpBrowseButtons(browse_, toolbar_, Request,
                     {.list = kList,
                      .insert = kInsert,
                      .change = kChange,
                      .remove = kDelete,
                      .select = kSelect,
                      .help = kHelp});
  RegisterAlerts();
  return framework::LevelBenign;
}

int32_t VendorBrowse::HandleEvent() {
  const int32_t result = ProcedureWindow::HandleEvent();
  if (Win != nullptr && Win->EventCode() == ui::event::kNewSelection &&
      Win->EventControl() == kList) {
    // The row holds the name and the web address only: the pane and the
    // buttons need the whole record, the notes included.
    browse_.ReloadSelectedRecord();
    details_.Rebuild();
    ShowAddressButtons();
  }
  return result;
}

void VendorBrowse::List::ShowValues() {
  BrowseList::ShowValues();
  owner_.ShowAddressButtons();
}

void VendorBrowse::ShowAddressButtons() {
  if (Win == nullptr) return;
  const bool rows = browse_.ListQueue != nullptr && browse_.ListQueue->Count() > 0;
  app::ShowAddressButtons(*Win, kEmail, kUrl, rows, VendorText("VEN:EMAIL"), VendorText("VEN:URL"));
}

int32_t VendorBrowse::OnAccepted() {
  if (int32_t result = ProcedureWindow::OnAccepted(); result != framework::LevelBenign)
    return result;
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

uint8_t VendorBrowse::RunUpdate(int32_t /*number*/, uint8_t request) {
  if (Request == framework::RequestView) return framework::ResponseCancelled;
  Global().request = request;
  return UpdateVendor(engine(), g_);
}

int32_t VendorBrowse::Kill() {
  details_.Dispose();
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  if (FilesOpened) g_.ven_guard.Close();
  FilesOpened = false;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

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
