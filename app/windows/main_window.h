#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/entry_search.h"
#include "app/global_objects.h"
#include "app/password_file_opener.h"
#include "app/program_settings.h"
#include "app/session_lock.h"
#include "app/windows/details_pane.h"
#include "app/windows/program_lock.h"
#include "app/windows/recent_files.h"
#include "app/windows/type_ahead_entry.h"
#include "app/windows/window_size.h"
#include "data/queues/record_queue.h"
#include "data/values/record_declaration.h"
#include "data/views/view.h"
#include "framework/window/browse_list.h"
#include "framework/window/locators.h"
#include "framework/window/procedure_window.h"
#include "framework/window/toolbar_router.h"
#include "platform/desktop_launcher.h"
#include "platform/platform.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// What the main window is given by the program: the global objects (started),
// the opener its logins prove passwords with, the platform, the desktop that
// receives e-mail and web addresses, the settings file of the recent files,
// the file name the first login offers (empty: the most recent one), and the
// image the about box shows as the program's icon (empty: none).
struct MainWindowContext {
  GlobalObjects& globals;
  PasswordFileOpener& opener;
  platform::Platform& platform;
  platform::DesktopLauncher& desktop;
  std::string settings_file = RecentFiles::DefaultSettingsFile();
  std::string initial_file;
  std::string icon_file = {};
  // The clock the time without input that locks the program is measured
  // by (null: the system's).
  IdleClock* idle_clock = nullptr;
};

// The program's main window ("Vaultara Password Manager - [" the file "]";
// resizable, the list and the details pane taking the room, its size kept in
// the settings file for the next run;
// procedure "PRObu"). It runs the login first and does not open without a
// password file. Then it lists the password entries in one of three orders
// chosen by tabs: "All Passwords" by name, filtered by what is typed in the
// "Filter:" entry (or on the list); "By Category" the entries of the category
// named in the category entry, "By Vendor" those of the vendor named in the
// vendor entry, each by name with a typed-text locator. The category and
// vendor entries complete what is typed to the names on file and start with
// "(No Category Selected)" and "(No Vendor Selected)", which list the entries
// without a category (vendor). A details pane shows every field of the
// highlighted entry with its category and vendor; "&Email" and "&URL" hand
// the vendor's addresses to the desktop and are disabled while the entry has
// none. Insert, change and delete (keys, double click, the list's popup
// menu) run the entry form. The menus open the category and vendor browses,
// another password file (the login again, asking "Try again?" until a file
// is opened or the user declines, which ends the window) and the about box.
// A file the system lets it read but not write (a read-only mount, a file
// the user may only read) is listed as usual, with "(read-only)" after the
// title and insert, change and delete disabled. When the file's name no
// longer names the file it opened (another program deleted, renamed or
// replaced it), insert, change and delete, here and in the category and
// vendor browses, say so instead of writing into a file that is gone, and
// offer to save the file opened at its name again and go on with it, to
// open what is there now, or to go on reading the file opened
// (AskAboutReplacedFile). File, Lock (Ctrl+L, the toolbar), the desktop
// session's lock and a time without input lock the program (ProgramLock).
class MainWindow : public framework::ProcedureWindow {
 public:
  enum Control : int32_t {
    kFileMenu = 1,
    kOpenAnother = 2,
    kCategories = 3,
    kVendors = 4,
    kLock = 5,
    kExit = 6,
    kHelpMenu = 7,
    kAbout = 8,
    kSheet = 9,
    kAllTab = 10,
    kCategoryTab = 11,
    kCategoryPrompt = 12,
    kCategory = 13,
    kCategoryLookup = 14,
    kVendorTab = 15,
    kVendorPrompt = 16,
    kVendor = 17,
    kVendorLookup = 18,
    kList = 19,
    kDetails = 20,
    kInsert = 21,
    kChange = 22,
    kDelete = 23,
    kLocator = 24,
    kEmail = 25,
    kUrl = 26,
    kSelect = 27,
    kClose = 28,
    kHelp = 29,
    kFilterPrompt = 30,
    // Copying from the highlighted entry: hidden buttons that the keys, the
    // list's popup menu and the toolbar press.
    kCopyPassword = 31,
    kCopyUser = 32,
    kCopyUrl = 33,
    // The toolbar (main_toolbar.h), then its search box.
    kToolFirst = 34,
    kToolLast = kToolFirst + 7,
    kSearchPrompt = 42,
    kSearch = 43,
    kEditMenu = 44,
    kSettings = 45,
    kViewMenu = 46,
    kHidePasswords = 47,
    kExpiredOnly = 48,
  };
  // The sort orders of the list, in the order they are defined.
  enum SortOrderNumber : int32_t { kByCategory = 1, kByVendor = 2, kByName = 3 };

  static constexpr const char* kNoCategory = "(No Category Selected)";
  static constexpr const char* kNoVendor = "(No Vendor Selected)";

  MainWindow(ui::WindowEngine& engine, MainWindowContext& context);
  ~MainWindow() override;

  int32_t Initialise() override;
  int32_t HandleEvent() override;
  int32_t OnFieldEvent() override;
  int32_t OnAccepted() override;
  uint8_t RunUpdate(int32_t number, uint8_t request) override;
  int32_t Kill() override;
  // Reloads the list (with force, whatever changed) and shows the window
  // again, keeping what the focused category or vendor entry shows as typed.
  void Refresh(bool force = false) override;

  // The ids of the category and vendor whose entries the two tabs list
  // (0: the entries without one).
  int32_t CategoryId() const { return category_id_; }
  int32_t VendorId() const { return vendor_id_; }

  // The menu items' texts as they flip.
  static constexpr const char* kHideText = "&Hide Passwords";
  static constexpr const char* kShowText = "&Show Passwords";
  static constexpr const char* kExpiredText = "&Expired Entries Only";
  static constexpr const char* kAllEntriesText = "&All Entries";

 private:
  // The list, which follows the selected tab's sort order when refreshed and
  // sets the address buttons after each update.
  class List : public framework::BrowseList {
   public:
    explicit List(MainWindow& owner) : owner_(owner) {}
    void Refresh(bool force) override;
    void ShowValues() override;
    // Colours the name of an entry past or near its expiry.
    void StoreRow() override;
    // The copy items of the popup menu and their keys, after the browse's.
    void RegisterAlerts() override;
    // Puts (or, with an empty text, removes) the named filter of sort order
    // n, leaving the active order as it was.
    void PutOrderFilter(int32_t n, const std::string& text, const std::string& id);
    // While a search is shown, the rows are the entries it found, read one
    // by one by their place in memory rather than by the view's filter,
    // which would read every entry to find a page of them.
    int32_t ReadNext() override;
    int32_t ReadPrevious() override;

   private:
    int32_t ReadFound(bool forward);
    // The found entry (its place among the matches) read last, and the view
    // position it was read at.
    size_t read_match_ = 0;
    std::string read_position_;
    MainWindow& owner_;
  };

  ui::WindowDeclaration Declaration();
  void SetUpDetails();
  void SetUpList();
  // Opens the entries (and with them the categories and vendors) and the
  // type-ahead pairs' views; false when the file cannot be opened.
  bool OpenFiles();
  void CloseFiles();
  // The sort order of the tab shown, the list laid out for it.
  int32_t SortOrderOfTab() const;
  // The window laid out for its size and the tab shown.
  void LayOut();
  void ShowTitle();
  void ShowAddressButtons();
  // Notes which file was opened and whether for reading only, and disables
  // what would change it.
  void NoteOpenedFile();
  void WarnOfUntestedFileSystem();
  // The file's change counter now (nullopt when it cannot be read).
  std::optional<uint32_t> ChangesOfFile();
  // Shows what another program committed since the last look, in place.
  void WatchOtherPrograms();
  void ShowReadOnly();
  std::string FileName() const;
  // Says that the file opened is gone from its name and does what the
  // person chooses.
  int32_t FileReplaced();
  // Does what the person chose in a browse about a file gone from its name.
  int32_t ActOnReplacedFile();
  // Reads only from now on, saying so in the title.
  void ReadOnlyFromNowOn();
  // The file at the name opened again (saved there again from here).
  int32_t ReopenFile();
  // Opens the tables of the file the login proved and shows them; fatal
  // when they cannot be opened.
  int32_t ShowFileOpened();
  // The notes of the highlighted entry's vendor, into the VENA buffer.
  void ReadVendorNotes();
  // Shows the highlighted entry in the details pane.
  void FollowHighlight();
  // The change counter of the file when last looked at.
  std::optional<uint32_t> seen_changes_;
  static constexpr int kWatchMilliseconds = 300;
  // Escape, which the window engine turns into a close request.
  int32_t OnEscape();
  // Ctrl+F, the copy keys on the list, a double click on the pane.
  int32_t OnAlertKey();
  // The search read anew when stale, and run for the box's text.
  void RefreshSearchHits();
  // The program's settings put to work: the clipboard time, the masked
  // password.
  void ApplySettings();
  // Copies a field of the highlighted entry (its record in the buffers).
  void CopyField(int control);
  // What the search box holds is looked for in every field; the entries
  // found are listed on "All Passwords" (the tab shown before is shown again
  // when the box is emptied).
  void ApplySearch();
  void ClearSearch();
  // The search reads the file again before its next use.
  void SearchIsStale();
  // Lists only the entries past or near their expiry, or all again.
  void ShowExpiredOnly(bool only);
  void ToggleHidePasswords();
  // The toolbar's buttons enabled as what they press.
  void ShowToolbar();
  // A toolbar button of the main window's own (main_toolbar.h).
  void OnToolbarNumber(int32_t number);
  // Another password file: the login until one is opened or the user
  // declines "Try again?" (LevelFatal).
  int32_t OpenAnotherFile();
  // The category (vendor) chosen before another file was opened, by its id
  // in this file: its name here, or, when this file has no such record, none
  // chosen, so that no entry is filed under a record the file lacks.
  void NameChosenLink(DictionaryTable& table, framework::FileManager& manager, int32_t* id,
                      std::string* name, const char* none);
  framework::AnyValue Field(DictionaryTable& table, const char* label);
  framework::AnyValue RowField(const char* label);
  std::string VendorText(const char* label) const;

  MainWindowContext& context_;
  GlobalObjects& g_;
  std::vector<ControlPlace> declared_;  // the controls' places as declared
  std::string category_name_;
  int32_t category_id_ = 0;
  std::string vendor_name_;
  int32_t vendor_id_ = 0;
  data::RecordDeclaration row_layout_;
  std::unique_ptr<data::RecordQueue> rows_;
  data::ViewDeclaration view_declaration_;
  std::unique_ptr<data::View> view_;
  framework::ToolbarRouter toolbar_;
  List browse_{*this};
  framework::TypedTextLocator category_locator_;
  framework::TypedTextLocator vendor_locator_;
  framework::FilteringLocator name_locator_;
  DetailsPane details_;
  std::unique_ptr<TypeAheadEntry> category_;
  std::unique_ptr<TypeAheadEntry> vendor_;
  SteadyIdleClock steady_clock_;
  std::unique_ptr<ProgramLock> lock_;
  // At the lock: the rows, the pane and the search wiped and let go, the
  // highlighted entry remembered by its id and row.
  void ForgetShownFile();
  // The file read again after an unlock, the window as it was.
  void ShowUnlocked();
  int32_t locked_highlight_ = 0;
  int32_t locked_choice_ = 0;
  bool entered_ = false;
  bool read_only_ = false;
  platform::FileSystem file_system_;           // of the file open
  std::set<std::string> warned_file_systems_;  // by type, warned of this session
  ProgramSettings settings_;
  EntrySearch search_;
  std::string search_text_;
  bool search_stale_ = true;
  bool search_active_ = false;
  int tab_before_search_ = 1;
  bool expired_only_ = false;
};

// The program's main window: runs the login, then lists the password entries
// of the file until the user closes it. Returns at once when no password file
// could be opened.
void RunMainWindow(ui::WindowEngine& engine, MainWindowContext& context);

}  // namespace vaultara::app
