#pragma once

#include <string>

#include "app/data_dictionary.h"
#include "platform/platform.h"

namespace vaultara::app {

// A form that inserts a record may store a blank, numbered placeholder for
// it, which it fills when it saves and removes when it is cancelled. A
// program ended meanwhile (killed, crashed, the power cut) leaves the
// placeholder behind, blank and nobody's; every other program would list it
// as a nameless entry, and an export would write it.
//
// Removes from the entries, categories and vendors of the password file at
// path (whose tables the dictionary names) every record that is blank but for its number, when no
// other program has the file open: a placeholder is only ever another
// program's to fill while that program runs, so a live form's placeholder is
// never removed. Opens and closes the three tables itself, so it runs while
// none of them is open through the dictionary (as a program starts writing
// to the file). A file this process may not write is left as it is. Returns
// how many records were removed.
int RemoveAbandonedPlaceholders(DataDictionary& dictionary, platform::Platform& platform,
                                const std::string& path);

}  // namespace vaultara::app
