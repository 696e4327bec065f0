/*
 * Sets up and tears down the program's shared objects. GlobalStartup opens error reporting, gives
 * each table a file manager and relation guard, and loads the settings. GlobalShutdown undoes that
 * in reverse, and started_ turns repeat calls of either into no-ops. Managers(), Guards() and
 * dictionary.Tables() are parallel lists matched by index, which ManagerOf, GuardOf and
 * DictionaryInitialise rely on. Relations tie categories and vendors, and their aliases, to the
 * entries' table.
 */
#include "app/global_objects.h"

#include <stdexcept>

#include "data/expressions/expression_scope.h"
#include "data/expressions/expression_variable.h"

namespace vaultara::app {

using framework::AnyValue;
using framework::FileManager;
using framework::RelationGuard;

void NotesFileManager::BindRecordFields() {
  FileManager::BindRecordFields();
  // Memos are bound only once the base class has a file.
  if (File == nullptr) return;
  for (const auto& memo : File->memos) {
    if (memo->buffer.size() < memo->size) continue;  // not opened yet
    data::Bind(memo_name_, data::ExpressionVariable::String(memo->buffer.data(), memo->size));
  }
}

int32_t NotesFileManager::Open() {
  const int32_t result = FileManager::Open();
  // Memo buffers reach their size only once the file is open, so they are bound again after a
  // benign open.
  if (result == framework::LevelBenign) BindRecordFields();
  return result;
}

GlobalObjects::GlobalObjects(data::FileDriver& driver, framework::ErrorReporter& errors,
                             platform::Platform& platform)
    : errors(errors), dictionary(driver), settings(platform), opened_file(platform) {}

// Does nothing if the objects were never started or are already shut down.
GlobalObjects::~GlobalObjects() { GlobalShutdown(); }

void GlobalObjects::GlobalStartup(const std::string& log_path) {
  if (started_) return;
  errors.Initialise(log_path);
  DictionaryInitialise();
  settings.Initialise("vaultara.INI");
  started_ = true;
}

void GlobalObjects::GlobalShutdown() {
  if (!started_) return;
  // Cleared first, so a call made during shutdown returns at once.
  started_ = false;
  opened_file.Forget();
  settings.Kill();
  DictionaryShutdown();
  errors.Kill();
}

std::array<FileManager*, 6> GlobalObjects::Managers() {
  // Index i must be the manager of dictionary.Tables()[i], and of Guards()[i].
  return {&dum, &pro, &ven, &typ, &vena, &typa};
}

std::array<RelationGuard*, 6> GlobalObjects::Guards() {
  return {&dum_guard, &pro_guard, &ven_guard, &typ_guard, &vena_guard, &typa_guard};
}

FileManager& GlobalObjects::ManagerOf(const DictionaryTable& table) {
  const auto tables = dictionary.Tables();
  for (size_t i = 0; i < tables.size(); ++i) {
    if (tables[i] == &table) return *Managers()[i];
  }
  // A table outside the dictionary has no manager; the prefix names it in the exception.
  throw std::out_of_range("not a table of the dictionary: " + table.prefix);
}

RelationGuard& GlobalObjects::GuardOf(const DictionaryTable& table) {
  // The guard is found through the manager's index, so the two lists must keep the same order.
  FileManager& manager = ManagerOf(table);
  const auto managers = Managers();
  for (size_t i = 0; i < managers.size(); ++i) {
    if (managers[i] == &manager) return *Guards()[i];
  }
  throw std::out_of_range("not a table of the dictionary: " + table.prefix);
}

void GlobalObjects::SetUpManager(FileManager& manager, DictionaryTable& table) {
  manager.Initialise(table.file, errors);
  manager.FileName = table.file.name;
  manager.Create = true;
  manager.LockRecover = 10;
  for (const KeyInfo& key : table.keys) {
    // Auto-numbering keys are registered with 1, others with 0.
    manager.RegisterKey(key.description, *key.key, key.auto_number ? 1 : 0);
  }
  manager.LazyOpen = false;
}

void GlobalObjects::LinkToEntries(DictionaryTable& parent, uint8_t delete_mode, const char* his_key,
                                  const char* parent_field, const char* child_field) {
  // The relation is looked up through the entries' key his_key. The link pairs the parent's id
  // field with the entry field that refers to it, each in its table's record buffer.
  RelationGuard& guard = GuardOf(parent);
  guard.RegisterRelation(pro_guard, framework::RelationNone, delete_mode,
                         dictionary.pro.Key(his_key));
  guard.AddLink(AnyValue::Refer(parent.Field(parent_field), parent.record.data()),
                AnyValue::Refer(dictionary.pro.Field(child_field), dictionary.pro.record.data()));
}

void GlobalObjects::DictionaryInitialise() {
  const auto tables = dictionary.Tables();
  const auto managers = Managers();
  const auto guards = Guards();
  for (size_t i = 0; i < tables.size(); ++i) {
    SetUpManager(*managers[i], *tables[i]);
    // An alias table's manager points to the manager of the table it aliases, which must also be
    // in the dictionary.
    if (tables[i]->aliased != nullptr) managers[i]->AliasedFile = &ManagerOf(*tables[i]->aliased);
    guards[i]->Initialise(*managers[i], true);
  }
  typa_guard.SetAliasFile(typ_guard);
  vena_guard.SetAliasFile(ven_guard);
  // Categories and vendors use RelationRestrict; their aliases below use RelationNone.
  LinkToEntries(dictionary.typ, framework::RelationRestrict, "PRO:K_TYPNAME", "TYP:SYSID",
                "PRO:TYPSYSID");
  LinkToEntries(dictionary.ven, framework::RelationRestrict, "PRO:K_VENNAME", "VEN:SYSID",
                "PRO:VENSYSID");
  LinkToEntries(dictionary.typa, framework::RelationNone, "PRO:K_TYPNAME", "TYPA:SYSID",
                "PRO:TYPSYSID");
  LinkToEntries(dictionary.vena, framework::RelationNone, "PRO:K_VENNAME", "VENA:SYSID",
                "PRO:VENSYSID");
  // The entries' guard learns each parent too, so the relations are known from both ends.
  for (RelationGuard* parent : {&typ_guard, &typa_guard, &ven_guard, &vena_guard}) {
    pro_guard.RegisterRelation(*parent);
  }
}

void GlobalObjects::DictionaryShutdown() {
  const auto managers = Managers();
  const auto guards = Guards();
  // Each manager is killed before its guard, then the tables' states are destroyed.
  for (size_t i = 0; i < managers.size(); ++i) {
    managers[i]->Kill();
    guards[i]->Kill();
  }
  dictionary.DestroyStates();
}

}  // namespace vaultara::app
