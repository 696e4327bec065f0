/*
 * Handles a password file whose name no longer names the file that was opened. A three-button
 * question with its own captions offers saving the opened file at its name again, opening what is
 * there now, or going on reading only. Ask builds each exclamation message titled "File Replaced".
 * The save goes through the opened file's SaveAtItsName with the given table's file. Every answer
 * that neither saves nor opens the other file marks the file read-only.
 */
#include "app/windows/replaced_file.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/system_error.h"
#include "ui/window_services.h"

namespace vaultara::app {

namespace {

int Ask(ui::Window& window, const std::string& text, int buttons, int default_button,
        std::vector<std::pair<int, std::string>> captions = {}) {
  ui::MessageRequest question;
  question.title = "File Replaced";
  question.text = text;
  question.icon = ui::MessageIcon::kExclamation;
  question.buttons = buttons;
  question.default_button = default_button;
  question.captions = std::move(captions);
  return window.Message(question);
}

}  // namespace

ReplacedFileChoice AskAboutReplacedFile(ui::Window& window, GlobalObjects& g,
                                        DictionaryTable& table) {
  OpenedFile& file = g.opened_file;
  const std::string name = file.path();
  const int answer =
      Ask(window,
          "Another program has deleted, renamed or replaced the password file " + name +
              " since it was opened here. Changes made here now would go into the file that was "
              "opened, and be lost with it.\n\nSave Again: save the file opened here as " +
              name +
              " again, and go on with it.\nOpen Other: open the file that is there now.\nRead "
              "Only: go on with the file opened here, reading only.",
          ui::button::kYes | ui::button::kNo | ui::button::kCancel, ui::button::kCancel,
          {{ui::button::kYes, "&Save Again"},
           {ui::button::kNo, "&Open Other"},
           {ui::button::kCancel, "&Read Only"}});
  // Open Other returns without touching the opened file or its read-only state.
  if (answer == ui::button::kNo) return ReplacedFileChoice::kOpenWhatIsThere;
  // Another file at the name is not put aside without the person's word.
  if (answer == ui::button::kYes &&
      (!file.SomethingAtItsName() ||
       Ask(window,
           "Another file now stands at " + name +
               ". Replace it with the file opened here? What it holds is then lost.",
           ui::button::kYes | ui::button::kNo, ui::button::kNo) == ui::button::kYes)) {
    // Reached on Save Again when nothing stands at the name, or when the person said Yes to
    // replacing it. The short-circuit asks the second question only when something is there.
    const platform::SysError error = file.SaveAtItsName(table.file);
    if (error == platform::syserr::kOk) return ReplacedFileChoice::kReopen;
    // A lock violation gets its own wording; any other error shows the system's text. Then the
    // file goes on reading only.
    Ask(window,
        "The file opened here could not be saved as " + name + ": " +
            (error == platform::syserr::kLockViolation ? std::string("another program is using it")
                                                       : platform::SystemErrorText(error)) +
            ". It stays open here, reading only.",
        ui::button::kOk, ui::button::kOk);
  }
  // Reached by Read Only, by a declined replacement and by a failed save.
  file.ReadOnly();
  return ReplacedFileChoice::kReadOnly;
}

}  // namespace vaultara::app
