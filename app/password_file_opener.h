#pragma once

#include <string>

namespace vaultara::app {

// How an attempt to open a password file ended.
enum class OpenOutcome : uint8_t {
  kOpened,           // the file was opened (or created) with the password
  kInvalidPassword,  // the file exists but the password does not open it
  // The file is there but is no password file as it stands: empty, cut
  // short, damaged or changed by another program; Problem() says which.
  kNotPasswordFile,
  // A protected file whose units fail their check: changed outside the
  // program, or damaged. Nothing of it is shown.
  kChanged,
  // The file cannot be read now: the disk reports errors, or the network
  // share it lies on is down. Problem() says which; nothing was changed.
  kUnreadable,
  kFailed,  // anything else: an invalid name, ...
};

// What the login needs of the program's tables to prove a password file and
// its master password. The login calls NameTables whenever the file name is
// settled, Open on OK, and Opened once Open succeeded.
class PasswordFileOpener {
 public:
  virtual ~PasswordFileOpener() = default;

  // Names the store tables of the password file file_name (the file's path
  // followed by "\!Products", "\!Types" and "\!Vendors").
  virtual void NameTables(const std::string& file_name) = 0;
  // The slow part of opening the file last named, which touches no window
  // and no table, done ahead of Open: deriving a protected file's keys, or
  // measuring a new file's parameters and making its protected envelope.
  // What it finds is kept for Open, which tells any problem; the login runs
  // it aside so that its window stays responsive meanwhile.
  virtual void Prepare(const std::string& password) { (void)password; }
  // Makes password the master password and opens the categories table of the
  // file last named, quietly, creating the file and the table when they do
  // not exist yet; on success the table is closed again before returning.
  virtual OpenOutcome Open(const std::string& password) = 0;
  // Open for the file this program had open before it locked: the same,
  // but what the program's own forms keep in the file meanwhile (an insert
  // form's placeholder) stays there.
  virtual OpenOutcome Reopen(const std::string& password) { return Open(password); }
  // Records file_name as the name of the open password file.
  virtual void Opened(const std::string& file_name) = 0;

  // What is wrong with the file after kNotPasswordFile, as a sentence.
  virtual std::string Problem() const { return {}; }
  // After kOpened: the file is kept only under the store's own cipher,
  // against which a password is quickly guessed.
  virtual bool Legacy() const { return false; }
  // After kOpened with Legacy(): the file is protected, but by the first
  // version, which does not find changes made outside the program.
  virtual bool OldProtection() const { return false; }
  // Turns the legacy file last opened, closed meanwhile, into a protected
  // file (of the current version) with the same password and contents, its
  // text rewritten in UTF-8 when it was Windows-1252; false with *problem
  // when it could not be done, the file being left as it was. True with
  // *problem when the file is protected but keeps Windows-1252: why.
  virtual bool Protect(std::string* problem) {
    *problem = "not available";
    return false;
  }
};

}  // namespace vaultara::app
