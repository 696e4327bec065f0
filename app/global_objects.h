#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/category_names.h"
#include "app/data_dictionary.h"
#include "app/opened_file.h"
#include "data/files/file_driver.h"
#include "framework/data/error_reporter.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_guard.h"
#include "framework/data/settings_manager.h"
#include "platform/platform.h"

namespace vaultara::app {

// The file manager of a table with a notes memo: binding the record's
// fields for expressions binds the memo too, as text of its declared size
// under its own name ("PRO:Notes"), so that filters may refer to it. The
// memo's buffer exists once the table has been opened, so an open binds
// again.
class NotesFileManager : public framework::FileManager {
 public:
  explicit NotesFileManager(std::string memo_name) : memo_name_(std::move(memo_name)) {}
  void BindRecordFields() override;
  int32_t Open() override;

 private:
  std::string memo_name_;
};

// The objects that live for the whole run and that every procedure shares:
// the error reporter (handed in, so that the desktop program shows its
// messages in boxes and a terminal tool on its standard error), the data
// dictionary, one file manager and one relation guard per table and alias
// (DUM, PRO, VEN, TYP, VENA, TYPA), and the settings manager on
// "vaultara.INI".
//
// GlobalStartup sets them up in that order: every primary key auto-numbered,
// Create on, LockRecover 10, LazyOpen off, every guard with UseLogout, the
// aliases' guards marked as aliases, and the relations: a category or vendor
// that an entry refers to cannot be deleted (restrict), the aliases relate
// to the entries without modes, and the entries' guard opens the categories,
// vendors and their aliases with it. GlobalShutdown takes them down in the
// reverse order. Neither opens a table: the caller sets the master password
// and the password file (dictionary.SetMasterPassword, SetPasswordFile) and
// opens tables through the guards.
//
// Not copyable; the driver, the reporter and the platform must outlive it.
class GlobalObjects {
 public:
  GlobalObjects(data::FileDriver& driver, framework::ErrorReporter& errors,
                platform::Platform& platform = platform::RealPlatform());
  virtual ~GlobalObjects();
  GlobalObjects(const GlobalObjects&) = delete;
  GlobalObjects& operator=(const GlobalObjects&) = delete;

  // Initialises the error reporter (its log at log_path, "" for the
  // standard place), the per-table objects and the settings manager.
  // Does nothing when already started.
  void GlobalStartup(const std::string& log_path = {});
  // Kills the settings manager, the per-table objects and the error
  // reporter. Does nothing when not started.
  void GlobalShutdown();
  bool started() const { return started_; }

  // The file manager and relation guard of a table of the dictionary.
  framework::FileManager& ManagerOf(const DictionaryTable& table);
  framework::RelationGuard& GuardOf(const DictionaryTable& table);

  framework::ErrorReporter& errors;
  DataDictionary dictionary;
  framework::FileManager dum;
  NotesFileManager pro{"PRO:Notes"};
  NotesFileManager ven{"VEN:Notes"};
  CategoryFileManager typ{dictionary.typ, dictionary.typa, typa};
  framework::FileManager vena, typa;
  framework::RelationGuard dum_guard, pro_guard, ven_guard, typ_guard, vena_guard, typa_guard;
  framework::IniManager settings;
  // The password file the windows have open, which they ask before a change.
  OpenedFile opened_file;

 protected:
  virtual void DictionaryInitialise();
  virtual void DictionaryShutdown();

 private:
  // The managers and guards in the dictionary's order: DUM, PRO, VEN, TYP,
  // VENA, TYPA.
  std::array<framework::FileManager*, 6> Managers();
  std::array<framework::RelationGuard*, 6> Guards();
  void SetUpManager(framework::FileManager& manager, DictionaryTable& table);
  // A relation from parent to the entries by the entries' key his_key and
  // the link parent_field = child_field.
  void LinkToEntries(DictionaryTable& parent, uint8_t delete_mode, const char* his_key,
                     const char* parent_field, const char* child_field);

  bool started_ = false;
};

}  // namespace vaultara::app
