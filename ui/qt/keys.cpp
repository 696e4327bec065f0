/*
 * Turns Qt key numbers with their modifier flags into the engine's key codes, and Qt mouse buttons
 * into the engine's button codes. EngineKeyCode asks BaseCode for the key's number without
 * modifiers and then adds the Shift, Ctrl and Alt amounts. BaseCode works out letters, digits and
 * function keys by arithmetic, then checks the keypad operators, and only then searches the kKeys
 * table.
 */
#include "ui/qt/keys.h"

#include "ui/key_codes.h"

namespace vaultara::ui::qt {

namespace {

struct KeyPair {
  int qt_key;
  int code;
};

// Keys whose numbers do not follow from their character. Shifted
// punctuation gives the key it is typed with on a US keyboard.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, key::kBackspace},
    {Qt::Key_Tab, key::kTab},
    {Qt::Key_Return, key::kEnter},
    {Qt::Key_Enter, key::kEnter},
    {Qt::Key_Escape, key::kEscape},
    {Qt::Key_Space, key::kSpace},
    {Qt::Key_PageUp, key::kPageUp},
    {Qt::Key_PageDown, key::kPageDown},
    {Qt::Key_End, key::kEnd},
    {Qt::Key_Home, key::kHome},
    {Qt::Key_Left, key::kLeft},
    {Qt::Key_Up, key::kUp},
    {Qt::Key_Right, key::kRight},
    {Qt::Key_Down, key::kDown},
    {Qt::Key_Insert, key::kInsert},
    {Qt::Key_Delete, key::kDelete},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Print, 44},
    {Qt::Key_Menu, key::kMenuKey},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, key::kApostrophe},
    {Qt::Key_QuoteDbl, key::kApostrophe},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

int BaseCode(int qt_key, Qt::KeyboardModifiers modifiers) {
  // Letters give their upper-case character whether or not Shift is held, so Key_C gives 'C' (67);
  // Shift is added later by EngineKeyCode.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
  // Key_5 gives '5' (53), or 96 + 5 = 101 when it comes with KeypadModifier.
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
    // The keypad's digits have keys of their own.
    return (modifiers & Qt::KeypadModifier ? 96 : '0') + (qt_key - Qt::Key_0);
  }
  // Function keys count up from kF1, so Key_F3 gives kF1 + 2.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return key::kF1 + (qt_key - Qt::Key_F1);
  if (qt_key == Qt::Key_Backtab) return key::kTab;
  // The keypad is checked before the table because the table has the same Qt keys under other
  // numbers: with KeypadModifier, Key_Plus gives 107 instead of 187.
  if (modifiers & Qt::KeypadModifier) {
    switch (qt_key) {
      case Qt::Key_Asterisk:
        return 106;
      case Qt::Key_Plus:
        return 107;
      case Qt::Key_Minus:
        return 109;
      case Qt::Key_Period:
        return 110;
      case Qt::Key_Slash:
        return 111;
      default:
        break;
    }
  }
  // The first match wins, and several Qt keys share one code: Key_Colon and Key_Semicolon both
  // give 186.
  for (const KeyPair& k : kKeys) {
    if (k.qt_key == qt_key) return k.code;
  }
  return 0;
}

}  // namespace

int EngineKeyCode(int qt_key, Qt::KeyboardModifiers modifiers) {
  int code = BaseCode(qt_key, modifiers);
  // A key with no number, such as a lone modifier, returns 0 and gets no modifier amounts added.
  if (code == 0) return 0;
  // Shift+Tab arrives as a key of its own, which may or may not say Shift.
  if (modifiers & Qt::ShiftModifier || qt_key == Qt::Key_Backtab) code += key::kShift;
  if (modifiers & Qt::ControlModifier) code += key::kCtrl;
  if (modifiers & Qt::AltModifier) code += key::kAlt;
  return code;
}

// Every button other than right and middle, extra side buttons included, counts as left.
int EngineMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return key::kMouseRight;
    case Qt::MiddleButton:
      return key::kMouseCentre;
    default:
      return key::kMouseLeft;
  }
}

}  // namespace vaultara::ui::qt
