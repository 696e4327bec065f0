#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "ui/qt/dialog_units.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QToolButton;

namespace vaultara::ui {
class Window;
}

namespace vaultara::ui::qt {

class ListView;

// The top-level widget of one open window: a Qt widget per control, laid
// out from the declaration in dialog units, showing what the engine says
// each control shows. Every key and mouse button meant for a control is
// caught here and handed to the engine; the widgets only draw.
class WindowView : public QWidget {
 public:
  WindowView(Window& window, QWidget* parent_view);
  ~WindowView() override;

  // The engine's window, null once it closed.
  Window* window() const { return window_; }
  const DialogUnits& units() const { return units_; }
  // The widget that shows a control (null for none).
  QWidget* ControlWidget(int control) const;
  // Shows the engine's state again: texts, what is hidden or disabled, the
  // lists, the tab shown and the focus.
  void Sync();
  // The engine closed the window: forget it.
  void Detach();
  // Runs input on the window when it may take input (it is the engine's
  // window on top; a window under a modal one refuses with a beep), then
  // shows the result.
  void Input(const std::function<void(Window&)>& input);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The widgets of one control.
  struct Part {
    QWidget* widget = nullptr;  // what is shown, hidden and placed
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPlainTextEdit* text = nullptr;
    QPushButton* button = nullptr;
    QToolButton* arrow = nullptr;  // a combo's drop-down button
    ListView* list = nullptr;      // a list, or a combo's drop-down list
    QTabBar* tabs = nullptr;
    QWidget* page = nullptr;  // a sheet's frame under its tabs
    QMenu* menu = nullptr;
    QAction* action = nullptr;  // a menu item, or a menu in its parent
    int tab_index = -1;         // a tab's place on its sheet's bar
    QPoint drop_at;             // where a combo's list opens, in the client area
  };

  void Build();
  void BuildMenus(QMenuBar* bar);
  void Watch(QWidget* widget, int control);
  bool Key(QKeyEvent* event);
  bool Mouse(int control, QEvent* event);
  // Whether a control is on the screen now: neither it nor what holds it
  // hidden, and every tab that holds it the one its sheet shows.
  bool OnScreen(int control) const;
  void SyncPart(int control);
  // The client area took a new size: a resizable window follows it.
  void ClientResized();

  Window* window_;
  QFont font_;
  DialogUnits units_;
  QMenuBar* menu_bar_ = nullptr;
  QWidget* client_ = nullptr;
  std::vector<Part> parts_;          // by control number; 0 unused
  std::map<QObject*, int> watched_;  // widget -> control number
  int pressed_control_ = 0;
  Qt::MouseButton pressed_button_ = Qt::NoButton;
  bool swallow_release_ = false;  // the release that ends a double click
  bool syncing_ = false;
  bool concealed_ = false;  // hidden for the window's Conceal
};

}  // namespace vaultara::ui::qt
