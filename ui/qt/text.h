#pragma once

#include <QString>
#include <string>

#include "platform/code_page.h"

namespace vaultara::ui::qt {

// The engine's text as Qt shows it.
inline QString ToQt(const std::string& text) {
  return QString::fromStdString(platform::Utf8FromProgramText(text));
}

}  // namespace vaultara::ui::qt
