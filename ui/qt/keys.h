#pragma once

#include <Qt>

namespace vaultara::ui::qt {

// The engine's key code of a key pressed with modifiers: the key's number
// in the low eight bits, plus 256 for Shift, 512 for Ctrl and 1024 for Alt.
// 0 for keys the engine has no code for (a modifier alone, for one).
int EngineKeyCode(int qt_key, Qt::KeyboardModifiers modifiers);

// The engine's code of a mouse button pressed: left, right or middle.
int EngineMouseButton(Qt::MouseButton button);

}  // namespace vaultara::ui::qt
