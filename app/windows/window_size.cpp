/*
 * Stores and restores a window's frame size in the settings, and records where each control
 * stands. RestoreWindowSize ignores a missing, zero, negative or unreadable value: the default is
 * "0" and atoi gives 0 for text it cannot read, so the window keeps its declared size until a size
 * has been saved.
 */
#include "app/windows/window_size.h"

#include <cstdlib>

namespace vaultara::app {

void RestoreWindowSize(ui::Window& window, framework::IniManager& settings,
                       const std::string& section) {
  const int width = std::atoi(settings.FetchValue(section, "Width", "0").c_str());
  const int height = std::atoi(settings.FetchValue(section, "Height", "0").c_str());
  // Resize keeps the declared size as the least.
  if (width > 0 && height > 0) window.Resize(width, height);
}

std::vector<ControlPlace> PlacesOf(const ui::Window& window) {
  std::vector<ControlPlace> places;
  for (int n = 1; n <= window.ControlCount(); ++n) {
    const ui::Control& c = *window.Find(n);
    places.push_back({c.x, c.y, c.width, c.height});
  }
  return places;
}

void SaveWindowSize(const ui::Window& window, framework::IniManager& settings,
                    const std::string& section) {
  settings.StoreValue(section, "Width", std::to_string(window.Frame().width));
  settings.StoreValue(section, "Height", std::to_string(window.Frame().height));
}

}  // namespace vaultara::app
