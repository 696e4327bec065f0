#include "app/windows/main_window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/windows/about_box.h"
#include "app/windows/address_buttons.h"
#include "app/windows/browse_buttons.h"
#include "app/windows/category_browse.h"
#include "app/windows/copy_from_list.h"
#include "app/windows/declared_control.h"
#include "app/windows/entry_form.h"
#include "app/windows/expiry_marks.h"
#include "app/windows/login_window.h"
#include "app/windows/lookup_pairs.h"
#include "app/windows/main_toolbar.h"
#include "app/windows/replaced_file.h"
#include "app/windows/settings_window.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/window_size.h"
#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/statements.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "platform/protection_keys.h"
#include "platform/secret.h"
#include "store/diagnostics/file_info.h"
#include "ui/backend.h"
#include "ui/control_declaration.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"
#include "ui/window_services.h"

namespace vaultara::app {

using framework::Global;

namespace {

constexpr size_t kDetailsCapacity = 2000;
constexpr const char* kTitle = "Vaultara Password Manager - [";
constexpr const char* kEmptyListHint =
    "No entries here yet.\r\nTo add one, press Insert, or right-click the list and choose "
    "Insert.";
constexpr const char* kFilteredOutHint =
    "No entry's name starts with the filter.\r\nEscape clears the filter.";
constexpr const char* kTryAgainText =
    "There was no file opened. Would you like to try again?||If not, then the program will "
    "exit.|";

// Where the list stands: below the tabs on "All Passwords", below the tab's
// entry on the other two.
constexpr int kListX = 8;
constexpr int kListWidth = 242;
constexpr int kListTop = 19;
constexpr int kListHeight = 174;
constexpr int kListTopBelowEntry = 32;
constexpr int kListHeightBelowEntry = 161;

std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

ui::ControlDeclaration WithChildren(ui::ControlDeclaration parent,
                                    std::vector<ui::ControlDeclaration> children) {
  parent.children = std::move(children);
  return parent;
}

}  // namespace

MainWindow::MainWindow(ui::WindowEngine& engine, MainWindowContext& context)
    : ProcedureWindow(engine),
      context_(context),
      g_(context.globals),
      category_name_(kNoCategory),
      vendor_name_(kNoVendor),
      row_layout_(data::RecordDeclarationBuilder()
                      .String("Q:NAME", 60)
                      .Long("Q:FG")
                      .Long("Q:BG")
                      .Long("Q:SELFG")
                      .Long("Q:SELBG")
                      .String("Q:URL", 100)
                      .String("Q:EMAIL", 60)
                      .Long("Q:SYSID")
                      .Long("Q:TYPSYSID")
                      .Long("Q:VENSYSID")
                      .Long("Q:VENASYSID")
                      .Long("Q:TYPASYSID")
                      .Build()),
      rows_(data::CreateQueue(row_layout_)) {
  Errors = &g_.errors;
  category_ = std::make_unique<TypeAheadEntry>(
      CategoryPair(engine, g_, framework::AnyValue::Refer(category_id_), &category_name_, kCategory,
                   kCategoryLookup));
  vendor_ = std::make_unique<TypeAheadEntry>(VendorPair(engine, g_, context_.desktop,
                                                        framework::AnyValue::Refer(vendor_id_),
                                                        &vendor_name_, kVendor, kVendorLookup));
}

// A run cut short leaves the pairs and the browse to go here, before the
// views they read.
MainWindow::~MainWindow() {
  lock_.reset();
  category_->Close();
  vendor_->Close();
  details_.Dispose();
  browse_.Kill();
}

framework::AnyValue MainWindow::Field(DictionaryTable& table, const char* label) {
  return framework::AnyValue::Refer(table.Field(label), table.record.data());
}

framework::AnyValue MainWindow::RowField(const char* label) {
  return framework::AnyValue::Refer(
      row_layout_.fields[static_cast<size_t>(row_layout_.Find(label))], rows_->Buffer());
}

std::string MainWindow::VendorText(const char* label) const {
  return g_.dictionary.vena.GetText(label);
}

ui::WindowDeclaration MainWindow::Declaration() {
  using K = ui::ControlKind;
  // Everything stands below the toolbar.
  constexpr int top = main_toolbar::kHeight;
  ui::WindowDeclaration d;
  d.icon = "vaultara";
  d.width = 418;
  d.height = 215 + top;
  d.settings = ui::setting::kImmediate | ui::setting::kResize;

  auto item = [](const char* text) { return Declared(K::kMenuItem, text, 0, 0, 0, 0); };
  ui::ControlDeclaration exit = item("E&xit");
  exit.action = ui::StandardAction::kClose;
  ui::ControlDeclaration file_menu =
      WithChildren(Declared(K::kMenu, "&File", 0, 0, 0, 0),
                   {item("&Open Another Password File"), item("&Categories"), item("&Vendors"),
                    item("&Lock\tCtrl+L"), exit});
  ui::ControlDeclaration help_menu =
      WithChildren(Declared(K::kMenu, "&Help", 0, 0, 0, 0), {item("&About")});

  auto name_entry = [](std::string* text) {
    ui::ControlDeclaration e = Declared(K::kEntry, "", 44, 19 + top, 190, 10);
    e.use = ui::UseVariable::OfText(text, 60);
    e.picture = "@s60";
    return e;  // made immediate, with Up and Down as alert keys, by its pair
  };
  auto lookup = [] {
    ui::ControlDeclaration b = Declared(K::kButton, "", 236, 18 + top, 12, 12);
    b.icon = ui::icon::kDownArrow;
    b.settings = ui::setting::kHide | ui::setting::kSkip;
    b.tip = "Mouse Look Up Button";
    return b;
  };
  ui::ControlDeclaration sheet =
      WithChildren(Declared(K::kSheet, "", 4, 4 + top, 250, 192),
                   {Declared(K::kTab, "All Passwords", 0, 0, 0, 0),
                    WithChildren(Declared(K::kTab, "By Category", 0, 0, 0, 0),
                                 {Declared(K::kPrompt, "Category:", 8, 20 + top, 34, 10),
                                  name_entry(&category_name_), lookup()}),
                    WithChildren(Declared(K::kTab, "By Vendor", 0, 0, 0, 0),
                                 {Declared(K::kPrompt, "Vendor:", 8, 20 + top, 34, 10),
                                  name_entry(&vendor_name_), lookup()})});

  ui::ControlDeclaration locator = Declared(K::kEntry, "", 30, 199 + top, 110, 10);
  locator.picture = "@s100";
  ui::ControlDeclaration filter = Declared(K::kString, "Filter:", 4, 200 + top, 24, 10);
  filter.settings = ui::setting::kTransparent;
  d.controls = {file_menu,
                help_menu,
                sheet,
                BrowsingList("240L(2)|M*~Product~C(0)@s60@", rows_.get(), kListX, kListTop + top,
                             kListWidth, kListHeight),
                DetailsBox(258, 4 + top, 156, 189),
                Hidden(Declared(K::kButton, "&Insert", 242, 197 + top, 45, 14)),
                Hidden(Declared(K::kButton, "&Change", 242, 197 + top, 45, 14)),
                Hidden(Declared(K::kButton, "&Delete", 242, 197 + top, 45, 14)),
                locator,
                EmailButton(146, 197 + top),
                UrlButton(194, 197 + top),
                Declared(K::kButton, "&Select", 242, 197 + top, 45, 14),
                Declared(K::kButton, "&Close", 320, 197 + top, 45, 14),
                HelpButton(369, 197 + top),
                filter,
                Hidden(Declared(K::kButton, "Copy &Password", 242, 197 + top, 45, 14)),
                Hidden(Declared(K::kButton, "Copy &User ID", 242, 197 + top, 45, 14)),
                Hidden(Declared(K::kButton, "Copy &Web Address", 242, 197 + top, 45, 14))};
  for (ui::ControlDeclaration& button : MainToolbarButtons()) d.controls.push_back(button);
  ui::ControlDeclaration search =
      Declared(K::kEntry, "", main_toolbar::kSearchPromptX + 30, 3, 130, 11);
  search.use = ui::UseVariable::OfText(&search_text_, 100);
  search.picture = "@s100";
  search.settings = ui::setting::kImmediate;
  search.tip = "Search every field: name, user ID, category, vendor, web address, notes (Ctrl+F)";
  d.controls.push_back(Declared(K::kPrompt, "Searc&h:", main_toolbar::kSearchPromptX, 4, 28, 10));
  d.controls.push_back(search);
  d.controls.push_back(
      WithChildren(Declared(K::kMenu, "&Edit", 0, 0, 0, 0), {item("&Settings...")}));
  d.controls.push_back(
      WithChildren(Declared(K::kMenu, "&View", 0, 0, 0, 0),
                   {item(settings_.hide_passwords ? kShowText : kHideText), item(kExpiredText)}));
  return d;
}

int32_t MainWindow::Initialise() {
  if (!Login(engine(), g_.errors, context_.opener, context_.platform, context_.settings_file,
             context_.initial_file)) {
    return framework::LevelFatal;
  }
  Errors->EnterProcedure("PRObu");
  entered_ = true;
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = kList;
  VCRRequest = &Global().navigation;
  SetToolbar(toolbar_);
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  AddButtonAction(kClose, framework::ResponseCancelled);
  if (g_.pro_guard.Open() != framework::LevelBenign) return framework::LevelNotify;
  g_.ven.Use();
  g_.typ.Use();
  FilesOpened = true;
  g_.dictionary.BindCategoryKind();
  SetTypeAheadMode(type_ahead::kProgramMode);

  DictionaryTable& pro = g_.dictionary.pro;
  data::ViewJoin vendor;
  vendor.child.file = &g_.dictionary.vena.file;
  vendor.key = &g_.dictionary.vena.Key("VENA:K__");
  vendor.parent_fields = {pro.declaration.Find("PRO:VENSYSID") + 1};
  data::ViewJoin category;
  category.child.file = &g_.dictionary.typa.file;
  category.key = &g_.dictionary.typa.Key("TYPA:K__");
  category.parent_fields = {pro.declaration.Find("PRO:TYPSYSID") + 1};
  view_declaration_.primary.file = &pro.file;
  view_declaration_.primary.joins = {vendor, category};
  view_ = std::make_unique<data::View>(view_declaration_);

  settings_ = ProgramSettings::Load(g_.settings);
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  browse_.Initialise(kList, *view_, *rows_, *this, g_.pro_guard);
  Win->SetIcon("vaultara");
  declared_ = PlacesOf(*Win);
  RestoreWindowSize(*Win, g_.settings, "PRObu");
  LayOut();
  NoteOpenedFile();
  ShowTitle();
  // Other programs' changes to the file are looked for a few times a second.
  Win->SetTimer(kWatchMilliseconds);
  category_name_ = kNoCategory;
  vendor_name_ = kNoVendor;
  SetUpDetails();
  SetUpList();
  if (category_->Open(*Win) != 0 || vendor_->Open(*Win) != 0) return framework::LevelNotify;
  RegisterAlerts();
  // Ctrl+F reaches the search box from wherever the focus is; a double
  // click on the pane's "Pwd:" line copies the password.
  for (const int control : {kList, kLocator, kDetails, kCategory, kVendor})
    Win->AddAlertKey(control, ui::key::kCtrl + 'F');
  Win->AddAlertKey(kDetails, ui::key::kMouseLeftDouble);
  ApplySettings();
  Win->SetHotKey(kLock, ui::key::kCtrl + 'L');
  lock_ = std::make_unique<ProgramLock>(
      engine(), g_, context_.opener, context_.platform,
      context_.idle_clock != nullptr ? *context_.idle_clock : steady_clock_, context_.settings_file,
      ProgramLock::Hooks{.declined = [this] { Win->Post(ui::event::kCloseDown); },
                         .hiding = [this] { ForgetShownFile(); }});
  return framework::LevelBenign;
}

void MainWindow::ForgetShownFile() {
  locked_highlight_ = 0;
  locked_choice_ = browse_.CurrentChoice;
  if (browse_.ListQueue != nullptr && browse_.ListQueue->Count() > 0 &&
      browse_.ListQueue->Fetch(browse_.CurrentChoice)) {
    locked_highlight_ = static_cast<int32_t>(RowField("Q:SYSID").AsInteger());
  }
  // The queue wipes its rows as it lets them go.
  browse_.Rows().Free();
  platform::WipeMemory(rows_->Buffer(), row_layout_.record_length);
  view_->Flush();
  search_.Clear();
  search_stale_ = true;
  details_.Forget();
  Win->Display(kList, kList);
}

void MainWindow::ShowUnlocked() {
  // The window kept its tab, filter and search; the list and the pane read
  // the file again, around the entry highlighted at the lock.
  view_->Flush();
  search_stale_ = true;
  if (search_active_) RefreshSearchHits();
  DictionaryTable& pro = g_.dictionary.pro;
  if (locked_highlight_ != 0) {
    pro.SetLong("PRO:SYSID", locked_highlight_);
    if (data::GetFileKey(pro.file, pro.Key("PRO:K__")) == 0) {
      browse_.CurrentChoice = locked_choice_;
      browse_.RepositionOnRecord();
    } else {
      data::ClearErrors();
    }
    locked_highlight_ = 0;
  }
  Refresh(true);
  FollowHighlight();
  seen_changes_ = ChangesOfFile();
}

void MainWindow::ApplySettings() {
  engine().backend().SetClipboardLifetime(std::chrono::seconds(settings_.clipboard_seconds));
  details_.Mask("Pwd:", settings_.hide_passwords);
  Win->SetText(kHidePasswords, settings_.hide_passwords ? kShowText : kHideText);
  details_.Rebuild();
}

void MainWindow::SetUpDetails() {
  DictionaryTable& pro = g_.dictionary.pro;
  DictionaryTable& vena = g_.dictionary.vena;
  auto memo = [](DictionaryTable& table, const char* label) {
    data::MemoControlBlock& notes = table.Memo(label);
    return ui::UseVariable::OfFixedText(notes.buffer.data(), notes.buffer.size());
  };
  details_.Create(*Win, kDetails, kDetailsCapacity);
  details_.AddFieldLine("Name:", "@s100", FieldUse(pro, "PRO:NAME"));
  details_.AddFieldLine("Category:", "@s60", FieldUse(g_.dictionary.typa, "TYPA:NAME"));
  details_.AddFieldLine("User ID:", "@s100", FieldUse(pro, "PRO:USERID"));
  details_.AddFieldLine("Pwd:", "@s100", FieldUse(pro, "PRO:PASSWORD"));
  details_.AddFieldLine("Expires:", "@d17b", FieldUse(pro, "PRO:EXPIREDATE"));
  details_.AddMultiLine("Notes:", memo(pro, "PRO:NOTES"), true);
  details_.AddSeparator(" ");
  details_.AddSeparator(" ");
  details_.AddFieldLine("Vendor:", "@s60", FieldUse(vena, "VENA:NAME"));
  details_.AddMultiLine("Address:", FieldUse(vena, "VENA:ADDRESS"), true);
  details_.AddFieldLine("Phone:", "@s100", FieldUse(vena, "VENA:PHONE"));
  details_.AddFieldLine("FAX:", "@s100", FieldUse(vena, "VENA:FAX"));
  details_.AddFieldLine("E-Mail:", "@s100", FieldUse(vena, "VENA:EMAIL"));
  details_.AddFieldLine("URL:", "@s100", FieldUse(vena, "VENA:URL"));
  details_.AddMultiLine("Notes:", memo(vena, "VENA:NOTES"), true);
  details_.FinishLayout();
}

void MainWindow::SetUpList() {
  DictionaryTable& pro = g_.dictionary.pro;
  DictionaryTable& vena = g_.dictionary.vena;
  DictionaryTable& typa = g_.dictionary.typa;
  const framework::AnyValue name = Field(pro, "PRO:NAME");
  browse_.DefineSortOrder(nullptr, pro.Key("PRO:K_TYPNAME"));
  browse_.DefineSortOrder(nullptr, pro.Key("PRO:K_VENNAME"));
  browse_.DefineSortOrder(nullptr, pro.Key("PRO:K_NAME"));
  browse_.SelectSortOrder(kByCategory);
  browse_.LimitRange(pro.Field("PRO:TYPSYSID"), framework::AnyValue::Refer(category_id_));
  category_locator_.Initialise(kLocator, name, true, browse_);
  browse_.AttachLocator(category_locator_);
  browse_.SelectSortOrder(kByVendor);
  browse_.LimitRange(pro.Field("PRO:VENSYSID"), framework::AnyValue::Refer(vendor_id_));
  vendor_locator_.Initialise(kLocator, name, true, browse_);
  browse_.AttachLocator(vendor_locator_);
  browse_.SelectSortOrder(kByName);
  name_locator_.Initialise(kLocator, name, true, browse_);
  browse_.AttachLocator(name_locator_);
  browse_.MapField(name, RowField("Q:NAME"));
  browse_.MapField(Field(vena, "VENA:URL"), RowField("Q:URL"));
  browse_.MapField(Field(vena, "VENA:EMAIL"), RowField("Q:EMAIL"));
  browse_.MapField(Field(pro, "PRO:SYSID"), RowField("Q:SYSID"));
  browse_.MapField(Field(pro, "PRO:TYPSYSID"), RowField("Q:TYPSYSID"));
  browse_.MapField(Field(pro, "PRO:VENSYSID"), RowField("Q:VENSYSID"));
  browse_.MapField(Field(vena, "VENA:SYSID"), RowField("Q:VENASYSID"));
  browse_.MapField(Field(typa, "TYPA:SYSID"), RowField("Q:TYPASYSID"));
  SetUpBrowseButtons(browse_, toolbar_, Request,
                     {.list = kList,
                      .insert = kInsert,
                      .change = kChange,
                      .remove = kDelete,
                      .select = kSelect,
                      .help = kHelp});
}

int32_t MainWindow::SortOrderOfTab() const {
  switch (Win->Choice(kSheet)) {
    case 2:
      return kByCategory;
    case 3:
      return kByVendor;
    default:
      return kByName;
  }
}

void MainWindow::LayOut() {
  // What the window has grown by: the list and the pane share the width,
  // both take the height; the buttons keep their size and their corner.
  const int grown_x = Win->Frame().width - Win->DeclaredWidth();
  const int grown_y = Win->Frame().height - Win->DeclaredHeight();
  const int list_x = grown_x / 2;
  auto place = [&](int control, int move_x, int move_y, int grow_x, int grow_y) {
    const ControlPlace& p = declared_[static_cast<size_t>(control - 1)];
    Win->SetPosition(control, p.x + move_x, p.y + move_y, p.width + grow_x, p.height + grow_y);
  };
  place(kSheet, 0, 0, list_x, grown_y);
  constexpr int top = main_toolbar::kHeight;
  if (SortOrderOfTab() == kByName) {
    Win->SetPosition(kList, kListX, kListTop + top, kListWidth + list_x, kListHeight + grown_y);
  } else {
    Win->SetPosition(kList, kListX, kListTopBelowEntry + top, kListWidth + list_x,
                     kListHeightBelowEntry + grown_y);
  }
  place(kDetails, list_x, 0, grown_x - list_x, grown_y);
  for (int control : {kInsert, kChange, kDelete, kLocator, kEmail, kUrl, kSelect, kFilterPrompt,
                      kCopyPassword, kCopyUser, kCopyUrl})
    place(control, 0, grown_y, 0, 0);
  for (int control : {kClose, kHelp}) place(control, grown_x, grown_y, 0, 0);
}

std::string MainWindow::FileName() const {
  const auto& file = g_.dictionary.globals.password_file_name;
  return TrimmedRight(std::string(file.begin(), file.end()));
}

void MainWindow::ShowTitle() {
  // A file with only the old cipher says so as long as it is open.
  Win->SetText(0, kTitle + FileName() + "]" + (read_only_ ? " (read-only)" : "") +
                      (context_.opener.Legacy() ? " (old cipher)" : ""));
}

void MainWindow::NoteOpenedFile() {
  g_.opened_file.Note(FileName());
  file_system_ = context_.platform.FileSystemOf(FileName());
  WarnOfUntestedFileSystem();
  seen_changes_ = ChangesOfFile();
  // The file manager opens for reading only where writing is refused.
  g_.pro.Use();
  read_only_ =
      (g_.pro.OpenMode & platform::access_mode::kAccessBits) == platform::access_mode::kRead;
  ShowReadOnly();
}

// Once a session for each kind of file system: several programs writing one
// file on a network or FUSE file system that the sharing notes do not list
// as tested is a risk the person should know of.
void MainWindow::WarnOfUntestedFileSystem() {
  const std::string warning = platform::UntestedFileSystemWarning(file_system_);
  if (warning.empty() || !warned_file_systems_.insert(file_system_.type).second) return;
  ui::MessageRequest notice;
  notice.text = "Note: " + warning + ".";
  notice.title = "Shared Folder";
  notice.icon = ui::MessageIcon::kInformation;
  notice.buttons = ui::button::kOk;
  notice.default_button = ui::button::kOk;
  Win->Message(notice);
}

void MainWindow::ShowReadOnly() {
  if (!read_only_) return;
  for (const int control : {kInsert, kChange, kDelete}) Win->SetDisabled(control, true);
}

int32_t MainWindow::FileReplaced() {
  switch (AskAboutReplacedFile(*Win, g_, g_.dictionary.pro)) {
    case ReplacedFileChoice::kOpenWhatIsThere:
      PushControls();
      return OpenAnotherFile();
    case ReplacedFileChoice::kReopen:
      PushControls();
      return ReopenFile();
    case ReplacedFileChoice::kReadOnly:
      break;
  }
  ReadOnlyFromNowOn();
  return framework::LevelNotify;
}

int32_t MainWindow::ActOnReplacedFile() {
  switch (g_.opened_file.TakeWish()) {
    case OpenedFile::Wish::kOpenWhatIsThere:
      return OpenAnotherFile();
    case OpenedFile::Wish::kReopen:
      return ReopenFile();
    case OpenedFile::Wish::kNone:
      break;
  }
  if (g_.opened_file.read_only() && !read_only_) ReadOnlyFromNowOn();
  return framework::LevelBenign;
}

void MainWindow::ReadOnlyFromNowOn() {
  read_only_ = true;
  ShowReadOnly();
  ShowTitle();
}

void MainWindow::List::Refresh(bool force) {
  if (Sort == nullptr) return;
  const int32_t n = owner_.SortOrderOfTab();
  // The locator entry shows the search text of the order's own locator.
  framework::TypedTextLocator& locator = n == kByCategory ? owner_.category_locator_
                                         : n == kByVendor ? owner_.vendor_locator_
                                                          : owner_.name_locator_;
  Win().SetUse(kLocator, ui::UseVariable::OfText(&locator.Shadow,
                                                 framework::TypedTextLocator::kShadowLength));
  ChangeSortOrder(n, force);
}

void MainWindow::List::ShowValues() {
  BrowseList::ShowValues();
  owner_.ShowAddressButtons();
  owner_.ShowReadOnly();
  owner_.ShowToolbar();
}

void MainWindow::List::StoreRow() {
  BrowseList::StoreRow();
  // The view has just read the entry into the buffer the row came from.
  int32_t colour = static_cast<int32_t>(ExpiryColour(ExpiryOf(
      owner_.g_.dictionary.pro.GetLong("PRO:EXPIREDATE"), Today(owner_.context_.platform))));
  int32_t none = -1;
  owner_.RowField("Q:FG").Assign(framework::AnyValue::Refer(colour));
  for (const char* label : {"Q:BG", "Q:SELFG", "Q:SELBG"})
    owner_.RowField(label).Assign(framework::AnyValue::Refer(none));
}

void MainWindow::List::RegisterAlerts() {
  BrowseList::RegisterAlerts();
  if (Popup == nullptr) return;
  struct CopyItem {
    int control;
    int key;
    const char* text;
  };
  static constexpr CopyItem kItems[] = {{kCopyPassword, ui::key::kCtrl + 'C', "Copy &Password"},
                                        {kCopyUser, ui::key::kCtrl + 'B', "Copy &User ID"},
                                        {kCopyUrl, ui::key::kCtrl + 'U', "Copy &Web Address"}};
  if (Popup->Find("Separator") == nullptr) Popup->AppendItem("-");
  for (const CopyItem& item : kItems) {
    Win().AddAlertKey(kList, item.key);
    Popup->AddMimicItem(item.text, static_cast<int16_t>(item.control),
                        std::string("!") + item.text);
  }
}

void MainWindow::List::PutOrderFilter(int32_t n, const std::string& text, const std::string& id) {
  if (Order == nullptr) return;
  const size_t active = Order->Current;
  Order->Current = static_cast<size_t>(n);
  PutNamedFilter(text, id);
  Order->Current = active;
}

int32_t MainWindow::List::ReadNext() {
  return owner_.search_active_ ? ReadFound(true) : BrowseList::ReadNext();
}

int32_t MainWindow::List::ReadPrevious() {
  return owner_.search_active_ ? ReadFound(false) : BrowseList::ReadPrevious();
}

int32_t MainWindow::List::ReadFound(bool forward) {
  const EntrySearch& search = owner_.search_;
  const std::vector<uint32_t>& matches = search.Matches();
  DictionaryTable& pro = owner_.g_.dictionary.pro;
  const auto count = static_cast<int64_t>(matches.size());
  // A read that fails as the browse's own reads do: said, and the window
  // closed.
  auto fail = [this] {
    if (framework::FileManager* manager = PrimaryManager()) manager->RaiseError(1);
    Win().Post(ui::event::kCloseWindow);
    return framework::LevelFatal;
  };
  const int64_t step = forward ? 1 : -1;
  // Where the view stands: on the entry found that was read last, on
  // another row, or before a row (where the browse reset it, or at an end).
  const std::string here = View->Position();
  data::ClearErrors();
  int64_t next = 0;
  if (!here.empty() && here == read_position_) {
    next = static_cast<int64_t>(read_match_) + step;
  } else {
    // The row the view stands on or before tells the place to go on from:
    // past it from a row, at it from before one.
    const bool on_row = !here.empty();
    if (on_row && View->Reset(here) != 0) return fail();
    const int32_t error = forward ? View->Next() : View->Previous();
    if (error == data::err::kRecordNotAvailable) return framework::LevelNotify;
    if (error != 0) return fail();
    const size_t entry = search.EntryOf(pro.GetLong("PRO:SYSID"));
    if (entry == EntrySearch::kNone) {
      // An entry the search has not read yet: from the end the read comes
      // from.
      next = forward ? 0 : count - 1;
    } else {
      const auto place = static_cast<uint32_t>(entry);
      const bool past = on_row == forward;
      const auto at = past ? std::upper_bound(matches.begin(), matches.end(), place)
                           : std::lower_bound(matches.begin(), matches.end(), place);
      next = (at - matches.begin()) - (forward ? 0 : 1);
    }
  }
  for (; next >= 0 && next < count; next += step) {
    // The entry by its id, then the view's row of it, with its vendor and
    // category. One the view does not show (a filter typed on the list)
    // or gone from the file is passed over.
    const int32_t id = search.IdAt(matches[static_cast<size_t>(next)]);
    pro.SetLong("PRO:SYSID", id);
    if (data::GetFileKey(pro.file, pro.Key("PRO:K__")) != 0) continue;
    if (View->ResetToPrimaryRecord() != 0 || View->Next() != 0) continue;
    if (pro.GetLong("PRO:SYSID") != id) continue;
    read_match_ = static_cast<size_t>(next);
    read_position_ = View->Position();
    return framework::LevelBenign;
  }
  data::ClearErrors();
  return framework::LevelNotify;
}

void MainWindow::ReadVendorNotes() {
  // The view reads the vendor's fields with the entry, but not the vendor's
  // notes: those are read here, or blanked for an entry without a vendor,
  // so that the pane never shows another vendor's notes.
  DictionaryTable& vena = g_.dictionary.vena;
  if (vena.GetLong("VENA:SYSID") != 0 &&
      g_.vena.Fetch(vena.Key("VENA:K__")) == framework::LevelBenign) {
    return;
  }
  std::vector<char>& notes = vena.Memo("VENA:NOTES").buffer;
  std::fill(notes.begin(), notes.end(), ' ');
}

void MainWindow::ShowAddressButtons() {
  if (Win == nullptr) return;
  // Without a row the buffers hold whatever was read last: nothing to hand on.
  const bool rows = browse_.ListQueue != nullptr && browse_.ListQueue->Count() > 0;
  app::ShowAddressButtons(*Win, kEmail, kUrl, rows, VendorText("VENA:EMAIL"),
                          VendorText("VENA:URL"));
}

void MainWindow::Refresh(bool force) {
  ui::Control* entry = nullptr;
  if (Win != nullptr && (Win->FocusedControl() == kCategory || Win->FocusedControl() == kVendor ||
                         Win->FocusedControl() == kSearch))
    entry = Win->Find(Win->FocusedControl());
  if (entry == nullptr) {
    ProcedureWindow::Refresh(force);
    return;
  }
  // Showing the variables again would drop the selected completion and the
  // blanks typed at the end, and the next keystroke would not replace it.
  const std::string screen = entry->screen;
  const size_t caret = entry->caret, sel_start = entry->sel_start;
  ProcedureWindow::Refresh(force);
  if (TrimmedRight(entry->screen) == TrimmedRight(screen)) {
    // The desktop draws the entry from these after the event.
    entry->screen = screen;
    entry->caret = caret;
    entry->sel_start = sel_start;
  }
}

std::optional<uint32_t> MainWindow::ChangesOfFile() {
  return store::ReadChangeCounter(context_.platform, FileName(), g_.dictionary.MasterPassword());
}

void MainWindow::WatchOtherPrograms() {
  // A file gone from its name is the business of the next change's
  // question; its successor may not even open with this password.
  if (!g_.opened_file.StillAtItsName()) return;
  const std::optional<uint32_t> changes = ChangesOfFile();
  if (!changes || changes == seen_changes_) return;
  seen_changes_ = changes;
  SearchIsStale();
  // In place: the list is read again around the highlighted entry, which
  // stays highlighted, and the pane shows it as it is now.
  Refresh(true);
  FollowHighlight();
}

int32_t MainWindow::HandleEvent() {
  if (Win != nullptr && Win->EventCode() == ui::event::kTimer) {
    WatchOtherPrograms();
    return framework::LevelBenign;
  }
  if (Win != nullptr && Win->EventCode() == ui::event::kRevealed && Win->EventControl() == 0)
    ShowUnlocked();
  // A browse run from the entry form's look-up leaves what the person chose
  // about a replaced file to be done here, once the form has closed.
  if (Win != nullptr && Win->IsOpen()) {
    if (const int32_t result = ActOnReplacedFile(); result != framework::LevelBenign) return result;
  }
  if (Win != nullptr && Win->EventCode() == ui::event::kCloseWindow && Win->EventControl() == 0 &&
      Win->KeyCode() == ui::key::kEscape) {
    return OnEscape();
  }
  if (Win != nullptr && Win->EventCode() == ui::event::kAlertKey) {
    if (const int32_t result = OnAlertKey(); result != framework::LevelBenign) return result;
  }
  // The pane follows the highlight before the list acts on the move, so that
  // a popup menu the move opens stands beside the entry it is for; and again
  // after, as the list may have moved on.
  const bool moved = Win != nullptr && Win->EventCode() == ui::event::kNewSelection &&
                     Win->EventControl() == kList;
  if (moved) FollowHighlight();
  const int32_t result = ProcedureWindow::HandleEvent();
  if (Win == nullptr || !Win->IsOpen()) return result;
  const int code = Win->EventCode();
  const int control = Win->EventControl();
  if (moved) {
    FollowHighlight();
  } else if (code == ui::event::kNewSelection && control == kSheet) {
    LayOut();
    Refresh(true);
  } else if (code == ui::event::kSized && control == 0) {
    LayOut();
  } else if (code == ui::event::kNewSelection && control == kSearch) {
    ApplySearch();
  }
  if (result == framework::LevelBenign) {
    category_->LookupButtonState();
    vendor_->LookupButtonState();
  }
  return result;
}

void MainWindow::FollowHighlight() {
  // The row holds what the list and the buttons need: the pane wants the
  // whole records, the notes included. An empty list says how to fill it, or
  // how to see what a filter hides.
  details_.SetEmptyHint(TrimmedRight(Win->Shows(kLocator)).empty() || SortOrderOfTab() != kByName
                            ? kEmptyListHint
                            : kFilteredOutHint);
  details_.Follow(browse_, [this] { ReadVendorNotes(); });
}

int32_t MainWindow::OnAlertKey() {
  const int key = Win->KeyCode();
  const int control = Win->EventControl();
  if (key == ui::key::kCtrl + 'F') {
    Win->Select(kSearch);
    return framework::LevelNotify;
  }
  if (control == kList) {
    const int copy = key == ui::key::kCtrl + 'C'   ? kCopyPassword
                     : key == ui::key::kCtrl + 'B' ? kCopyUser
                     : key == ui::key::kCtrl + 'U' ? kCopyUrl
                                                   : 0;
    if (copy == 0) return framework::LevelBenign;
    CopyField(copy);
    return framework::LevelNotify;
  }
  if (control == kDetails && key == ui::key::kMouseLeftDouble) {
    const ui::Control* pane = Win->Find(kDetails);
    if (pane != nullptr && details_.LabelOfLineAt(pane->caret) == "Pwd:") CopyField(kCopyPassword);
    return framework::LevelNotify;
  }
  return framework::LevelBenign;
}

void MainWindow::CopyField(int control) {
  if (browse_.ListQueue == nullptr || browse_.ListQueue->Count() == 0) {
    Win->Beep();
    return;
  }
  std::string text = control == kCopyPassword ? g_.dictionary.pro.GetText("PRO:PASSWORD")
                     : control == kCopyUser   ? g_.dictionary.pro.GetText("PRO:USERID")
                                              : VendorText("VENA:URL");
  CopyToClipboard(engine(), text);
  platform::WipeString(text);
}

void MainWindow::RefreshSearchHits() {
  if (search_stale_) {
    LoadEntrySearch(g_, &search_);
    search_stale_ = false;
  }
  // "Expired Entries Only" narrows what the search finds as it narrows the
  // list.
  search_.Find(Win->Shows(kSearch),
               expired_only_ ? Today(context_.platform) + kExpiryWarningDays : 0);
}

void MainWindow::ApplySearch() {
  if (TrimmedRight(Win->Shows(kSearch)).empty()) {
    ClearSearch();
    return;
  }
  // The box's variable follows what is typed, so that showing the window
  // again keeps it.
  Win->Update(kSearch);
  RefreshSearchHits();
  if (!search_active_) {
    search_active_ = true;
    tab_before_search_ = Win->Choice(kSheet);
    if (tab_before_search_ != 1) {
      Win->SetChoice(kSheet, 1);
      LayOut();
    }
  }
  Refresh(true);
  FollowHighlight();
}

void MainWindow::ClearSearch() {
  if (!TrimmedRight(Win->Shows(kSearch)).empty()) Win->Change(kSearch, "");
  if (!search_active_) return;
  search_active_ = false;
  if (tab_before_search_ != 1) {
    Win->SetChoice(kSheet, tab_before_search_);
    LayOut();
  }
  Refresh(true);
  FollowHighlight();
}

void MainWindow::SearchIsStale() {
  search_stale_ = true;
  // The list about to be read again reads the entries found in the file as
  // it is now.
  if (search_active_) RefreshSearchHits();
}

void MainWindow::ShowExpiredOnly(bool only) {
  expired_only_ = only;
  if (search_active_) RefreshSearchHits();
  for (const int32_t order : {kByCategory, kByVendor, kByName})
    browse_.PutOrderFilter(order, only ? kExpiringFilter : "", "expiry");
  Win->SetText(kExpiredOnly, only ? kAllEntriesText : kExpiredText);
  Refresh(true);
  FollowHighlight();
}

void MainWindow::ToggleHidePasswords() {
  settings_.hide_passwords = !settings_.hide_passwords;
  settings_.Save(g_.settings);
  ApplySettings();
}

void MainWindow::ShowToolbar() {
  if (Win == nullptr) return;
  const bool rows = browse_.ListQueue != nullptr && browse_.ListQueue->Count() > 0;
  for (int i = 0; i < main_toolbar::kButtonCount; ++i) {
    const int32_t number = main_toolbar::kButtons[i].number;
    bool enabled = true;
    if (number == framework::toolbar::kInsert) enabled = !Win->Disabled(kInsert);
    if (number == framework::toolbar::kChange) enabled = rows && !Win->Disabled(kChange);
    if (number == framework::toolbar::kDelete) enabled = rows && !Win->Disabled(kDelete);
    if (number == main_toolbar::kCopyUser || number == main_toolbar::kCopyPassword) enabled = rows;
    if (number == main_toolbar::kOpenUrl) enabled = !Win->Disabled(kUrl);
    if (Win->Disabled(kToolFirst + i) == enabled) Win->SetDisabled(kToolFirst + i, !enabled);
  }
}

void MainWindow::OnToolbarNumber(int32_t number) {
  switch (number) {
    case main_toolbar::kCopyUser:
      CopyField(kCopyUser);
      break;
    case main_toolbar::kCopyPassword:
      CopyField(kCopyPassword);
      break;
    case main_toolbar::kOpenUrl:
      if (!Win->Disabled(kUrl)) Win->Post(ui::event::kAccepted, kUrl);
      break;
    case main_toolbar::kSearch:
      Win->Select(kSearch);
      break;
    case main_toolbar::kLock:
      Win->Post(ui::event::kAccepted, kLock);
      break;
    default:
      // The standard buttons go to the list through the toolbar's routing.
      Win->Post(ui::event::kAccepted, number);
      break;
  }
}

int32_t MainWindow::OnEscape() {
  // Escape empties the search box first, and lists what it listed before.
  if (search_active_ || !TrimmedRight(Win->Shows(kSearch)).empty()) {
    ClearSearch();
    Win->Select(kList);
    return framework::LevelNotify;
  }
  // A stray Escape must not end the program: it clears the filter's (or the
  // locator's) text, and otherwise does nothing.
  if (!TrimmedRight(Win->Shows(kLocator)).empty() && !Win->Disabled(kLocator)) {
    Win->Change(kLocator, "");
    Win->Post(ui::event::kAccepted, kLocator);
  }
  return framework::LevelNotify;
}

int32_t MainWindow::OnFieldEvent() {
  if (int32_t result = ProcedureWindow::OnFieldEvent(); result != framework::LevelBenign)
    return result;
  const int control = Win->EventControl();
  if (control == kCategory || control == kCategoryLookup) category_->TakeEvent();
  if (control == kVendor || control == kVendorLookup) vendor_->TakeEvent();
  return framework::LevelBenign;
}

int32_t MainWindow::OnAccepted() {
  if (const int control = Win->EventControl();
      control == kInsert || control == kChange || control == kDelete) {
    // The keys and the list's popup menu press the buttons even when they
    // are disabled.
    if (read_only_) {
      Win->Beep();
      return framework::LevelNotify;
    }
    if (!g_.opened_file.StillAtItsName()) return FileReplaced();
  }
  if (int32_t result = ProcedureWindow::OnAccepted(); result != framework::LevelBenign)
    return result;
  switch (Win->EventControl()) {
    case kOpenAnother:
      PushControls();
      return OpenAnotherFile();
    case kLock:
      PushControls();
      if (!lock_->Lock()) return framework::LevelFatal;
      break;
    case kCategories:
      PushControls();
      if (g_.typ_guard.Open() == framework::LevelBenign) {
        g_.typ.Use();
        g_.dictionary.typ.SetLong("TYP:TYPETYPE", kCategoryKind);
        Global().request = framework::RequestNone;
        BrowseCategories(engine(), g_);
        g_.typ_guard.Close();
      }
      if (const int32_t result = ActOnReplacedFile(); result != framework::LevelBenign)
        return result;
      // The chosen category may have been renamed or deleted there. The
      // page, the pane and the address buttons show the categories and
      // vendors as the browse left them.
      NameChosenLink(g_.dictionary.typ, g_.typ, &category_id_, &category_name_, kNoCategory);
      SearchIsStale();
      Refresh(true);
      break;
    case kVendors:
      PushControls();
      Global().request = framework::RequestNone;
      BrowseVendors(engine(), g_, context_.desktop);
      if (const int32_t result = ActOnReplacedFile(); result != framework::LevelBenign)
        return result;
      NameChosenLink(g_.dictionary.ven, g_.ven, &vendor_id_, &vendor_name_, kNoVendor);
      SearchIsStale();
      Refresh(true);
      break;
    case kAbout:
      PushControls();
      RunAboutBox(engine(), g_.errors, context_.icon_file,
                  "Password file on: " + platform::FileSystemText(file_system_));
      Refresh(false);
      break;
    case kEmail:
      PushControls();
      context_.desktop.Open("mailto:" + VendorText("VENA:EMAIL"));
      break;
    case kUrl:
      PushControls();
      context_.desktop.Open(VendorText("VENA:URL"));
      break;
    case kCopyPassword:
    case kCopyUser:
    case kCopyUrl:
      CopyField(Win->EventControl());
      break;
    case kSettings:
      PushControls();
      if (RunSettingsWindow(engine(), g_, &settings_)) ApplySettings();
      break;
    case kHidePasswords:
      ToggleHidePasswords();
      break;
    case kExpiredOnly:
      ShowExpiredOnly(!expired_only_);
      break;
    default:
      if (const int control = Win->EventControl(); control >= kToolFirst && control <= kToolLast)
        OnToolbarNumber(main_toolbar::kButtons[control - kToolFirst].number);
      break;
  }
  return framework::LevelBenign;
}

bool MainWindow::OpenFiles() {
  if (g_.pro_guard.Open() != framework::LevelBenign) return false;
  g_.ven.Use();
  g_.typ.Use();
  FilesOpened = true;
  return category_->Open(*Win) == 0 && vendor_->Open(*Win) == 0;
}

void MainWindow::CloseFiles() {
  category_->Close();
  vendor_->Close();
  browse_.CloseView();
  if (FilesOpened) g_.pro_guard.Close();
  FilesOpened = false;
}

int32_t MainWindow::OpenAnotherFile() {
  // No lock while no file is open.
  if (lock_) lock_->Pause(true);
  struct Resume {
    ProgramLock* lock;
    ~Resume() {
      if (lock) lock->Pause(false);
    }
  } resume{lock_.get()};
  CloseFiles();
  // The keys of the file just closed are not kept for a file opened next.
  platform::ForgetProtectionKeys();
  // Nor is the reading only that the file may have needed.
  for (framework::FileManager* manager : std::initializer_list<framework::FileManager*>{
           &g_.pro, &g_.typ, &g_.ven, &g_.typa, &g_.vena}) {
    manager->OpenMode = platform::access_mode::kReadWriteDenyNone;
  }
  read_only_ = false;
  for (const int control : {kInsert, kChange, kDelete}) Win->SetDisabled(control, false);
  browse_.Rows().Free();
  Win->Change(kDetails, "");
  Win->Display();
  for (;;) {
    if (Login(engine(), g_.errors, context_.opener, context_.platform, context_.settings_file))
      return ShowFileOpened();
    ui::MessageRequest question;
    question.text = kTryAgainText;
    question.title = "Try again?";
    question.icon = ui::MessageIcon::kInformation;
    question.buttons = ui::button::kYes | ui::button::kNo;
    question.default_button = ui::button::kYes;
    if (Win->Message(question) != ui::button::kYes) return framework::LevelFatal;
  }
}

int32_t MainWindow::ReopenFile() {
  CloseFiles();
  browse_.Rows().Free();
  return ShowFileOpened();
}

int32_t MainWindow::ShowFileOpened() {
  if (!OpenFiles()) return framework::LevelFatal;
  NameChosenLink(g_.dictionary.typ, g_.typ, &category_id_, &category_name_, kNoCategory);
  NameChosenLink(g_.dictionary.ven, g_.ven, &vendor_id_, &vendor_name_, kNoVendor);
  NoteOpenedFile();
  ShowTitle();
  SearchIsStale();
  Refresh(true);
  return framework::LevelBenign;
}

void MainWindow::NameChosenLink(DictionaryTable& table, framework::FileManager& manager,
                                int32_t* id, std::string* name, const char* none) {
  if (*id == 0) return;
  table.SetLong(table.prefix + ":SYSID", *id);
  if (manager.Fetch(table.Key(table.prefix + ":K__")) == framework::LevelBenign) {
    *name = table.GetText(table.prefix + ":NAME");
    return;
  }
  table.ClearBuffer();
  *id = 0;
  *name = none;
}

uint8_t MainWindow::RunUpdate(int32_t /*number*/, uint8_t request) {
  if (Request == framework::RequestView) return framework::ResponseCancelled;
  Global().request = request;
  const uint8_t response = UpdateProduct(engine(), g_, context_.desktop);
  if (response == framework::ResponseCompleted) SearchIsStale();
  return response;
}

int32_t MainWindow::Kill() {
  lock_.reset();
  if (Opened && Win != nullptr) SaveWindowSize(*Win, g_.settings, "PRObu");
  details_.Dispose();
  category_->Close();
  vendor_->Close();
  const int32_t result = ProcedureWindow::Kill();
  if (FilesOpened) g_.pro_guard.Close();
  FilesOpened = false;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return result;
}

void RunMainWindow(ui::WindowEngine& engine, MainWindowContext& context) {
  MainWindow window(engine, context);
  Global().response = window.Run();
}

}  // namespace vaultara::app
