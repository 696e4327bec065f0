#include "ui/qt/window_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "platform/code_page.h"
#include "ui/control.h"
#include "ui/key_codes.h"
#include "ui/qt/keys.h"
#include "ui/qt/list_view.h"
#include "ui/qt/text.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace vaultara::ui::qt {

namespace {

// A caption with its hot key underlined, as rich text that registers no
// shortcut of Qt's own (the engine handles the hot keys).
// A button's icon: the style's own arrow for a down arrow, else the picture
// in the file the name gives (none when it cannot be read).
// An icon drawn for a theme name the desktop's theme does not have: a few
// strokes in the palette's text colour, enough to tell the buttons apart.
QIcon DrawnIcon(const QString& name) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = QApplication::palette().color(QPalette::WindowText);
  painter.setPen(QPen(ink, 2.5));
  auto page = [&] {
    painter.drawPolygon(QPolygonF({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}}));
  };
  if (name == "document-new") {
    page();
    painter.drawLine(QPointF(16, 12), QPointF(16, 24));
    painter.drawLine(QPointF(10, 18), QPointF(22, 18));
  } else if (name == "document-properties") {
    page();
    for (int y : {12, 18, 24}) painter.drawLine(QPointF(11, y), QPointF(22, y));
  } else if (name == "edit-delete") {
    painter.setPen(QPen(QColor(190, 30, 30), 4));
    painter.drawLine(QPointF(7, 7), QPointF(25, 25));
    painter.drawLine(QPointF(25, 7), QPointF(7, 25));
  } else if (name == "contact-new") {
    painter.drawEllipse(QPointF(16, 10), 6, 6);
    painter.drawArc(QRectF(5, 18, 22, 20), 0, 180 * 16);
  } else if (name == "dialog-password") {
    painter.drawEllipse(QPointF(10, 16), 6, 6);
    painter.drawLine(QPointF(16, 16), QPointF(29, 16));
    painter.drawLine(QPointF(25, 16), QPointF(25, 22));
    painter.drawLine(QPointF(29, 16), QPointF(29, 21));
  } else if (name == "internet-web-browser") {
    painter.drawEllipse(QPointF(16, 16), 12, 12);
    painter.drawEllipse(QPointF(16, 16), 5, 12);
    painter.drawLine(QPointF(4, 16), QPointF(28, 16));
  } else if (name == "edit-find") {
    painter.drawEllipse(QPointF(13, 13), 8, 8);
    painter.setPen(QPen(ink, 4));
    painter.drawLine(QPointF(19, 19), QPointF(28, 28));
  } else if (name == "system-lock-screen") {
    // A padlock.
    painter.drawRect(QRectF(7, 15, 18, 14));
    painter.drawArc(QRectF(10, 4, 12, 20), 0, 180 * 16);
    painter.drawLine(QPointF(10, 14), QPointF(10, 15));
    painter.drawLine(QPointF(22, 14), QPointF(22, 15));
  } else {
    painter.drawText(picture.rect(), Qt::AlignCenter, name.left(1).toUpper());
  }
  return QIcon(picture);
}

QIcon IconNamed(const std::string& name) {
  if (name == icon::kDownArrow) return QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
  if (name.rfind(icon::kThemePrefix, 0) == 0) {
    const QString theme = QString::fromStdString(name.substr(std::strlen(icon::kThemePrefix)));
    const QIcon themed = QIcon::fromTheme(theme);
    return themed.isNull() ? DrawnIcon(theme) : themed;
  }
  const QPixmap picture(QString::fromStdString(platform::Utf8FromProgramText(name)));
  return picture.isNull() ? QIcon() : QIcon(picture);
}

QString Underlined(const std::string& text) {
  QString out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      QString ch = ToQt(std::string(1, text[i])).toHtmlEscaped();
      out += text[i] == '&' ? ch : "<u>" + ch + "</u>";
      continue;
    }
    out += ToQt(std::string(1, text[i])).toHtmlEscaped();
  }
  return out;
}

Qt::Alignment AlignmentOf(uint32_t settings, Qt::Alignment kind_default) {
  switch (settings & setting::kAlignMask) {
    case setting::kAlignLeft:
      return Qt::AlignLeft;
    case setting::kAlignRight:
    case setting::kAlignDecimal:
      return Qt::AlignRight;
    case setting::kAlignCentre:
      return Qt::AlignHCenter;
    default:
      return kind_default;
  }
}

// The size a control takes when its declaration leaves it to the engine,
// in dialog units.
QSize DefaultSize(const Control& c) {
  switch (c.kind) {
    case ControlKind::kEntry:
    case ControlKind::kCombo:
      return {100, 12};
    case ControlKind::kButton:
      return {50, 14};
    case ControlKind::kList:
      return {100, 80};
    case ControlKind::kTextBox:
      return {160, 40};
    case ControlKind::kSheet:
      return {200, 120};
    case ControlKind::kImage:
    case ControlKind::kRegion:
      return {32, 32};
    default:
      return {std::max<int>(8, static_cast<int>(CaptionOf(c.text).size()) * 4 + 4), 10};
  }
}

// A tab bar that asks the engine before it changes tab.
class SheetTabs : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
};

bool IsInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowView::WindowView(Window& window, QWidget* parent_view) : window_(&window) {
  const WindowDeclaration& frame = window.Frame();
  font_ = WindowFont(frame.font, frame.font_size);
  setFont(font_);
  units_ = UnitsOf(font_);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  installEventFilter(this);
  Build();

  // Where the declaration leaves the position, the window is centred on the
  // window it was opened from, or on the screen.
  adjustSize();
  QSize size = this->size();
  QRect around = parent_view ? parent_view->frameGeometry() : QRect();
  if (around.isEmpty()) {
    QScreen* screen = QApplication::primaryScreen();
    around = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  }
  QPoint at = around.center() - QPoint(size.width() / 2, size.height() / 2);
  if (frame.x != kAuto) at.setX(around.left() + units_.X(frame.x));
  if (frame.y != kAuto) at.setY(around.top() + units_.Y(frame.y));
  move(at);
  Sync();
}

WindowView::~WindowView() = default;

void WindowView::Build() {
  Window& w = *window_;
  parts_.assign(w.ControlCount() + 1, Part{});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A resizable window grows from its declared size; any other keeps it.
  layout->setSizeConstraint(w.Resizable() ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
  for (int n = 1; n <= w.ControlCount(); ++n) {
    if (w.Find(n)->kind == ControlKind::kMenu) {
      menu_bar_ = new QMenuBar(this);
      layout->setMenuBar(menu_bar_);
      BuildMenus(menu_bar_);
      break;
    }
  }
  client_ = new QWidget(this);
  layout->addWidget(client_);
  Watch(client_, 0);

  int next_y = 4;
  QRect extent;
  for (int n = 1; n <= w.ControlCount(); ++n) {
    const Control& c = *w.Find(n);
    if (c.kind == ControlKind::kMenu || c.kind == ControlKind::kMenuItem ||
        c.kind == ControlKind::kTab) {
      continue;
    }
    QSize fallback = DefaultSize(c);
    int x = c.x == kAuto ? 4 : c.x;
    int y = c.y == kAuto ? next_y : c.y;
    int width = c.width == kAuto ? fallback.width() : c.width;
    int height = c.height == kAuto ? fallback.height() : c.height;
    if (c.kind == ControlKind::kCombo) height = 12;  // the declared height is its list's
    next_y = y + height + 3;
    QRect r(units_.X(x), units_.Y(y), units_.X(width), units_.Y(height));
    extent = extent.united(r);
    Part& p = parts_[n];
    switch (c.kind) {
      case ControlKind::kPrompt:
      case ControlKind::kString:
      case ControlKind::kVariableString: {
        p.label = new QLabel(client_);
        p.label->setTextFormat(c.kind == ControlKind::kPrompt ? Qt::RichText : Qt::PlainText);
        p.label->setAlignment(AlignmentOf(c.settings, Qt::AlignLeft) | Qt::AlignTop);
        p.widget = p.label;
        break;
      }
      case ControlKind::kImage: {
        p.label = new QLabel(client_);
        QPixmap picture(QString::fromStdString(platform::Utf8FromProgramText(c.text)));
        if (!picture.isNull()) {
          p.label->setPixmap(
              picture.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
          p.label->setFrameShape(QFrame::Box);
        }
        p.widget = p.label;
        break;
      }
      case ControlKind::kRegion:
        p.widget = new QWidget(client_);
        p.widget->setCursor(Qt::PointingHandCursor);
        break;
      case ControlKind::kEntry:
      case ControlKind::kCombo: {
        p.edit = new QLineEdit(client_);
        p.edit->setAlignment(AlignmentOf(c.settings, Qt::AlignLeft));
        p.edit->setReadOnly(c.ReadOnly());
        // A masked entry shows the engine's placeholders: the password itself
        // never reaches Qt's buffers.
        p.widget = p.edit;
        if (c.kind == ControlKind::kCombo) {
          QRect edit_rect = r.adjusted(0, 0, -r.height(), 0);
          p.arrow = new QToolButton(client_);
          p.arrow->setArrowType(Qt::DownArrow);
          p.arrow->setFocusPolicy(Qt::NoFocus);
          p.arrow->setObjectName(QString("arrow%1").arg(n));
          p.arrow->setGeometry(edit_rect.right() + 1, r.top(), r.height(), r.height());
          Watch(p.arrow, n);
          r = edit_rect;
          // The list opens over whatever lies below, past the window's edge
          // too, as a desktop's own combo box does.
          p.list = new ListView(*this, n, this);
          p.list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
          p.list->setObjectName(QString("drop%1").arg(n));
          p.list->resize(r.width() + r.height(), units_.Y(c.list->Height()) + 2);
          p.drop_at = QPoint(r.left(), r.bottom() + 1);
          p.list->hide();
        }
        break;
      }
      case ControlKind::kButton: {
        p.button = new QPushButton(client_);
        p.widget = p.button;
        if (!c.icon.empty()) p.button->setIcon(IconNamed(c.icon));
        break;
      }
      case ControlKind::kList:
        p.list = new ListView(*this, n, client_);
        p.widget = p.list;
        // The horizontal bar goes below the rows the declared height holds,
        // so that it covers none of them.
        if (c.list->hscroll)
          r.setHeight(r.height() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        break;
      case ControlKind::kTextBox: {
        p.text = new QPlainTextEdit(client_);
        p.text->setReadOnly(c.ReadOnly());
        p.text->setVerticalScrollBarPolicy(c.settings & setting::kVScroll ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAsNeeded);
        p.text->setHorizontalScrollBarPolicy(
            c.settings & setting::kHScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        p.text->setLineWrapMode(c.settings & setting::kHScroll ? QPlainTextEdit::NoWrap
                                                               : QPlainTextEdit::WidgetWidth);
        p.widget = p.text;
        Watch(p.text->viewport(), n);
        break;
      }
      case ControlKind::kSheet: {
        p.page = new QFrame(client_);
        static_cast<QFrame*>(p.page)->setFrameShape(QFrame::StyledPanel);
        p.tabs = new SheetTabs(p.page->parentWidget());
        p.tabs->setDrawBase(false);
        p.tabs->setFocusPolicy(Qt::NoFocus);
        for (int t = n + 1; t <= w.ControlCount(); ++t) {
          const Control& tab = *w.Find(t);
          if (tab.parent != n || tab.kind != ControlKind::kTab) continue;
          parts_[t].tab_index = p.tabs->addTab(ToQt(CaptionOf(tab.text)));
          parts_[t].tabs = p.tabs;
        }
        int bar = p.tabs->sizeHint().height();
        p.tabs->setGeometry(r.left(), r.top(), r.width(), bar);
        p.page->setGeometry(r.adjusted(0, bar - 1, 0, 0));
        Watch(p.tabs, n);
        Watch(p.page, n);
        p.widget = p.page;
        break;
      }
      default:
        break;
    }
    if (!p.widget) continue;
    p.widget->setGeometry(r);
    p.widget->setFocusPolicy(Qt::NoFocus);
    if (!c.tip.empty()) p.widget->setToolTip(ToQt(c.tip));
    Watch(p.widget, n);
  }
  // The sheets' bars go over their pages; the drop-down lists over everything.
  for (Part& p : parts_) {
    if (p.tabs && p.page) p.tabs->raise();
  }
  for (int n = 1; n < static_cast<int>(parts_.size()); ++n) {
    if (parts_[n].list && parts_[n].edit) parts_[n].list->raise();
  }
  const WindowDeclaration& frame = w.Frame();
  int width = frame.width > 0 ? units_.X(frame.width) : extent.right() + units_.X(4);
  int height = frame.height > 0 ? units_.Y(frame.height) : extent.bottom() + units_.Y(4);
  if (w.Resizable()) {
    client_->setMinimumSize(std::max(width, 40), std::max(height, 20));
    client_->resize(units_.X(frame.width), units_.Y(frame.height));
  } else {
    client_->setFixedSize(std::max(width, 40), std::max(height, 20));
  }
}

void WindowView::BuildMenus(QMenuBar* bar) {
  Window& w = *window_;
  QMenu* help_menu = nullptr;
  for (int n = 1; n <= w.ControlCount(); ++n) {
    const Control& c = *w.Find(n);
    Part& p = parts_[n];
    // Menus keep Qt's own "&": Alt with the letter opens them, as on any
    // desktop; choosing an item goes to the engine.
    QString title = ToQt(c.text);
    if (c.kind == ControlKind::kMenu) {
      if (c.parent && parts_[c.parent].menu) {
        p.menu = parts_[c.parent].menu->addMenu(title);
      } else if (help_menu != nullptr) {
        // The Help menu stays at the end of the bar, where desktops put it,
        // whatever menus a window declares after it.
        p.menu = new QMenu(title, bar);
        bar->insertMenu(help_menu->menuAction(), p.menu);
      } else {
        p.menu = bar->addMenu(title);
        if (CaptionOf(c.text) == "Help") help_menu = p.menu;
      }
      p.action = p.menu->menuAction();
    } else if (c.kind == ControlKind::kMenuItem && c.parent && parts_[c.parent].menu) {
      if (CaptionOf(c.text).empty() || c.text == "-") {
        p.action = parts_[c.parent].menu->addSeparator();
        continue;
      }
      p.action = parts_[c.parent].menu->addAction(title);
      if (!c.tip.empty()) p.action->setToolTip(ToQt(c.tip));
      QObject::connect(p.action, &QAction::triggered,
                       [this, n] { Input([n](Window& w) { w.Click(n); }); });
    }
  }
}

void WindowView::Watch(QWidget* widget, int control) {
  watched_[widget] = control;
  widget->installEventFilter(this);
}

QWidget* WindowView::ControlWidget(int control) const {
  if (control == 0) return client_;
  if (control < 1 || control >= static_cast<int>(parts_.size())) return nullptr;
  const Part& p = parts_[control];
  if (p.tabs && !p.page) return p.tabs;  // a tab: its sheet's bar
  if (p.menu) return p.menu;
  if (p.page) return p.tabs;
  return p.widget ? p.widget : (p.list ? static_cast<QWidget*>(p.list) : nullptr);
}

void WindowView::Detach() {
  window_ = nullptr;
  hide();
}

void WindowView::Input(const std::function<void(Window&)>& input) {
  if (!window_ || !window_->IsOpen()) return;
  if (!window_->TakesInput()) {
    window_->engine().Beep();  // a modal window is over this one
    return;
  }
  input(*window_);
  if (window_) Sync();
}

bool WindowView::OnScreen(int control) const {
  const Window& w = *window_;
  if (!w.Visible(control)) return false;
  for (const Control* c = w.Find(control); c && c->parent; c = w.Find(c->parent)) {
    if (c->kind != ControlKind::kTab) continue;
    const Control* sheet = w.Find(c->parent);
    if (sheet && sheet->selected_tab != c->number) return false;
  }
  return true;
}

void WindowView::Sync() {
  if (!window_ || syncing_) return;
  syncing_ = true;
  // Out of sight while the program is locked, and back as it was.
  if (window_->Concealed() != concealed_) {
    concealed_ = window_->Concealed();
    setVisible(!concealed_);
    if (!concealed_ && window_->engine().Current() == window_) {
      raise();
      activateWindow();
    }
  }
  setWindowTitle(ToQt(window_->Shows(0)));
  if (window_->Resizable()) {
    // A size the program gave the window (one remembered from the last run).
    const QSize wanted(units_.X(window_->Frame().width), units_.Y(window_->Frame().height));
    if (units_.UnitsOfX(client_->width()) != window_->Frame().width ||
        units_.UnitsOfY(client_->height()) != window_->Frame().height) {
      resize(size() + (wanted - client_->size()));
    }
  }
  for (int n = 1; n < static_cast<int>(parts_.size()); ++n) SyncPart(n);
  if (window_->engine().Current() == window_) {
    QWidget* target = this;
    if (int focus = window_->FocusedControl()) {
      const Part& p = parts_[focus];
      if (p.edit) target = p.edit;
      if (p.text) target = p.text;
      if (p.list && !p.edit) target = p.list;
      if (p.button) target = p.button;
      if (!target->isVisible()) target = this;
    }
    // As a keyboard's move, so that the style marks the focused button.
    if (focusWidget() != target) target->setFocus(Qt::TabFocusReason);
  }
  syncing_ = false;
}

void WindowView::SyncPart(int n) {
  Window& w = *window_;
  const Control& c = *w.Find(n);
  Part& p = parts_[n];
  bool shown = OnScreen(n);
  bool enabled = !c.disabled;
  if (p.action) {
    p.action->setVisible(!c.hidden);
    p.action->setEnabled(enabled);
    if (c.kind == ControlKind::kMenuItem && !p.action->isSeparator())
      p.action->setText(ToQt(c.text));
  }
  if (p.tab_index >= 0 && p.tabs) {
    // Each of these lays the bar out again, which posts events, even when
    // nothing changes: set as the window waits, they would keep it from
    // ever waiting (a busy loop at full processor).
    const QString caption = ToQt(CaptionOf(c.text));
    if (p.tabs->tabText(p.tab_index) != caption) p.tabs->setTabText(p.tab_index, caption);
    if (p.tabs->isTabVisible(p.tab_index) == c.hidden)
      p.tabs->setTabVisible(p.tab_index, !c.hidden);
    if (p.tabs->isTabEnabled(p.tab_index) != enabled) p.tabs->setTabEnabled(p.tab_index, enabled);
  }
  if (p.widget) {
    p.widget->setVisible(shown);
    p.widget->setEnabled(enabled);
  }
  const bool placed = c.x != kAuto && c.y != kAuto && c.width != kAuto && c.height != kAuto;
  if (placed && p.widget && !p.arrow && !p.tabs &&
      (c.kind == ControlKind::kList || w.Resizable())) {
    // A control the program moved or resized.
    QRect r(units_.X(c.x), units_.Y(c.y), units_.X(c.width), units_.Y(c.height));
    if (c.kind == ControlKind::kList && c.list->hscroll)
      r.setHeight(r.height() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (p.widget->geometry() != r) p.widget->setGeometry(r);
  }
  if (placed && p.tabs && p.page && w.Resizable()) {
    // A sheet: its bar and the page below it.
    QRect r(units_.X(c.x), units_.Y(c.y), units_.X(c.width), units_.Y(c.height));
    const int bar = p.tabs->sizeHint().height();
    if (p.tabs->geometry() != QRect(r.left(), r.top(), r.width(), bar)) {
      p.tabs->setGeometry(r.left(), r.top(), r.width(), bar);
      p.page->setGeometry(r.adjusted(0, bar - 1, 0, 0));
    }
  }
  if (p.label) {
    if (c.kind == ControlKind::kPrompt) {
      p.label->setText(Underlined(c.text));
    } else if (c.kind != ControlKind::kImage) {
      p.label->setText(ToQt(w.Shows(n)));
    }
  }
  if (p.button) {
    // The caption keeps its "&" for the underline; the shortcut Qt would
    // make of it is dropped, since the engine presses buttons by hot key.
    p.button->setText(ToQt(c.text));
    if (!p.button->shortcut().isEmpty()) p.button->setShortcut(QKeySequence());
    if (p.button->isDefault() != (w.DefaultButton() == n))
      p.button->setDefault(!p.button->isDefault());
  }
  if (p.edit) {
    const std::string shown_text = w.Shows(n);
    QString text = ToQt(shown_text);
    if (p.edit->text() != text) p.edit->setText(text);
    // The engine places the caret by byte, the edit by character.
    const int caret = QtOffset(shown_text, c.caret);
    const int start = QtOffset(shown_text, c.sel_start);
    if (caret != start) {
      if (p.edit->selectionStart() != std::min(start, caret) || p.edit->cursorPosition() != caret)
        p.edit->setSelection(start, caret - start);
    } else {
      if (p.edit->hasSelectedText()) p.edit->deselect();
      if (p.edit->cursorPosition() != caret) p.edit->setCursorPosition(caret);
    }
    if (p.arrow) {
      p.arrow->setVisible(shown);
      p.arrow->setEnabled(enabled);
    }
    if (p.list) {
      if (shown && c.dropped) p.list->move(client_->mapToGlobal(p.drop_at));
      p.list->setVisible(shown && c.dropped);
      if (c.dropped) p.list->raise();
    }
  }
  if (p.text) {
    // The engine keeps lines ending in CR LF; the editor counts one
    // character per line break.
    std::string shown_text = w.Shows(n);
    QString text;
    int caret = 0, start = 0;
    int count = 0;
    // A character of UTF-8 text is its lead byte with the continuation
    // bytes after it, converted whole; the editor counts UTF-16 units.
    const bool utf8 = platform::ProgramTextEncoding() == platform::TextEncoding::kUtf8;
    for (size_t i = 0; i <= shown_text.size();) {
      if (i == c.caret) caret = count;
      if (i == c.sel_start) start = count;
      if (i == shown_text.size()) break;
      size_t end = i + 1;
      while (utf8 && end < shown_text.size() &&
             (static_cast<unsigned char>(shown_text[end]) & 0xC0) == 0x80) {
        ++end;
      }
      if (shown_text[i] != '\r') {
        const QString character = ToQt(shown_text.substr(i, end - i));
        text += character;
        count += static_cast<int>(character.size());
      }
      i = end;
    }
    if (p.text->toPlainText() != text) p.text->setPlainText(text);
    // Setting even the same cursor repaints, which would keep the waiting
    // window busy for ever.
    QTextCursor cursor = p.text->textCursor();
    if (cursor.anchor() != start || cursor.position() != caret) {
      cursor.setPosition(start);
      cursor.setPosition(caret, QTextCursor::KeepAnchor);
      p.text->setTextCursor(cursor);
    }
  }
  if (p.tabs && p.page) {
    int index = 0;
    for (int t = n + 1; t < static_cast<int>(parts_.size()); ++t) {
      if (parts_[t].tabs == p.tabs && !parts_[t].page && t == c.selected_tab) {
        index = parts_[t].tab_index;
      }
    }
    p.tabs->setCurrentIndex(index);
    p.tabs->setVisible(shown);
    p.tabs->setEnabled(enabled);
  }
  if (p.list) p.list->Sync();
}

bool WindowView::Key(QKeyEvent* event) {
  if (event->type() != QEvent::KeyPress) return true;
  Qt::KeyboardModifiers modifiers = event->modifiers();
  QString text = event->text();
  // A character beyond the first plane comes as a surrogate pair: its code
  // point says whether it prints.
  bool printable = !text.isEmpty() && QChar::isPrint(text.toUcs4().front()) &&
                   !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
  if (printable) {
    std::optional<std::string> typed = platform::ProgramTextFromUtf8(text.toStdString());
    if (!typed) {
      // Nothing is stored that the program's character set cannot hold.
      if (window_) window_->engine().Beep();
      return true;
    }
    Input([&](Window& w) { w.TypeText(*typed); });
    return true;
  }
  int code = EngineKeyCode(event->key(), modifiers);
  if (code) Input([code](Window& w) { w.PressKey(code); });
  return true;
}

bool WindowView::Mouse(int control, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      pressed_control_ = control;
      pressed_button_ = mouse->button();
      return true;
    case QEvent::MouseButtonDblClick:
      swallow_release_ = true;
      if (mouse->button() == Qt::LeftButton && control) {
        const Part& p = parts_[static_cast<size_t>(control)];
        if (p.text != nullptr) {
          // A text box says which of its lines was double-clicked.
          const int line = p.text->cursorForPosition(mouse->pos()).blockNumber();
          Input([control, line](Window& w) { w.DoubleClickLine(control, line); });
        } else {
          Input([control](Window& w) { w.DoubleClick(control); });
        }
      }
      return true;
    case QEvent::MouseButtonRelease: {
      bool same = pressed_control_ == control && pressed_button_ == mouse->button();
      pressed_control_ = 0;
      if (swallow_release_) {
        swallow_release_ = false;
        return true;
      }
      if (!same || control == 0) return true;
      int button = EngineMouseButton(mouse->button());
      Input([control, button](Window& w) { w.Click(control, button); });
      return true;
    }
    default:
      return false;
  }
}

void WindowView::ClientResized() {
  if (!window_ || !window_->Resizable() || syncing_) return;
  const int width = units_.UnitsOfX(client_->width());
  const int height = units_.UnitsOfY(client_->height());
  const WindowDeclaration& frame = window_->Frame();
  if (width == frame.width && height == frame.height) return;
  // A size the program set is no input of the person's: taken as it comes.
  window_->Resize(width, height);
  Sync();
}

bool WindowView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    ClientResized();
    return false;
  }
  // Input that arrives while the window still has events to deliver waits
  // until the program has seen them, as it would at a person's pace: a
  // double click's second press comes after what its first click did.
  if (IsInput(event) && window_ && window_->TakesInput() && window_->Pending() &&
      window_->Running()) {
    QCoreApplication::postEvent(watched, event->clone());
    return true;
  }
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return Key(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
      auto* im = static_cast<QInputMethodEvent*>(event);
      if (!im->commitString().isEmpty()) {
        std::optional<std::string> typed =
            platform::ProgramTextFromUtf8(im->commitString().toStdString());
        if (!typed) {
          if (window_) window_->engine().Beep();
        } else {
          Input([&](Window& w) { w.TypeText(*typed); });
        }
      }
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto it = watched_.find(watched);
      // Lists take their own mouse: rows, edges and the scroll bar.
      if (it == watched_.end() || dynamic_cast<ListView*>(watched)) return false;
      int control = it->second;
      const Part& p = control ? parts_[control] : Part{};
      // A combo's arrow opens and closes its list.
      if (p.arrow == watched) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          Input([control](Window& w) { w.ToggleDropDown(control); });
        }
        return true;
      }
      // Sheets: the press is the tab bar's, mapped to the tab.
      if (p.tabs && p.page && watched == p.tabs) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
          int index = p.tabs->tabAt(mouse->position().toPoint());
          for (int t = control + 1; t < static_cast<int>(parts_.size()); ++t) {
            if (index >= 0 && parts_[t].tabs == p.tabs && !parts_[t].page &&
                parts_[t].tab_index == index) {
              Input([t](Window& w) { w.ChooseTab(t); });
            }
          }
        }
        return true;
      }
      return Mouse(control, event);
    }
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

void WindowView::keyPressEvent(QKeyEvent* event) { Key(event); }

void WindowView::closeEvent(QCloseEvent* event) {
  if (!window_) {
    event->accept();
    return;
  }
  // The close box asks the program, which may refuse; the engine closes.
  event->ignore();
  Input([](Window& w) { w.PressCloseBox(); });
}

}  // namespace vaultara::ui::qt
