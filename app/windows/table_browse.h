#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_dictionary.h"
#include "app/global_objects.h"
#include "app/windows/window_size.h"
#include "data/queues/record_queue.h"
#include "data/values/record_declaration.h"
#include "data/views/view.h"
#include "framework/data/any_value.h"
#include "framework/data/relation_guard.h"
#include "framework/window/browse_list.h"
#include "framework/window/locators.h"
#include "framework/window/procedure_window.h"
#include "framework/window/toolbar_router.h"
#include "ui/control_declaration.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The list of one table's records by name, as the category and vendor
// browses show them: the request comes in the global request; insert,
// change, view and delete run the table's form (their buttons are hidden:
// the keys, a double click and the list's popup menu reach them; none when
// the browse itself was opened to view); a typed letter moves to the next
// record whose name starts with it. Run with RequestSelect, the browse
// offers "&Select" (the default button) and "&Cancel", starts at the record
// whose name the table's buffer holds, or the nearest after it, and a record
// inserted there starts with that name; a choice ends it with
// ResponseCompleted and the record in the buffer.
//
// Before a change, the file opened is asked whether its name still names it
// (OpenedFile).
//
// The window can be made larger (the list, and a details pane beside it,
// take the room) and keeps its size for the next time.
//
// A browse derives from it, declares its window and names its form.
class TableBrowse : public framework::ProcedureWindow {
 public:
  // What tells one browse from another. Controls are numbered as declared.
  struct Setup {
    const char* procedure = nullptr;  // the error reporter's name, "VENbu"
    DictionaryTable* table = nullptr;
    framework::RelationGuard* guard = nullptr;  // the table's
    const char* key = nullptr;                  // the name key, "VEN:K_NAME"
    // A leading component of the key that the list keeps to the value the
    // buffer holds when the browse starts ("TYP:TYPETYPE"); none when null.
    const char* range = nullptr;
    const char* name = nullptr;  // the field the typed letters look for
    // The rows' layout and which field of the table each row field shows.
    data::RecordDeclaration rows;
    std::vector<std::pair<const char*, const char*>> mapped;  // table, row
    int32_t list = 0;
    int32_t insert = 0;
    int32_t change = 0;
    int32_t remove = 0;
    int32_t select = 0;
    int32_t close = 0;
    int32_t help = 0;
  };

  ~TableBrowse() override;

  int32_t Initialise() override;
  uint8_t RunUpdate(int32_t number, uint8_t request) override;
  int32_t OnWindowEvent() override;
  // Insert, change and delete are refused while the person reads only, and
  // ask first when the file's name no longer names the file opened: an
  // answer that needs the file opened again closes the browse, for the main
  // window to do it.
  int32_t OnAccepted() override;
  int32_t Kill() override;

 protected:
  // list is the browse list the window uses (a derived one may add to what
  // it shows).
  TableBrowse(ui::WindowEngine& engine, GlobalObjects& globals, Setup setup,
              std::unique_ptr<framework::BrowseList> list);

  // The browse's window.
  virtual ui::WindowDeclaration Declaration() = 0;
  // Once the window is open and the list initialised, before its order.
  virtual void WindowReady() {}
  // Runs the table's form with the global request it finds; its response.
  virtual uint8_t RunForm() = 0;
  // Before the window's objects go.
  virtual void Closing() {}

  // The list control at x, y of width by height showing the rows in the
  // format: immediate, with both scroll bars and the tip "Browsing Records".
  ui::ControlDeclaration ListDeclared(int x, int y, int width, int height, std::string format);
  framework::AnyValue TableField(const char* label);

  GlobalObjects& g_;
  std::unique_ptr<framework::BrowseList> browse_;

 private:
  framework::AnyValue RowField(const char* label);

  Setup s_;
  std::unique_ptr<data::RecordQueue> rows_;
  data::ViewDeclaration view_declaration_;
  std::unique_ptr<data::View> view_;
  framework::ToolbarRouter toolbar_;
  framework::SingleKeyLocator locator_;
  bool entered_ = false;
  std::string typed_name_;
  // The controls' places as declared; LayOut places them for the size the
  // person gave the window, which is kept for the next time.
  std::vector<ControlPlace> declared_;
  void LayOut();  // in select mode: the name the buffer held at the start
};

}  // namespace vaultara::app
