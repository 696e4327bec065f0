#pragma once

#include <QString>
#include <algorithm>
#include <string>

#include "platform/code_page.h"

namespace vaultara::ui::qt {

// The engine's text as Qt shows it.
inline QString ToQt(const std::string& text) {
  return QString::fromStdString(platform::Utf8FromProgramText(text));
}

// Where a byte offset of the engine's text falls in that text as Qt holds
// it, which counts UTF-16 units: in UTF-8 a letter beyond ASCII takes two or
// more bytes but one or two units.
inline int QtOffset(const std::string& text, size_t offset) {
  return static_cast<int>(ToQt(text.substr(0, std::min(offset, text.size()))).size());
}

}  // namespace vaultara::ui::qt
