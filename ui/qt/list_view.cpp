/*
 * Draws a list control from the engine's ListControl state and sends mouse, wheel, scroll-bar and
 * tooltip events back to the engine through WindowView::Input. All geometry comes from the
 * window's dialog units. A column's left edge is the sum of the visible columns' widths before it,
 * and rows follow the header band at one fixed height. RowAt, EdgeAt and TreeBoxRect run this
 * geometry backwards to find what the pointer is over. Sync carries changes from the engine to the
 * widget: it copies ranges and positions into the two bars while syncing_ is set, so the bars' own
 * signals are not sent back as input, and it repaints only when the Shown() text changes. A column
 * is resized in three steps: a press on its edge, a dashed line drawn while dragging, and one
 * DragColumnEdge call on release.
 */
#include "ui/qt/list_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/code_page.h"
#include "ui/control.h"
#include "ui/list_control.h"
#include "ui/qt/keys.h"
#include "ui/qt/text.h"
#include "ui/qt/window_view.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace vaultara::ui::qt {

namespace {

constexpr int kFrame = 1;  // the list's border, in pixels

// A colour number as the program stores it: red in the low byte, -1 for
// none.
bool ColourOf(int64_t value, QColor* colour) {
  // A negative value leaves *colour untouched, so paintEvent keeps the palette colour it put there
  // first; 0x0000FF gives red 255, green 0, blue 0.
  if (value < 0) return false;
  *colour = QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  return true;
}

// Decimal alignment is drawn right-aligned; any other value that is not right or centre is drawn
// left-aligned.
Qt::Alignment AlignmentOf(Alignment alignment) {
  switch (alignment) {
    case Alignment::kRight:
    case Alignment::kDecimal:
      return Qt::AlignRight;
    case Alignment::kCentre:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// The cell rectangle narrowed by the indent on the side the alignment
// measures it from (the centre moves by it).
QRect Indented(QRect cell, Alignment alignment, int indent) {
  switch (alignment) {
    case Alignment::kRight:
    case Alignment::kDecimal:
      return cell.adjusted(0, 0, -indent, 0);
    case Alignment::kCentre:
      // The whole rectangle shifts right by the indent, so a centred text moves by the full
      // indent, not by half of it.
      return cell.translated(indent, 0);
    default:
      return cell.adjusted(indent, 0, 0, 0);
  }
}

}  // namespace

ListView::ListView(WindowView& view, int control, QWidget* parent)
    : QWidget(parent), view_(view), control_(control) {
  // paintEvent fills the whole widget before drawing anything, so Qt does not need to clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Neither the list nor its bars take keyboard focus, so no key presses go to Qt's own scroll-bar
  // key handling.
  setFocusPolicy(Qt::NoFocus);
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setFocusPolicy(Qt::NoFocus);
  QObject::connect(bar_, &QScrollBar::actionTriggered,
                   [this](int action) { OnScrollAction(action); });
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  hbar_->setFocusPolicy(Qt::NoFocus);
  hbar_->hide();
  // Positions here count whole columns; syncing_ stops the setValue in SyncBars from coming back
  // as engine input.
  QObject::connect(hbar_, &QScrollBar::valueChanged, [this](int position) {
    if (syncing_) return;
    view_.Input([this, position](Window& w) { w.ScrollColumns(control_, position); });
  });
  // During the drag, moves arrive through OnScrollAction as kThumbDragged; on release the final
  // position is sent once more as kThumbReleased.
  QObject::connect(bar_, &QScrollBar::sliderReleased, [this] {
    int position = bar_->sliderPosition();
    view_.Input([this, position](Window& w) {
      w.ScrollBar(control_, ScrollAction::kThumbReleased, position);
    });
  });
}

const ListControl* ListView::List() const {
  // This is null when the view has no window, and the geometry helpers then return -1, 0 or an
  // empty rectangle.
  return view_.window() ? view_.window()->List(control_) : nullptr;
}

const DialogUnits& ListView::Units() const { return view_.units(); }

int ListView::RowHeight() const {
  const ListControl* list = List();
  // With a line_height of 13 and two lines per row, a row is 26 pixels high; without a list, a row
  // is one line high.
  return view_.units().line_height * (list ? list->Layout().LinesPerRow() : 1);
}

int ListView::HeaderHeight() const {
  const ListControl* list = List();
  return list ? list->Layout().HeaderLines() * view_.units().line_height : 0;
}

int ListView::ContentWidth() const {
  // isVisibleTo is used instead of isVisible, so the width is right even before the widget itself
  // is shown.
  return width() - 2 * kFrame - (bar_->isVisibleTo(this) ? bar_->width() : 0);
}

int ListView::ContentBottom() const {
  return height() - kFrame - (hbar_->isVisibleTo(this) ? hbar_->height() : 0);
}

// Visible columns are laid side by side in VisibleColumns order, starting at the frame's inner
// edge, and a negative width counts as zero. With pixel widths 60 and 45, the second column starts
// at 1 + 60 = 61. A column that is not shown gives -1.
int ListView::ColumnLeft(int column) const {
  const ListControl* list = List();
  if (!list) return -1;
  int x = kFrame;
  for (size_t i : list->VisibleColumns()) {
    if (static_cast<int>(i) == column) return x;
    x += view_.units().X(std::max(list->Layout().columns[i].width, 0));
  }
  return -1;
}

int ListView::ColumnRight(int column) const {
  const ListControl* list = List();
  int left = ColumnLeft(column);
  if (left < 0) return -1;
  // list cannot be null here, because ColumnLeft returns -1 when there is no list.
  return left + view_.units().X(std::max(list->Layout().columns[column].width, 0));
}

QRect ListView::RowRect(int visible_row) const {
  // visible_row counts from the first row shown, not from the first row of the list; the engine's
  // scroll position decides which rows those are.
  int top = kFrame + HeaderHeight() + visible_row * RowHeight();
  return QRect(kFrame, top, ContentWidth(), RowHeight());
}

QRect ListView::TreeBoxRect(int visible_row) const {
  const ListControl* list = List();
  if (!list) return {};
  std::vector<ListRowView> rows = list->VisibleRows();
  std::vector<size_t> columns = list->VisibleColumns();
  if (visible_row < 0 || visible_row >= static_cast<int>(rows.size())) return {};
  for (size_t k = 0; k < columns.size() && k < rows[visible_row].cells.size(); ++k) {
    const ListColumn& c = list->Layout().columns[columns[k]];
    if (!c.tree) continue;
    // One step of indent per level below the first; the box sits in the
    // step before the text.
    int64_t level = std::llabs(rows[visible_row].cells[k].tree_level);
    int step = view_.units().X(8);
    int left = ColumnLeft(static_cast<int>(columns[k])) + view_.units().X(c.indent) +
               static_cast<int>(std::max<int64_t>(level - 1, 0)) * step;
    QRect line = RowRect(visible_row);
    return QRect(left, line.top(), step, line.height());
  }
  // An empty rectangle is also returned when no visible column of the row is a tree column.
  return {};
}

int ListView::RowAt(int y) const {
  int top = kFrame + HeaderHeight();
  if (y < top) return -1;
  // The result is not checked against the number of rows. With a header 13 high and rows 13 high,
  // y = 40 gives (40 - 14) / 13 = 2. max(1, …) guards against a zero row height.
  return (y - top) / std::max(1, RowHeight());
}

int ListView::EdgeAt(int x) const {
  const ListControl* list = List();
  if (!list) return -1;
  for (size_t i : list->VisibleColumns()) {
    int right = ColumnRight(static_cast<int>(i));
    // Within three border widths of the edge.
    if (list->Layout().columns[i].resizable && std::abs(x - right) <= 3) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ListView::resizeEvent(QResizeEvent*) {
  // Both bars are as thick as the style's scroll-bar extent, and each is shortened by the other's
  // extent while the other shows, so the two do not overlap in the corner.
  int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  bool both = hbar_->isVisibleTo(this);
  bar_->setGeometry(width() - kFrame - extent, kFrame, extent,
                    height() - 2 * kFrame - (both ? extent : 0));
  hbar_->setGeometry(kFrame, height() - kFrame - extent,
                     width() - 2 * kFrame - (bar_->isVisibleTo(this) ? extent : 0), extent);
}

void ListView::Sync() {
  const ListControl* list = List();
  if (!list) return;
  // While the thumb is dragged it is the person's, not the engine's.
  if (!bar_->isSliderDown()) SyncBars(*list);
  // Comparing the text means that a change to any drawn value causes update(), and nothing else
  // does.
  std::string shown = Shown();
  if (shown != shown_) {
    shown_ = std::move(shown);
    update();
  }
}

void ListView::SyncBars(const ListControl& owner) {
  const ListControl* list = &owner;
  syncing_ = true;
  // The vertical bar shows when the list is declared with one, or for a drop-down that has more
  // rows than fit (Items()).
  bool wanted = list->vscroll || (list->dropdown && list->RowCount() > list->Items());
  bool was_wanted = bar_->isVisibleTo(this);
  bar_->setVisible(wanted);
  // Showing or hiding the bar changes the content width, so both bars are placed again at once
  // instead of waiting for a resize.
  if (was_wanted != wanted) resizeEvent(nullptr);
  bar_->setRange(0, list->ScrollMaximum());
  // In immediate mode a page is a fixed 10 steps; otherwise a page is the number of rows that fit,
  // at least 1.
  bar_->setPageStep(list->immediate ? 10 : std::max(1, list->Items()));
  bar_->setSliderPosition(list->ScrollPosition());
  bar_->setValue(list->ScrollPosition());
  // The horizontal bar is checked after the vertical one, and a change in either one places both
  // bars again.
  if (hbar_->isVisibleTo(this) != list->hscroll || bar_->isVisibleTo(this) != wanted) {
    hbar_->setVisible(list->hscroll);
    resizeEvent(nullptr);
  }
  hbar_->setRange(0, list->HorizontalMaximum());
  hbar_->setPageStep(1);
  hbar_->setValue(list->HorizontalPosition());
  // syncing_ is cleared only after every setter has run, because the bars' signals fire during
  // those calls and must be ignored.
  syncing_ = false;
}

std::string ListView::Shown() const {
  const ListControl* list = List();
  std::string shown;
  // A comma follows every number and a NUL byte follows every text, so neighbouring values cannot
  // blur together: "1,23," and "12,3," stay different.
  const auto add = [&shown](int64_t number) { shown += std::to_string(number) + ","; };
  add(list->ScrollPosition());
  add(list->HorizontalPosition());
  add(list->Items());
  add(list->Width());
  // The enabled state is included because paintEvent fills the background with the disabled colour
  // group when the list is disabled.
  add(isEnabled());
  add(hasFocus());
  for (const ListColumn& c : list->Layout().columns) add(c.width);
  for (const ListRowView& row : list->VisibleRows()) {
    shown += "\n";
    add(row.row);
    add(row.highlighted);
    add(row.marked);
    for (const ListCell& cell : row.cells) {
      shown += cell.text + '\0' + cell.tip + '\0';
      for (const int64_t colour : cell.colours) add(colour);
      add(cell.icon);
      add(cell.tree_level);
      add(cell.style);
    }
  }
  return shown;
}

void ListView::OnScrollAction(int action) {
  // Actions are ignored while SyncBars is moving the bar itself.
  if (syncing_) return;
  ScrollAction engine_action;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      engine_action = ScrollAction::kLineUp;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      engine_action = ScrollAction::kLineDown;
      break;
    case QAbstractSlider::SliderPageStepSub:
      engine_action = ScrollAction::kPageUp;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      engine_action = ScrollAction::kPageDown;
      break;
    case QAbstractSlider::SliderToMinimum:
      engine_action = ScrollAction::kTop;
      break;
    case QAbstractSlider::SliderToMaximum:
      engine_action = ScrollAction::kBottom;
      break;
    case QAbstractSlider::SliderMove:
      engine_action = ScrollAction::kThumbDragged;
      break;
    default:
      // Other slider actions send nothing to the engine.
      return;
  }
  int position = bar_->sliderPosition();
  view_.Input([&](Window& w) { w.ScrollBar(control_, engine_action, position); });
  // The thumb goes where the engine put it (in immediate mode, where the
  // program placed it), not where Qt would have moved it.
  const ListControl* list = List();
  if (list && engine_action != ScrollAction::kThumbDragged) {
    bar_->setSliderPosition(list->ScrollPosition());
  }
}

void ListView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  // The background and the 1-pixel frame in the Mid colour are drawn first; when there is no list,
  // nothing else is drawn.
  painter.fillRect(rect(),
                   pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
  painter.setPen(pal.color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const ListControl* list = List();
  if (!list) return;
  const ListFormat& layout = list->Layout();
  const DialogUnits& units = view_.units();
  std::vector<size_t> columns = list->VisibleColumns();
  int right_limit = kFrame + ContentWidth();
  // The clip keeps the header and rows off the frame and out from under the scroll bars.
  painter.setClipRect(QRect(kFrame, kFrame, ContentWidth(), ContentBottom() - kFrame));

  // The header band.
  int header = HeaderHeight();
  if (header > 0) {
    painter.fillRect(QRect(kFrame, kFrame, ContentWidth(), header), pal.color(QPalette::Button));
    for (size_t i : columns) {
      const ListColumn& c = layout.columns[i];
      QRect cell(ColumnLeft(static_cast<int>(i)), kFrame, units.X(std::max(c.width, 0)), header);
      // Columns are laid left to right, so once one starts past the right limit, every later one
      // does too.
      if (cell.left() >= right_limit) break;
      // A column wider than what shows of it has its heading placed in the
      // part that shows, so that a centred heading stays in sight.
      cell.setRight(std::min(cell.right(), right_limit - 1));
      Alignment alignment = c.header_alignment_given ? c.header_alignment : c.alignment;
      int indent = c.header_indent_given ? c.header_indent : c.indent;
      // A '|' in a heading starts a new line, for header bands more than one line high.
      QString text = ToQt(c.header).replace('|', '\n');
      painter.setPen(pal.color(QPalette::ButtonText));
      painter.drawText(Indented(cell, alignment, units.X(indent)).adjusted(2, 0, -2, 0),
                       AlignmentOf(alignment) | Qt::AlignVCenter, text);
      painter.setPen(pal.color(QPalette::Mid));
      painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }
    painter.setPen(pal.color(QPalette::Mid));
    // This is the header's bottom line, in its last pixel row just above the first list row.
    painter.drawLine(kFrame, kFrame + header - 1, right_limit, kFrame + header - 1);
  }

  // The rows.
  std::vector<ListRowView> rows = list->VisibleRows();
  // The highlight uses the Active colour group when the list holds the window's focus or is a
  // drop-down, and the Inactive group otherwise.
  bool focused = view_.window() && view_.window()->FocusedControl() == control_;
  for (size_t r = 0; r < rows.size(); ++r) {
    const ListRowView& row = rows[r];
    QRect line = RowRect(static_cast<int>(r));
    // On a row that is both highlighted and marked, the highlight fill wins.
    if (row.highlighted) {
      painter.fillRect(line,
                       pal.color(focused || list->dropdown ? QPalette::Active : QPalette::Inactive,
                                 QPalette::Highlight));
    } else if (row.marked) {
      painter.fillRect(line, pal.color(QPalette::AlternateBase));
    }
    for (size_t k = 0; k < columns.size() && k < row.cells.size(); ++k) {
      const ListColumn& c = layout.columns[columns[k]];
      const ListCell& cell = row.cells[k];
      QRect box(ColumnLeft(static_cast<int>(columns[k])), line.top(), units.X(std::max(c.width, 0)),
                line.height());
      if (box.left() >= right_limit) break;
      QColor foreground = pal.color(row.highlighted ? QPalette::HighlightedText : QPalette::Text);
      QColor background;
      // Colours 0 and 1 are the foreground and background of a normal row, and 2 and 3 those of a
      // highlighted row; a negative entry keeps the palette colour.
      if (ColourOf(cell.colours[row.highlighted ? 3 : 1], &background)) {
        painter.fillRect(box, background);
      }
      ColourOf(cell.colours[row.highlighted ? 2 : 0], &foreground);
      QRect text_box = Indented(box, c.alignment, units.X(c.indent));
      if (c.tree) {
        // A level's indent, and a box with "+" or "-" before a node.
        QRect step = TreeBoxRect(static_cast<int>(r));
        text_box.setLeft(step.right() + 1);
        int64_t level = std::llabs(cell.tree_level);
        int64_t next = r + 1 < rows.size() && k < rows[r + 1].cells.size()
                           ? std::llabs(rows[r + 1].cells[k].tree_level)
                           : 0;
        bool contracted = cell.tree_level < 0;
        // Levels 2 then 3 show "-", levels 2 then 2 show no box, and a negative level shows "+",
        // drawn as the horizontal stroke plus a vertical one.
        bool expanded = cell.tree_level > 0 && next > level;
        if (contracted || expanded) {
          // The box is at most 9 pixels, and smaller on rows less than 13 pixels high, so it keeps
          // 2 pixels of room above and below.
          int size = std::min(9, line.height() - 4);
          QRect sign(step.center().x() - size / 2, step.center().y() - size / 2, size, size);
          painter.setPen(foreground);
          painter.drawRect(sign);
          painter.drawLine(sign.left() + 2, sign.center().y(), sign.right() - 2, sign.center().y());
          if (contracted) {
            painter.drawLine(sign.center().x(), sign.top() + 2, sign.center().x(),
                             sign.bottom() - 2);
          }
        }
      }
      painter.setPen(foreground);
      painter.save();
      // Text is clipped to its own cell so that a long text does not spill into the next column.
      painter.setClipRect(box.intersected(QRect(kFrame, kFrame, ContentWidth(), ContentBottom())));
      painter.drawText(text_box.adjusted(1, 0, -1, 0), AlignmentOf(c.alignment) | Qt::AlignVCenter,
                       ToQt(cell.text));
      painter.restore();
      painter.setPen(pal.color(QPalette::Mid));
      if (c.underline) painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    }
  }

  // Right borders run down the whole list.
  painter.setPen(pal.color(QPalette::Mid));
  for (size_t i : columns) {
    if (!layout.columns[i].right_border) continue;
    // Right borders run the widget's full height, through the header band and the empty space
    // below the last row.
    int x = ColumnRight(static_cast<int>(i)) - 1;
    painter.drawLine(x, kFrame, x, height() - kFrame);
  }
  // While a column edge is being dragged, a dashed line marks where the edge will go.
  if (resizing_ >= 0) {
    painter.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DashLine));
    painter.drawLine(drag_x_, kFrame, drag_x_, height() - kFrame);
  }
}

void ListView::mousePressEvent(QMouseEvent* event) {
  int x = event->position().toPoint().x();
  int y = event->position().toPoint().y();
  // An edge drag can start only in the header band, or in the first row when the list has no
  // header.
  if (event->button() == Qt::LeftButton && y < kFrame + HeaderHeight() + RowHeight()) {
    int column = EdgeAt(x);
    if (column >= 0 && (y < kFrame + HeaderHeight() || HeaderHeight() == 0)) {
      resizing_ = column;
      drag_x_ = x;
      update();
      return;
    }
  }
  // Any other press only records the row and the button; the click is sent to the engine on
  // release.
  pressed_row_ = RowAt(y);
  pressed_button_ = event->button();
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
  int x = event->position().toPoint().x();
  if (resizing_ >= 0) {
    // The edge cannot be dragged to the left of its own column's left edge.
    drag_x_ = std::max(x, ColumnLeft(resizing_));
    update();
    return;
  }
  bool on_edge = EdgeAt(x) >= 0 && event->position().y() < kFrame + HeaderHeight() + RowHeight();
  setCursor(on_edge ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
  if (resizing_ >= 0) {
    int column = resizing_;
    resizing_ = -1;
    // A column is at least 15 pixels wide. A 90-pixel drag with a char_width of 8 comes to 45
    // units, which is sent as 45 × PixelsPerUnit.
    int pixels = std::max(15, drag_x_ - ColumnLeft(column));
    // The engine counts whole pixels per unit; it is given the width that
    // comes to the units the drag reached.
    Window* w = view_.window();
    if (w) {
      int engine_pixels = view_.units().UnitsOfX(pixels) * w->engine().backend().PixelsPerUnit();
      view_.Input([&](Window& w) { w.DragColumnEdge(control_, column, engine_pixels); });
    }
    update();
    return;
  }
  // A release follows a double click; mouseDoubleClickEvent has already sent the input, so that
  // release is dropped.
  if (swallow_release_) {
    swallow_release_ = false;
    return;
  }
  // A release sends nothing if its button differs from the one pressed, or if the press was above
  // the rows.
  if (event->button() != pressed_button_ || pressed_row_ < 0) return;
  int row = pressed_row_;
  pressed_row_ = -1;
  int button = EngineMouseButton(event->button());
  // A press on a tree node's box opens or closes the node.
  bool on_box = button == key::kMouseLeft && TreeBoxRect(row).contains(event->position().toPoint());
  if (on_box) {
    view_.Input([&](Window& w) { w.ClickTreeBox(control_, row); });
  } else {
    view_.Input([&](Window& w) { w.ClickRow(control_, row, button); });
  }
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
  swallow_release_ = true;
  int row = RowAt(event->position().toPoint().y());
  if (row < 0) return;
  if (event->button() == Qt::LeftButton) {
    view_.Input([&](Window& w) { w.DoubleClickRow(control_, row); });
  } else {
    int button = EngineMouseButton(event->button());
    view_.Input([&](Window& w) { w.ClickRow(control_, row, button); });
  }
}

void ListView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 angle units per wheel notch, so 240 gives two steps, and a delta of less than
  // one notch gives no steps. A positive delta scrolls up.
  int steps = event->angleDelta().y() / 120;
  ScrollAction action = steps > 0 ? ScrollAction::kLineUp : ScrollAction::kLineDown;
  for (int i = 0; i < std::abs(steps); ++i) {
    view_.Input([&](Window& w) { w.ScrollBar(control_, action); });
  }
  event->accept();
}

bool ListView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const ListControl* list = List();
    // The tip is the cell under the pointer, checked column by column; when the cell has no tip,
    // the widget's own toolTip() is used instead.
    int row = RowAt(help->pos().y());
    QString tip;
    if (list && row >= 0) {
      std::vector<ListRowView> rows = list->VisibleRows();
      std::vector<size_t> columns = list->VisibleColumns();
      if (row < static_cast<int>(rows.size())) {
        for (size_t k = 0; k < columns.size() && k < rows[row].cells.size(); ++k) {
          int left = ColumnLeft(static_cast<int>(columns[k]));
          int right = ColumnRight(static_cast<int>(columns[k]));
          if (help->pos().x() >= left && help->pos().x() < right)
            tip = ToQt(rows[row].cells[k].tip);
        }
      }
    }
    if (tip.isEmpty()) tip = toolTip();
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    // The event counts as handled even when no tip is shown, so QWidget's default tooltip handling
    // does not run.
    return true;
  }
  return QWidget::event(event);
}

}  // namespace vaultara::ui::qt
