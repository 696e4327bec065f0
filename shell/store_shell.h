#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/files/file_driver.h"
#include "platform/key_derivation.h"
#include "platform/platform.h"
#include "shell/table_layout.h"
#include "store/pages/status.h"
#include "store/tables/table_declaration.h"
#include "store/tables/table_name.h"

namespace vaultara::store {
class StoreFile;
}  // namespace vaultara::store

namespace vaultara::app {

// The store shell: the commands of the `zephyron` tool over a store file
// and its tables, reached through the file statements (and, for looking
// into a file, through the store's inspection functions).
//
//   tables FILE                     the table names, one a line
//   info FILE                       header, regions, journal, size, tables,
//                                   the file system it lies on
//   schema FILE\!TABLE              the stored declaration as JSON
//   create [--protect] FILE\!TABLE DECL.json
//                                   creates the table from a JSON declaration
//                                   (of at most kMaxLineBytes); --protect makes
//                                   a new file a protected file
//   info FILE also tells a protected file from a legacy one
//   dump FILE\!TABLE [--key NAME]   every record as a JSON line
//   import FILE\!TABLE              adds the JSON lines of standard input
//                                   (a line of more than kMaxLineBytes is
//                                   refused unread)
//   check FILE                      the integrity check: "ok" or the problems
//   check, tables and info say what a FILE that is no store file is (a
//   folder, a device, a pipe, a socket, an empty file)
//   build FILE\!TABLE, pack FILE\!TABLE, copy SRC DST, rename SRC DST,
//   remove FILE\!TABLE
//
// Names, texts and arguments are UTF-8 outside and Windows-1252 inside. An
// enciphered file needs the owner password: the one set with set_owner,
// else the one the prompt answers; no message ever repeats it. Errors go to
// the error stream as
// "zephyron: " and what failed, the store's error code and text, and for
// error 90 the file error code and text; a wrong password is named as such.
class StoreShell {
 public:
  // Exit statuses of Run.
  static constexpr int kOk = 0;
  static constexpr int kProblems = 1;  // check found problems, import refused lines
  static constexpr int kFailed = 2;    // an error, or a command used wrongly

  // The longest line import reads, and the largest declaration create
  // reads: far above any real record (at most 15,000 bytes of fields and
  // 64,000 of each memo, a few times that as JSON) or declaration, so that
  // one line cannot make import take gigabytes.
  static constexpr size_t kMaxLineBytes = size_t{16} << 20;

  // Asks for the owner password of a file (its name given in UTF-8);
  // nullopt when there is no one to ask.
  using PasswordPrompt = std::function<std::optional<std::string>(const std::string& file)>;

  StoreShell(platform::Platform& platform, data::FileDriver& driver, std::istream& in,
             std::ostream& out, std::ostream& err);

  // The owner password for every file the command touches (UTF-8).
  void set_owner(std::optional<std::string> owner) { owner_ = std::move(owner); }
  void set_prompt(PasswordPrompt prompt) { prompt_ = std::move(prompt); }
  // The key derivation's cost for files create --protect makes; measured on
  // this machine unless set (tests set cheap ones).
  void set_protection_parameters(std::optional<platform::Argon2Parameters> parameters) {
    protection_parameters_ = parameters;
  }

  // Runs one command with its operands and returns the exit status.
  int Run(const std::string& command, const std::vector<std::string>& operands);

  // How the commands are used, for a usage message.
  static const char* Usage();

 private:
  int Tables(const std::string& file);
  int Info(const std::string& file);
  int Schema(const std::string& table);
  int Create(const std::string& table, const std::string& declaration_path, bool protect);
  int Dump(const std::string& table, const std::optional<std::string>& key);
  int Import(const std::string& table);
  int Check(const std::string& file);
  int TableCommand(const std::string& command, const std::string& table);
  int CopyOrRename(bool rename, const std::string& source, const std::string& target);

  // A table named on the command line: where it lives, the password of its
  // file, and a layout made from its stored declaration.
  struct TableTarget {
    std::string name;  // Windows-1252
    store::TableName split;
    std::string owner;
    std::unique_ptr<TableLayout> layout;
  };
  // Fills target for the table named by the argument table; reports and
  // returns kFailed when the table cannot be reached.
  int Layout(const std::string& table, TableTarget* target);
  // The same without the layout: the stored declaration itself.
  int StoredDeclaration(const std::string& table, TableTarget* target,
                        store::TableDeclaration* declaration);

  // Opens the store file a command names for inspection and calls look on
  // it; reports and returns kFailed when either fails.
  // False, with a line saying why, for a path that names a folder, a device,
  // a pipe or a file that may not be read: no store file, for want of being
  // a file.
  bool PlainFile(const std::string& file, const std::string& given_path);
  int Inspect(const std::string& file, const std::function<store::Status(store::StoreFile&)>& look);

  // Windows-1252 from a UTF-8 argument; reports and gives nullopt when it
  // cannot be converted.
  std::optional<std::string> Inside(const std::string& utf8);
  // The owner password given for the store file at path (UTF-8): the one
  // set, else the prompt's answer; nullopt when neither gives one.
  std::optional<std::string> GivenOwner(const std::string& path);
  // A password in Windows-1252; reports, without repeating it, and gives
  // nullopt when it cannot be converted.
  std::optional<std::string> OwnerInside(const std::string& utf8);
  // The owner password to use for the store file at path (Windows-1252);
  // nullopt (reported) when the file is enciphered and no password is known.
  std::optional<std::string> OwnerFor(const std::string& path);
  // Whether owner opens the file at path, when it is a protected file;
  // reports what is wrong (its envelope or the password) when not.
  bool Unlocked(const std::string& path, const std::string& owner);
  // The store file a command names and its owner password; false (already
  // reported) when either cannot be had.
  bool FileAndOwner(const std::string& file, std::string* path, std::string* owner);
  // Reports the error the last statement or inspection left in the error
  // state, for what (UTF-8), and returns kFailed. A failed open of an
  // enciphered file is reported as a wrong password.
  int Failure(const std::string& what, const std::string& path, const std::string& password);
  // Posts a store status into the error state and reports it.
  int StatusFailure(const store::Status& status, const std::string& what, const std::string& path,
                    const std::string& password);
  int UsageError(const std::string& text);

  platform::Platform& platform_;
  data::FileDriver& driver_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  std::optional<std::string> owner_;
  PasswordPrompt prompt_;
  std::optional<platform::Argon2Parameters> protection_parameters_;
};

}  // namespace vaultara::app
