#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "ui/qt/dialog_units.h"

class QScrollBar;

namespace vaultara::ui {
class ListControl;
}

namespace vaultara::ui::qt {

class WindowView;

// The list control painted from the engine's state: the header band, the
// visible rows of the visible columns placed by their alignment and indent,
// borders, underlines, the highlight and the cells' colours, and a vertical
// scroll bar placed where the engine says. Mouse buttons on rows, double
// clicks, the wheel, the scroll bar and dragging a column's right edge go
// to the engine as its mouse and scroll input. A combo's drop-down list is
// one of these too.
class ListView : public QWidget {
 public:
  ListView(WindowView& view, int control, QWidget* parent);

  // Places the scroll bar's thumb and range as the engine has them, and
  // asks for a repaint when what the list shows has changed since the last
  // time (a repaint on every call would wake the waiting window for ever).
  void Sync();
  // The pixel rectangle of a visible row (from 0) in the first visible
  // column, and of the header band, for the user's pointer and the tests.
  QRect RowRect(int visible_row) const;
  int HeaderHeight() const;
  // The x of a column's right edge (pixels from the widget's left), -1 when
  // it is not shown.
  int ColumnRight(int column) const;
  // The expand or contract box of a tree row (empty when the row shows no
  // tree column).
  QRect TreeBoxRect(int visible_row) const;
  QScrollBar* VerticalBar() const { return bar_; }
  QScrollBar* HorizontalBar() const { return hbar_; }
  const DialogUnits& Units() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::string shown_;  // Shown() when last asked to paint
  const ListControl* List() const;
  // What a paint would draw, as text: rows, cells, highlight, marks,
  // columns, scrolling, focus.
  std::string Shown() const;
  // The scroll bars as the engine has them.
  void SyncBars(const ListControl& list);
  int RowHeight() const;
  int ContentWidth() const;
  int ContentBottom() const;
  // The visible row under y, -1 above the rows.
  int RowAt(int y) const;
  // The engine's column whose right edge is under x, or -1.
  int EdgeAt(int x) const;
  int ColumnLeft(int column) const;
  void OnScrollAction(int action);

  WindowView& view_;
  int control_;
  QScrollBar* bar_ = nullptr;
  QScrollBar* hbar_ = nullptr;  // whole columns, for a list declared with one
  int pressed_row_ = -1;
  Qt::MouseButton pressed_button_ = Qt::NoButton;
  bool swallow_release_ = false;
  int resizing_ = -1;  // the column whose edge is dragged
  int drag_x_ = 0;
  bool syncing_ = false;
};

}  // namespace vaultara::ui::qt
