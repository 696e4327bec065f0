#pragma once

#include <QString>
#include <string>

#include "platform/code_page.h"

namespace vaultara::ui::qt {

// The engine's Windows-1252 text as Qt shows it.
inline QString ToQt(const std::string& windows1252) {
  return QString::fromStdString(platform::Utf8FromWindows1252(windows1252));
}

}  // namespace vaultara::ui::qt
