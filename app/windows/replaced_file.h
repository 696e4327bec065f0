#pragma once

#include "app/data_dictionary.h"
#include "app/global_objects.h"
#include "ui/window.h"

namespace vaultara::app {

// What the person chose on being told that the password file's name no
// longer names the file the program opened.
enum class ReplacedFileChoice {
  kReadOnly,         // go on with the file opened, reading only
  kOpenWhatIsThere,  // open the file that stands at the name now
  kReopen,           // the file opened was saved at its name again: open it
};

// Says in window that another program has deleted, renamed or replaced the
// password file, and asks: Yes saves the file opened at its name again
// (after asking whether to put it in place of another file standing there
// now), No opens what is there now, Cancel (the default) goes on reading
// only. The save holds the file through table, one of its open tables; a
// save declined or failed (said in a message) counts as reading only, which
// g.opened_file then remembers.
ReplacedFileChoice AskAboutReplacedFile(ui::Window& window, GlobalObjects& g,
                                        DictionaryTable& table);

}  // namespace vaultara::app
