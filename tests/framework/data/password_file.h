#pragma once

#include <string>

#include "app/data_dictionary.h"
#include "data/statements.h"
#include "framework/data/error_reporter.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_guard.h"

namespace vaultara::framework {

// The program's table set-up over the password file's own dictionary: a
// file manager and a relation guard per table and alias, keys registered in
// the dictionary's order with the primary key auto-numbered, LazyOpen off,
// Create on, and the relations: a category or vendor cannot be deleted while
// an entry refers to it, and the entries' guard opens the categories,
// vendors and their aliases with it.
struct PasswordFile {
  PasswordFile(data::FileDriver& driver, ErrorReporter& errors, const std::string& path,
               const std::string& password = "correct horse")
      : dictionary(driver) {
    dictionary.SetMasterPassword(password);
    dictionary.SetPasswordFile(path);
    SetUp(pro, dictionary.pro, errors);
    SetUp(ven, dictionary.ven, errors);
    SetUp(typ, dictionary.typ, errors);
    SetUp(vena, dictionary.vena, errors);
    SetUp(typa, dictionary.typa, errors);
    vena.AliasedFile = &ven;
    typa.AliasedFile = &typ;
    for (auto [guard, manager] : {std::pair{&pro_guard, &pro},
                                  {&ven_guard, &ven},
                                  {&typ_guard, &typ},
                                  {&vena_guard, &vena},
                                  {&typa_guard, &typa}}) {
      guard->Initialise(*manager, true);
    }
    typa_guard.SetAliasFile(typ_guard);
    vena_guard.SetAliasFile(ven_guard);
    Link(typ_guard, pro_guard, RelationRestrict, "PRO:K_TYPNAME", "TYP:SYSID", "PRO:TYPSYSID");
    Link(ven_guard, pro_guard, RelationRestrict, "PRO:K_VENNAME", "VEN:SYSID", "PRO:VENSYSID");
    Link(typa_guard, pro_guard, RelationNone, "PRO:K_TYPNAME", "TYPA:SYSID", "PRO:TYPSYSID");
    Link(vena_guard, pro_guard, RelationNone, "PRO:K_VENNAME", "VENA:SYSID", "PRO:VENSYSID");
    for (RelationGuard* parent : {&typ_guard, &typa_guard, &ven_guard, &vena_guard}) {
      pro_guard.RegisterRelation(*parent);
    }
  }
  ~PasswordFile() {
    for (RelationGuard* g : {&pro_guard, &ven_guard, &typ_guard, &vena_guard, &typa_guard}) {
      g->Kill();
    }
    for (FileManager* m : {&pro, &ven, &typ, &vena, &typa}) m->Kill();
    dictionary.DestroyStates();
  }

  void SetUp(FileManager& manager, app::DictionaryTable& table, ErrorReporter& errors) {
    manager.Initialise(table.file, errors);
    manager.FileName = table.file.name;
    manager.Create = true;
    manager.LockRecover = 10;
    for (const app::KeyInfo& key : table.keys) {
      manager.RegisterKey(key.description, *key.key, key.auto_number ? 1 : 0);
    }
    manager.LazyOpen = false;
  }

  // A relation from parent to the entries, delete mode `mode`, update mode 0.
  void Link(RelationGuard& parent, RelationGuard& child, uint8_t mode, const char* key,
            const char* parent_field, const char* child_field) {
    app::DictionaryTable& p = parent.Me == &typ    ? dictionary.typ
                              : parent.Me == &typa ? dictionary.typa
                              : parent.Me == &ven  ? dictionary.ven
                                                   : dictionary.vena;
    parent.RegisterRelation(child, RelationNone, mode, dictionary.pro.Key(key));
    parent.AddLink(
        AnyValue::Refer(p.Field(parent_field), p.record.data()),
        AnyValue::Refer(dictionary.pro.Field(child_field), dictionary.pro.record.data()));
  }

  app::DataDictionary dictionary;
  FileManager pro, ven, typ, vena, typa;
  RelationGuard pro_guard, ven_guard, typ_guard, vena_guard, typa_guard;
};

}  // namespace vaultara::framework
