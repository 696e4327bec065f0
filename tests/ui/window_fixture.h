#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/headless/headless_backend.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace vaultara::ui {

inline ControlDeclaration Declare(ControlKind kind, std::string text = "") {
  ControlDeclaration d;
  d.kind = static_cast<int>(kind);
  d.text = std::move(text);
  return d;
}

inline ControlDeclaration EntryOf(UseVariable use, std::string picture,
                                  uint32_t entry_settings = 0) {
  ControlDeclaration d = Declare(ControlKind::kEntry);
  d.use = use;
  d.picture = std::move(picture);
  d.entry_settings = entry_settings;
  return d;
}

// A list showing queue through format, with further settings bits.
inline ControlDeclaration ListOf(data::RecordQueue* queue, std::string format,
                                 uint32_t settings = 0) {
  ControlDeclaration d = Declare(ControlKind::kList);
  d.from = queue;
  d.format = std::move(format);
  d.settings = settings;
  return d;
}

// The login's combo: a required file name of up to 255 characters that drops
// down the recent files of queue.
inline ControlDeclaration FileCombo(std::string* file, data::RecordQueue* queue) {
  ControlDeclaration d = Declare(ControlKind::kCombo);
  d.use = UseVariable::OfText(file, 255);
  d.picture = "@s255";
  d.format = "1020L(2)|M@s255@";
  d.from = queue;
  d.entry_settings = entry_setting::kRequired;
  return d;
}

// An event as a handler saw it.
struct Seen {
  int code;
  int control;
  int key_code;
  bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.code << ", " << s.control << ", key " << s.key_code << "}";
}

// A headless engine, and a handler that records every event of a window and
// then lets `react` answer it (kContinue when there is none).
class WindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<Window> Open(const WindowDeclaration& declaration) {
    OpenResult result = engine.Open(declaration);
    EXPECT_EQ(result.error, "");
    return std::move(result.window);
  }

  EventHandler Recorder(std::vector<Seen>* seen,
                        std::function<EventAnswer(Window&)> react = nullptr) {
    return [seen, react](Window& w) {
      seen->push_back({w.EventCode(), w.EventControl(), w.KeyCode()});
      return react ? react(w) : EventAnswer::kContinue;
    };
  }

  // The events of one code, in order.
  static std::vector<Seen> Only(const std::vector<Seen>& seen, int code) {
    std::vector<Seen> out;
    for (const Seen& s : seen) {
      if (s.code == code) out.push_back(s);
    }
    return out;
  }

  HeadlessBackend backend;
  WindowEngine engine{backend};
};

}  // namespace vaultara::ui
