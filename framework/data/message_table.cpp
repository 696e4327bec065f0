/*
 * Turns a list of message declarations into the flat byte string that the message-table reader
 * takes, and holds the framework's own table in that form. DefaultMessageTable packs its list
 * once, on its first call, into a function-local static. After that it returns references to that
 * same string, so a caller may keep the reference for the life of the program.
 */
#include "framework/data/message_table.h"

#include <algorithm>

namespace vaultara::framework {

// Example: the declaration {27, 5, "Invalid Key", ...} becomes the bytes 27 and 0 (the id), 5 (the
// level), 11 and the 11 title characters, then the text's length byte and its characters. An empty
// vector yields only the two zero count bytes.
std::string PackMessageTable(const std::vector<MessageDeclaration>& messages) {
  std::string packed;
  // Writes the low 16 bits of v, low byte first, and drops any higher bits; the ids are 16-bit and
  // the count is capped, so no value written here loses bits.
  auto put16 = [&packed](uint32_t v) {
    packed.push_back(static_cast<char>(v & 0xFF));
    packed.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put_text = [&packed](std::string_view text) {
    // The length must fit the single prefix byte, so a 300-character text is cut to its first 255
    // and prefixed with 255. The prefix therefore never claims more bytes than follow it.
    const size_t n = std::min<size_t>(text.size(), 255);
    packed.push_back(static_cast<char>(n));
    packed.append(text.substr(0, n));
  };
  // The count is capped at 0xFFFF to fit two bytes, and the loop stops at the same cap, so the
  // stored count always equals the number of entries written.
  put16(static_cast<uint32_t>(std::min<size_t>(messages.size(), 0xFFFF)));
  for (size_t i = 0; i < messages.size() && i < 0xFFFF; ++i) {
    put16(messages[i].id);
    // The level is stored as one byte; the entries below use the values 1, 2, 3 and 5 of the Level
    // enum.
    packed.push_back(static_cast<char>(messages[i].level));
    put_text(messages[i].title);
    put_text(messages[i].text);
  }
  return packed;
}

// A function-local static is initialised only once, even when first calls come at the same time,
// so the packing runs a single time. Ids are written in the order listed, not sorted.
const std::string& DefaultMessageTable() {
  // Titles and texts are the program's own, blanks included.
  static const std::string table = PackMessageTable({
      {27, 5, "Invalid Key", "%File key file is invalid. Key must be rebuilt."},
      {26, 3, "Key was not built", "Error: (%ErrorText) repairing key for %File."},
      {10, 3, "File Creation Error", "Error: (%ErrorText) creating %File."},
      {24, 5, "Procedure not defined", "The Procedure %Message has not been defined."},
      {17, 5, "Range Error", "The value of %Field must be lower than %Message."},
      {18, 5, "Range Error", "The value of %Field must be higher than %Message."},
      {16, 5, "Range Error", "The value of %Field must be in range %Message."},
      {14, 5, "Field contents error", "The value of %Field must be found in the %Message file."},
      {31, 5, "Referential Integrity Update Error",
       "This record is referenced from the file %File. Linking field(s) have been restricted "
       "from change and have been reset to original values."},
      {30, 5, "Referential Integrity Delete Error",
       "This record is referenced from the file %File. This record cannot be deleted while "
       "these references exist."},
      {4, 5, "Record Insert Error",
       "An error was experienced during the creation of a record. Error: %ErrorText."},
      {6, 5, "Record Was Not Updated", "This record was changed by another station."},
      {7, 5, "Record Was Not Updated",
       "This record was changed by another station. Those changes will now be displayed. Use "
       "the Ditto Button or Ctrl+' to recall your changes."},
      {34, 1, "Record Update Error",
       "An error was experienced changing this record. Do you want to try to save again?"},
      {33, 1, "Record Delete Error",
       "An error was experienced deleting this record. Do you want to try to delete it again?"},
      {20, 5, "Invalid Request", "This form cannot be used to insert a record"},
      {38, 5, "Invalid Request", "This form cannot be used to update a record"},
      {12, 5, "Invalid Request", "This form cannot be used to delete a record"},
      {8, 1, "Changes will be lost!", "Are you sure you want to cancel?"},
      {13, 5, "Duplicate Key Error",
       "Adding this record creates a duplicate entry for the key: %Message"},
      {32, 1, "Auto Increment Error",
       "Attempts to automatically number this record have failed.  Error: %ErrorText. Try "
       "Again?"},
      {19, 5, "File Load Error", "%File File Load Error.  Error: %ErrorText."},
      {36, 1, "Beginning of File Error",
       "The beginning of the file was encountered. Do you want to start again from the end of "
       "the file?"},
      {37, 1, "End of File Error",
       "The end of the file was encountered. Do you want to start again from the beginning?"},
      {23, 3, "File Access Error", "File (%File) could not be opened.  Error: %ErrorText."},
      {25, 5, "Record was not updated",
       "An error (%ErrorText) was experienced when making changes to the %File file."},
      {11, 5, "Record was not deleted",
       "An error (%ErrorText) was experienced when deleting a record from the %File file."},
      {9, 1, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
      {35, 1, "Save Record", "Do you want to save the changes to this record?"},
      {21, 5, "Transaction cancelled",
       "Error: (%ErrorText) attempting to frame the transaction on %File."},
      {1, 5, "Record Retrieval Error",
       "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to "
       "previous window."},
      {40, 5, "View Open Error",
       "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits "
       "ignored."},
      {3, 1, "Record Added",
       "This record has been added to the file. Do you want to add another record?"},
      {28, 5, "Record not read",
       "A record held by another station was encountered reading from the %File file."},
      {5, 5, "Add New Record?", "Record match not found, do you wish to add a new one?"},
      {15, 5, "Value Error", "The value of %Field must be in the list : %Message."},
      {22, 5, "No Records", "There are no records available to process."},
      {2, 5, "Access Denied", "Could not get write access to %File so trying read-only."},
      {39, 2, "File Usage Error", "Attempt to use file (%File) before it was opened"},
      {41, 5, "Unsupported QBE Column",
       "The saved QBE column, %Field is not supported. It will be dropped from the query."},
      {42, 5, "SMTP Error", "The following SMTP Error occurred: %Message "},
      {43, 5, "NNTP Error", "%Message "},
      {44, 5, "Winsock Error", "%Message "},
  });
  // The reference stays valid until the program ends.
  return table;
}

}  // namespace vaultara::framework
