/*
 * A test window that hosts the entry form's vendor and category type-ahead pairs without the rest
 * of the form. Initialise opens the PRO table, binds the category kind, sets the type-ahead mode,
 * opens the window from Declaration and only then opens both TypeAheadEntry members on it. Each
 * event goes first to the base window, then to vendor_ and category_. Kill closes the entries,
 * then the window, then the PRO table. The ids the entries pick are written straight into the PRO
 * record buffer.
 */
#pragma once

#include <string>

#include "app/global_objects.h"
#include "app/windows/category_browse.h"
#include "app/windows/declared_control.h"
#include "app/windows/type_ahead_entry.h"
#include "app/windows/vendor_browse.h"
#include "framework/window/procedure_window.h"
#include "framework/window/request_codes.h"
#include "platform/desktop_launcher.h"
#include "ui/control_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// A window with the entry form's vendor and category pairs: a name entry
// before them and a user-id entry after, the ids going into the PRO buffer.
class PairWindow : public framework::ProcedureWindow {
 public:
  // The values match each control's place, counted from one, in the list Declaration builds, so
  // reordering that list means changing these too.
  enum Control : int32_t {
    kName = 2,
    kVendorLookup = 3,
    kVendor = 5,
    kCategory = 7,
    kCategoryLookup = 8,
    kUserId = 10,
    kClose = 11,
  };

  PairWindow(ui::WindowEngine& engine, GlobalObjects& g, platform::DesktopLauncher& desktop,
             uint32_t mode = type_ahead::kProgramMode)
      : ProcedureWindow(engine), g_(g), desktop_(desktop), mode_(mode) {
    Errors = &g.errors;
  }
  // Closes the entries whether or not Kill ran.
  ~PairWindow() override {
    vendor_.Close();
    category_.Close();
  }

  int32_t Initialise() override {
    // Taken from the global request before the base initialises; the tests set it to RequestNone
    // before building the window.
    Request = framework::Global().request;
    if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
      return result;
    AddButtonAction(kClose, framework::ResponseCancelled);
    // FilesOpened is set only once the guard has opened, so Kill closes the guard only when this
    // call succeeded.
    if (g_.pro_guard.Open() != framework::LevelBenign) return framework::LevelNotify;
    FilesOpened = true;
    g_.dictionary.BindCategoryKind();
    SetTypeAheadMode(mode_);
    if (!OpenWindow(Declaration())) return framework::LevelNotify;
    Opened = true;
    // The entries attach to *Win, so they can only be opened after OpenWindow.
    if (vendor_.Open(*Win) != 0 || category_.Open(*Win) != 0) return framework::LevelNotify;
    RegisterAlerts();
    return framework::LevelBenign;
  }
  int32_t HandleEvent() override {
    const int32_t result = ProcedureWindow::HandleEvent();
    // After a non-benign result or a closed window, such as one the Close button ended, the
    // entries see no more events.
    if (result != framework::LevelBenign || Win == nullptr || !Win->IsOpen()) return result;
    vendor_.TakeEvent();
    category_.TakeEvent();
    return result;
  }
  int32_t Kill() override {
    vendor_.Close();
    category_.Close();
    const int32_t result = ProcedureWindow::Kill();
    // Closes the guard only if Initialise got as far as opening it.
    if (FilesOpened) g_.pro_guard.Close();
    FilesOpened = false;
    return result;
  }

  std::string vendor_name, category_name, user_id;

 private:
  ui::WindowDeclaration Declaration() {
    using K = ui::ControlKind;
    ui::WindowDeclaration d;
    d.title = "Pairs";
    d.width = 275;
    d.height = 176;
    // Lookup buttons start hidden and out of the tab order; the tests expect each to show only
    // while its own entry has focus.
    auto lookup = [](int x, int y) {
      ui::ControlDeclaration b = Declared(K::kButton, "", x, y, 12, 12);
      b.settings = ui::setting::kHide | ui::setting::kSkip;
      b.tip = "Mouse Look Up Button";
      return b;
    };
    auto entry = [](std::string* text, int y) {
      ui::ControlDeclaration e = Declared(K::kEntry, "", 60, y, 180, 10);
      e.use = ui::UseVariable::OfText(text);
      e.picture = "@s60";
      return e;
    };
    ui::ControlDeclaration close = Declared(K::kButton, "&Close", 200, 150, 45, 14);
    d.controls = {Declared(K::kPrompt, "Name:", 4, 4, 50, 10),
                  entry(&name_, 4),
                  lookup(242, 18),
                  Declared(K::kPrompt, "Vendor:", 4, 18, 50, 10),
                  entry(&vendor_name, 18),
                  Declared(K::kPrompt, "Category:", 4, 32, 50, 10),
                  entry(&category_name, 32),
                  lookup(242, 32),
                  Declared(K::kPrompt, "User ID:", 4, 46, 50, 10),
                  entry(&user_id, 46),
                  close};
    return d;
  }

  // Refers into the PRO record bytes, so a chosen id lands in g_.dictionary.pro, where the tests
  // read it back with GetLong.
  framework::AnyValue ProField(const char* label) {
    return framework::AnyValue::Refer(g_.dictionary.pro.Field(label),
                                      g_.dictionary.pro.record.data());
  }

  GlobalObjects& g_;
  platform::DesktopLauncher& desktop_;
  uint32_t mode_;
  std::string name_;
  // Declared after g_ and desktop_, whose values these initialisers use; moving the entries above
  // them would read unset references.
  TypeAheadEntry vendor_{{.table = &g_.dictionary.ven,
                          .manager = &g_.ven,
                          .name_field = "VEN:NAME",
                          .id_field = "VEN:SYSID",
                          .key = "VEN:K_NAME",
                          .filter = "",
                          .id_target = ProField("PRO:VENSYSID"),
                          .shown = &vendor_name,
                          .entry = kVendor,
                          .button = kVendorLookup,
                          .browse = [this] { return BrowseVendors(engine(), g_, desktop_); }}};
  // The kind fields keep completion to categories; the tests' records of kind 2 never complete.
  TypeAheadEntry category_{{.table = &g_.dictionary.typ,
                            .manager = &g_.typ,
                            .name_field = "TYP:NAME",
                            .id_field = "TYP:SYSID",
                            .key = "TYP:K_NAME",
                            .kind_field = "TYP:TYPETYPE",
                            .kind = kCategoryKind,
                            .filter = "TYP:TypeType=EQU:TYPE:Category",
                            .id_target = ProField("PRO:TYPSYSID"),
                            .shown = &category_name,
                            .entry = kCategory,
                            .button = kCategoryLookup,
                            .browse = [this] {
                              // An insert elsewhere can leave another kind in the TYP buffer, so
                              // the category kind is set again before the browse opens.
                              g_.dictionary.typ.SetLong("TYP:TYPETYPE", kCategoryKind);
                              return BrowseCategories(engine(), g_);
                            }}};
};

}  // namespace vaultara::app
