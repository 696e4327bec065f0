#pragma once

#include <QFont>
#include <string>

namespace vaultara::ui::qt {

// Dialog units of a window's font: four to the average character width
// horizontally, eight to the line height vertically.
struct DialogUnits {
  double char_width = 4;  // pixels, averaged over the letters
  int line_height = 8;    // pixels

  int X(int units) const;
  int Y(int units) const;
  // Pixels back to horizontal units, to the nearest.
  int UnitsOfX(int pixels) const;
  int UnitsOfY(int pixels) const;
};

DialogUnits UnitsOf(const QFont& font);

// The font a window is drawn with. Declarations name the classic dialog font
// at 8 points; the desktop's own user-interface font stands in for it at the
// size the desktop chose, so that every window is as readable as the rest of
// the desktop. Other sizes scale from there; a family the desktop has is
// used as named.
QFont WindowFont(const std::string& family, int points);

}  // namespace vaultara::ui::qt
