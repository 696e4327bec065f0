#include "app/windows/category_browse.h"

#include <string>

#include "app/windows/browse_buttons.h"
#include "app/windows/category_form.h"
#include "app/windows/declared_control.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

using framework::Global;

CategoryBrowse::CategoryBrowse(ui::WindowEngine& engine, GlobalObjects& globals)
    : ProcedureWindow(engine),
      g_(globals),
      row_layout_(data::RecordDeclarationBuilder()
                      .String("Q:NAME", 60)
                      .String("Q:DESCRIPTION", 100)
                      .Long("Q:SYSID")
                      .Long("Q:TYPETYPE")
                      .Build()),
      rows_(data::CreateQueue(row_layout_)) {
  Errors = &globals.errors;
}

// A run cut short leaves the browse to go here, before the view it reads.
CategoryBrowse::~CategoryBrowse() { browse_.Kill(); }

framework::AnyValue CategoryBrowse::TypField(const char* label) {
  DictionaryTable& typ = g_.dictionary.typ;
  return framework::AnyValue::Refer(typ.Field(label), typ.record.data());
}

framework::AnyValue CategoryBrowse::RowField(const char* label) {
  return framework::AnyValue::Refer(
      row_layout_.fields[static_cast<size_t>(row_layout_.Find(label))], rows_->Buffer());
}

ui::WindowDeclaration CategoryBrowse::Declaration() {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.width = 242;
  d.height = 121;
  d.controls = {BrowsingList("114L(2)|M~Name~C(0)@s60@400L(2)|M~Description~C(0)@s100@",
                             rows_.get(), 4, 4, 234, 96),
                Hidden(Declared(K::kButton, "&Insert", 4, 104, 45, 14)),
                Hidden(Declared(K::kButton, "&Change", 4, 104, 45, 14)),
                Hidden(Declared(K::kButton, "&Delete", 4, 104, 45, 14)),
                Declared(K::kButton, "&Select", 95, 104, 45, 14),
                Declared(K::kButton, "&Close", 144, 104, 45, 14),
                HelpButton(193, 104)};
  return d;
}

int32_t CategoryBrowse::Initialise() {
  Errors->EnterProcedure("TYPbu");
  entered_ = true;
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = kList;
  SetToolbar(toolbar_);
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  AddButtonAction(kClose, framework::ResponseCancelled);
  if (g_.typ_guard.Open() != framework::LevelBenign) return framework::LevelNotify;
  FilesOpened = true;
  DictionaryTable& typ = g_.dictionary.typ;
  view_declaration_.primary.file = &typ.file;
  view_ = std::make_unique<data::View>(view_declaration_);
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  browse_.Initialise(kList, *view_, *rows_, *this, g_.typ_guard);
  Win->SetText(0, "Browsing " + std::string(CategoryKindName(typ.GetLong("TYP:TYPETYPE"))));
  if (Request == framework::RequestSelect) Win->SetText(kClose, "&Cancel");
  browse_.DefineSortOrder(nullptr, typ.Key("TYP:K_NAME"));
  browse_.LimitRange(typ.Field("TYP:TYPETYPE"));
  locator_.Initialise(0, TypField("TYP:NAME"), true, browse_);
  browse_.AttachLocator(locator_);
  browse_.MapField(TypField("TYP:NAME"), RowField("Q:NAME"));
  browse_.MapField(TypField("TYP:DESCRIPTION"), RowField("Q:DESCRIPTION"));
  browse_.MapField(TypField("TYP:SYSID"), RowField("Q:SYSID"));
  browse_.MapField(TypField("TYP:TYPETYPE"), RowField("Q:TYPETYPE"));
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

uint8_t CategoryBrowse::RunUpdate(int32_t /*number*/, uint8_t request) {
  if (Request == framework::RequestView) return framework::ResponseCancelled;
  Global().request = request;
  return UpdateCategory(engine(), g_);
}

int32_t CategoryBrowse::Kill() {
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  if (FilesOpened) g_.typ_guard.Close();
  FilesOpened = false;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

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
