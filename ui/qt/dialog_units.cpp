/*
 * Converts between dialog units and pixels for a font, and picks the window font. A horizontal
 * unit is a quarter of the average letter width and a vertical unit an eighth of the line height,
 * both measured by UnitsOf. WindowFont scales the desktop's general font by the requested size
 * relative to 8 points and switches family only when the system really provides the named one.
 */
#include "ui/qt/dialog_units.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace vaultara::ui::qt {

namespace {

constexpr int kDeclaredPoints = 8;

// Names that only stand for "the dialog font" on the system the program
// first ran on.
bool IsClassicDialogFont(const std::string& family) {
  // These names, and an empty one, keep the desktop font.
  return family.empty() || family == "MS Sans Serif" || family == "MS Shell Dlg" ||
         family == "MS Shell Dlg 2" || family == "System";
}

}  // namespace

int DialogUnits::X(int units) const {
  // For example, char_width 7 and 10 units give 17.5 pixels, which rounds to 18.
  return static_cast<int>(std::lround(units * char_width / 4));
}

int DialogUnits::Y(int units) const {
  return static_cast<int>(std::lround(static_cast<double>(units) * line_height / 8));
}

int DialogUnits::UnitsOfX(int pixels) const {
  return static_cast<int>(std::lround(pixels * 4 / char_width));
}

int DialogUnits::UnitsOfY(int pixels) const {
  return static_cast<int>(std::lround(static_cast<double>(pixels) * 8 / line_height));
}

DialogUnits UnitsOf(const QFont& font) {
  QFontMetricsF metrics(font);
  static const QString kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  DialogUnits units;
  // The floors of 1 keep UnitsOfX and UnitsOfY from dividing by zero.
  units.char_width = std::max(1.0, metrics.horizontalAdvance(kLetters) / kLetters.size());
  units.line_height = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  return units;
}

QFont WindowFont(const std::string& family, int points) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Falls back to 9 points when the system font reports no point size.
  double desktop_points = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
  if (points <= 0) points = kDeclaredPoints;
  // For example, a 9-point desktop font and a request for 10 points give 11.25.
  font.setPointSizeF(desktop_points * points / kDeclaredPoints);
  if (!IsClassicDialogFont(family)) {
    QFont named = font;
    named.setFamily(QString::fromStdString(family));
    // If Qt substituted another family, the resolved name differs, and the desktop font is kept.
    if (QFontInfo(named).family().compare(named.family(), Qt::CaseInsensitive) == 0) return named;
  }
  return font;
}

}  // namespace vaultara::ui::qt
