/*
 * Serves as the engine's window back end on Qt. Each engine Window gets a WindowView, kept in
 * views_. Windows without an owner are stacked in order_, and the last of them is the parent for
 * message boxes, dialogs and menus. The engine drives the event loop. WaitForInput syncs every
 * view and then blocks until an event or a Wake arrives, ProcessPendingEvents handles what is
 * queued without blocking, and RunAside runs work on a thread while a local loop keeps the windows
 * painted. The same class handles the clipboard, which it clears again after a set time, the wait
 * cursor, help pages, choosing files, and starting QApplication with its early messages held back.
 */
#include "ui/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "ui/popup_menu_text.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/session_watch.h"
#include "ui/qt/text.h"
#include "ui/qt/window_view.h"
#include "ui/window.h"
#include "ui/window_services.h"

namespace vaultara::ui::qt {

namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kExclamation:
      return QMessageBox::Warning;
    case MessageIcon::kStop:
      return QMessageBox::Critical;
    default:
      // Any other icon value shows a box with no icon.
      return QMessageBox::NoIcon;
  }
}

QMessageBox::ButtonRole RoleOf(int bit) {
  switch (bit) {
    case button::kOk:
      return QMessageBox::AcceptRole;
    case button::kYes:
      return QMessageBox::YesRole;
    case button::kNo:
      return QMessageBox::NoRole;
    case button::kCancel:
      return QMessageBox::RejectRole;
    case button::kHelp:
      return QMessageBox::HelpRole;
    default:
      return QMessageBox::ActionRole;
  }
}

// "Password File|*.VAPWD|All Files|*.*" as Qt's name filters:
// "Password File (*.VAPWD)", "All Files (*)".
QStringList NameFilters(const std::string& filter) {
  QStringList pieces = ToQt(filter).split('|');
  QStringList filters;
  // Pieces are read in pairs of a description and its patterns, and an odd piece left at the end
  // is skipped: "Text|*.txt;*.TXT" gives "Text (*.txt *.TXT)".
  for (int i = 0; i + 1 < pieces.size(); i += 2) {
    QStringList patterns = pieces[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      // "*.*" becomes "*", so that Qt also lists names that have no dot.
      if (pattern == "*.*") pattern = "*";
    }
    filters << pieces[i].trimmed() + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

}  // namespace

QtBackend::QtBackend() : clipboard_timers_(std::make_unique<QObject>()) {
  DialogUnits units = UnitsOf(WindowFont("MS Sans Serif", 8));
  // One engine unit is a quarter of the 8-point dialog font's average character width, rounded and
  // at least 1: a char_width of 7 gives lround(1.75) = 2.
  pixels_per_unit_ = std::max(1, static_cast<int>(std::lround(units.char_width / 4)));
}

QtBackend::~QtBackend() {
  // Clears the clipboard before exit if it still holds what this backend placed there.
  TakeBackClipboard();
  for (auto& [window, view] : views_) {
    // Each view is detached before it is deleted, so its handlers no longer reach the Window.
    view->Detach();
    delete view;
  }
  views_.clear();
  // Restores any wait cursor still set.
  while (busy_depth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_depth_;
  }
  // Deletes the views that WindowClosed queued with deleteLater, while the application still
  // exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

WindowView* QtBackend::ViewOf(const Window& window) const {
  auto it = views_.find(&window);
  return it == views_.end() ? nullptr : it->second;
}

QWidget* QtBackend::TopWidget() const { return order_.empty() ? nullptr : ViewOf(*order_.back()); }

void QtBackend::WindowOpened(Window& window) {
  // Owned windows are not added to order_, so they never become TopWidget and never act as parent
  // for dialogs.
  if (window.Owner()) {
    // A tool window floats beside its owner and shares the input with it.
    WindowView* owner = ViewOf(*window.Owner());
    auto* view = new WindowView(window, owner);
    view->setWindowFlag(Qt::Tool);
    // Beside the owner, on its right, rather than over it.
    if (owner && window.Frame().x == kAuto) {
      view->move(owner->frameGeometry().topRight() + QPoint(8, 0));
    }
    views_[&window] = view;
    view->show();
    return;
  }
  QWidget* below = TopWidget();
  auto* view = new WindowView(window, below);
  // A window opened over another keeps the input to itself until it closes.
  if (below) view->setWindowModality(Qt::ApplicationModal);
  views_[&window] = view;
  order_.push_back(&window);
  view->show();
  // The new window is brought to the front and given activation.
  view->activateWindow();
  view->raise();
}

namespace {

constexpr const char* kTimerName = "vaultara_window_timer";

}  // namespace

void QtBackend::SetTimer(Window& window, int milliseconds) {
  WindowView* view = ViewOf(window);
  if (!view) return;
  // There is at most one timer per view, found by its name, so a repeated call restarts it instead
  // of adding another.
  auto* timer = view->findChild<QTimer*>(kTimerName, Qt::FindDirectChildrenOnly);
  // Zero or a negative interval stops the timer by deleting it; deleting null does nothing.
  if (milliseconds <= 0) {
    delete timer;
    return;
  }
  if (timer == nullptr) {
    timer = new QTimer(view);
    timer->setObjectName(kTimerName);
    // The view is the connection's context, so the connection ends when the view is deleted.
    QObject::connect(timer, &QTimer::timeout, view, [&window] { window.TimerElapsed(); });
  }
  timer->start(milliseconds);
}

void QtBackend::WindowClosed(Window& window) {
  WindowView* view = ViewOf(window);
  if (!view) return;
  // The window may go before the view does.
  delete view->findChild<QTimer*>(kTimerName, Qt::FindDirectChildrenOnly);
  views_.erase(&window);
  // A tool window is not in order_, and erasing it from there then changes nothing.
  std::erase(order_, &window);
  view->Detach();
  // The view may be inside one of its own event handlers now.
  view->deleteLater();
  // The window now on top takes the activation back.
  if (QWidget* top = TopWidget()) top->activateWindow();
}

void QtBackend::Redisplay(Window& window, int first, int last) {
  (void)first;
  (void)last;
  // The first and last values are not used; the whole view is synced.
  if (WindowView* view = ViewOf(window)) view->Sync();
}

void QtBackend::Show(Window& window) {
  if (WindowView* view = ViewOf(window)) view->Sync();
}

QWidget* QtBackend::WindowWidget(const Window& window) const { return ViewOf(window); }

QWidget* QtBackend::ControlWidget(const Window& window, int control) const {
  WindowView* view = ViewOf(window);
  return view ? view->ControlWidget(control) : nullptr;
}

void QtBackend::WaitForInput(Window& window) {
  // Every view is synced before waiting, so changes the engine made since the last wait are on
  // screen while it blocks.
  for (const auto& [w, view] : views_) view->Sync();
  (void)window;
  // Posted events are sent first; WaitForMoreEvents then blocks until an event arrives, including
  // the dispatcher wake-up from Wake.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtBackend::ProcessPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::Wake() {
  // Safe from any thread: the dispatcher's wake-up is.
  if (QAbstractEventDispatcher* dispatcher =
          QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
    dispatcher->wakeUp();
  }
}

std::unique_ptr<QMessageBox> QtBackend::MakeMessageBox(const MessageRequest& request,
                                                       QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(ToQt(request.title));
  QStringList lines;
  for (const std::string& line : MessageLines(request.text)) lines << ToQt(line);
  box->setTextFormat(Qt::PlainText);
  box->setText(lines.join('\n'));
  box->setIcon(IconOf(request.icon));
  int shown = ShownButtons(request.buttons);
  int chosen_default = SettledAnswer(request, 0);
  // Buttons are added in bit order, from bit 1 up to kHelp, and each one stores its bit in a
  // property so that ShowMessage can return it.
  for (int bit = 1; bit <= button::kHelp; bit <<= 1) {
    if (!(shown & bit)) continue;
    QPushButton* b = box->addButton(ToQt(MessageButtonText(request, bit)), RoleOf(bit));
    b->setProperty("vaultara_button", bit);
    if (bit == chosen_default) box->setDefaultButton(b);
    // Escape presses the Cancel button, when one is shown.
    if (bit == button::kCancel) box->setEscapeButton(b);
  }
  return box;
}

int QtBackend::ShowMessage(const MessageRequest& request) {
  std::unique_ptr<QMessageBox> box = MakeMessageBox(request, TopWidget());
  box->exec();
  QAbstractButton* pressed = box->clickedButton();
  // Gives 0 when the box closes without a button being clicked.
  return pressed ? pressed->property("vaultara_button").toInt() : 0;
}

std::unique_ptr<QDialog> QtBackend::MakeHelpViewer(const std::string& page, QWidget* parent) {
  auto viewer = std::make_unique<QDialog>(parent);
  viewer->setWindowTitle("Vaultara Help");
  auto* layout = new QVBoxLayout(viewer.get());
  auto* browser = new QTextBrowser(viewer.get());
  browser->setObjectName("help_page");
  browser->setOpenExternalLinks(true);
  browser->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
  layout->addWidget(browser);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, viewer.get());
  QObject::connect(buttons, &QDialogButtonBox::rejected, viewer.get(), &QDialog::reject);
  layout->addWidget(buttons);
  viewer->resize(680, 600);
  return viewer;
}

void QtBackend::ShowHelp(const std::string& topic) {
  // When there is no help_pages_ function, or it gives an empty name or one that is not a file,
  // the missing-manual message is shown instead.
  const std::string page = help_pages_ ? help_pages_(topic) : std::string();
  if (page.empty() || !QFileInfo(QString::fromStdString(page)).isFile()) {
    MessageRequest missing;
    missing.title = "Help";
    missing.text =
        "The user manual is not installed: it is installed with the program, in "
        "share/doc/vaultara/manual.";
    missing.icon = MessageIcon::kInformation;
    ShowMessage(missing);
    return;
  }
  MakeHelpViewer(page, TopWidget())->exec();
}

std::unique_ptr<QFileDialog> QtBackend::MakeFileDialog(const FileDialogRequest& request,
                                                       QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, ToQt(request.title));
  // Qt's own dialog: its filters ignore the letter case of names, as the
  // program's "*.VAPWD" expects; the desktop's native one may not.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // With kAllowNew, a name that does not exist yet can be typed in; the dialog stays in open mode
  // either way.
  dialog->setFileMode(request.flags & file_dialog::kAllowNew ? QFileDialog::AnyFile
                                                             : QFileDialog::ExistingFile);
  QStringList filters = NameFilters(request.filter);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (!request.file.empty()) {
    QFileInfo start(ToQt(request.file));
    // The directory is set only if it exists, but the file name is preselected in either case.
    if (start.absoluteDir().exists()) dialog->setDirectory(start.absolutePath());
    dialog->selectFile(start.fileName());
  }
  return dialog;
}

bool QtBackend::ChooseFile(const FileDialogRequest& request, std::string* chosen) {
  std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, TopWidget());
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  std::optional<std::string> path =
      platform::ProgramTextFromUtf8(dialog->selectedFiles().front().toStdString());
  if (!path) {
    // A name the program's character set cannot hold cannot be opened by it.
    Beep();
    return false;
  }
  *chosen = *path;
  return true;
}

int QtBackend::ShowPopupMenu(const std::string& menu, int x, int y) {
  QMenu popup(TopWidget());
  std::vector<QMenu*> levels = {&popup};  // the menu of each depth, from 1
  for (const PopupEntry& e : ParsePopupMenu(menu)) {
    // An entry at depth d goes into levels[d - 1]. Resizing drops deeper submenus, and a heading
    // pushes its own submenu, so the entries that follow it at depth + 1 land inside it.
    levels.resize(std::min<size_t>(levels.size(), e.depth));
    QMenu* into = levels.back();
    if (e.separator) {
      into->addSeparator();
    } else if (e.heading) {
      QMenu* sub = into->addMenu(ToQt(e.text));
      sub->setEnabled(!e.disabled);
      levels.push_back(sub);
    } else {
      QAction* action = into->addAction(ToQt(e.text));
      action->setData(e.number);
      action->setEnabled(!e.disabled);
      if (e.check) {
        action->setCheckable(true);
        // A check value of 1 shows a tick; any other nonzero value makes the item checkable but
        // unticked.
        action->setChecked(e.check == 1);
      }
    }
  }
  QPoint at = QCursor::pos();
  // (0, 0) places the menu at the pointer; other coordinates are taken relative to the top window.
  if ((x || y) && TopWidget()) at = TopWidget()->mapToGlobal(QPoint(x, y));
  QAction* chosen = popup.exec(at);
  // Returns the chosen entry's number, or 0 when the menu is dismissed.
  return chosen ? chosen->data().toInt() : 0;
}

void QtBackend::Beep() { QApplication::beep(); }

void QtBackend::PutOnClipboard(const std::string& text) {
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(platform::Utf8FromProgramText(text)));
  // Clipboard managers that know this mark keep the text out of their
  // history.
  data->setData("x-kde-passwordManagerHint", "secret");
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setMimeData(data);
  clipboard_placed_ = data;
  // Every placement gets a new generation, so the timer of an earlier copy finds its number out of
  // date and leaves the clipboard alone.
  const int generation = ++clipboard_generation_;
  // The clipboard keeps what this backend placed only while it owns it: a
  // copy made by another program since is another object, and so is a later
  // copy of our own, which the generation tells apart.
  QTimer::singleShot(clipboard_lifetime_, clipboard_timers_.get(), [this, generation] {
    if (generation == clipboard_generation_) TakeBackClipboard();
  });
}

void QtBackend::WatchSession(std::unique_ptr<SessionWatch> watch) {
  session_watch_ = std::move(watch);
}

bool QtBackend::TakeSessionLocked() { return session_watch_ && session_watch_->TakeLocked(); }

void QtBackend::TakeBackClipboard() {
  QClipboard* clipboard = QApplication::clipboard();
  // The clipboard is cleared only while its data is the very object this backend set, compared by
  // pointer.
  if (clipboard_placed_ != nullptr && clipboard->mimeData() == clipboard_placed_)
    clipboard->clear();
}

bool QtBackend::ClipboardText(std::string* text) {
  std::optional<std::string> held =
      platform::ProgramTextFromUtf8(QApplication::clipboard()->text().toStdString());
  // Text the program's character set cannot hold gives false and leaves *text unchanged.
  if (!held) return false;
  *text = std::move(*held);
  return true;
}

void QtBackend::SetBusy(bool busy) {
  // Calls are not counted: several SetBusy(true) calls set one cursor, and a single SetBusy(false)
  // removes it, so busy_depth_ is only ever 0 or 1.
  if (busy && busy_depth_ == 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_depth_ = 1;
  } else if (!busy && busy_depth_ > 0) {
    QApplication::restoreOverrideCursor();
    busy_depth_ = 0;
  }
}

void QtBackend::RunAside(const std::function<void()>& work) {
  // The windows are painted and moved by a loop that leaves the person's
  // input queued, until the worker asks it to end.
  QEventLoop loop;
  std::exception_ptr failure;
  // An exception in work is caught on the worker thread and rethrown on the calling thread after
  // join.
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // The quit is queued to the loop's thread; if the work ends before exec starts, the quit is
    // still delivered once the loop runs.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Keys and clicks stay in the queue until the loop ends, so the person cannot act on the windows
  // while the work runs.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

int QtBackend::PixelsPerUnit() const { return pixels_per_unit_; }

int QtBackend::TextWidth(const std::string& family, int points, const std::string& text) const {
  // Measures the text's width in pixels using the same font that windows are drawn with.
  return QFontMetrics(WindowFont(family, points)).horizontalAdvance(ToQt(text));
}

bool DesktopAvailable(std::string* why) {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  // Only the environment is checked; any non-empty QT_QPA_PLATFORM counts as a desktop.
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
  if (why) {
    *why = "vaultara: no desktop to show windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  return false;
}

namespace {

// What Qt says while the application starts, held back: a start that fails
// is told in one line of the program's own, a start that works passes it on.
struct StartMessages {
  static inline std::string hint;
  static inline std::string first_warning;
  static inline std::vector<std::pair<QtMsgType, QString>> held;
  static inline QtMessageHandler previous = nullptr;

  static void Take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Messages that are not fatal are held back, and the first warning or worse is kept as the
    // reason to report.
    if (type != QtFatalMsg) {
      if (first_warning.empty() && type >= QtWarningMsg) first_warning = message.toStdString();
      (void)context;
      held.emplace_back(type, message);
      return;
    }
    // Qt gives up on its display ("could not connect to display :9") and
    // would abort with a page about plugins.
    std::string reason = first_warning;
    // When no warning came before, the first line of the fatal message becomes the reason.
    if (reason.empty()) reason = message.toStdString().substr(0, message.indexOf('\n'));
    std::fprintf(stderr, "vaultara: the desktop cannot be reached (%s)%s\n", reason.c_str(),
                 hint.c_str());
    std::fflush(stderr);
    // _Exit ends the process at once, before Qt's own abort, without running exit handlers or
    // destructors.
    std::_Exit(1);
  }
};

}  // namespace

int RunOnDesktop(int argc, char** argv, const std::function<int()>& program,
                 const std::string& hint) {
  std::string why;
  if (!DesktopAvailable(&why)) {
    std::fprintf(stderr, "%s%s\n", why.c_str(), hint.c_str());
    return 1;
  }
  StartMessages::hint = hint;
  // The handler is installed only while QApplication is being constructed.
  StartMessages::previous = qInstallMessageHandler(StartMessages::Take);
  QApplication application(argc, argv);
  qInstallMessageHandler(StartMessages::previous);
  // After a successful start, the held messages are passed on in their original order, to the
  // previous handler or else to stderr.
  for (const auto& [type, message] : StartMessages::held) {
    if (StartMessages::previous != nullptr) {
      StartMessages::previous(type, QMessageLogContext(), message);
    } else {
      std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
  }
  StartMessages::held.clear();
  return program();
}

}  // namespace vaultara::ui::qt
