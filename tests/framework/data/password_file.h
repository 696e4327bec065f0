#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "data/errors/error_state.h"
#include "data/files/state_bits.h"
#include "data/files/statements.h"
#include "framework/data/error_reporter.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_guard.h"
#include "framework/window/window_prompter.h"
#include "platform/fault_injection.h"
#include "platform/forwarding.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"
#include "ui/headless/headless_backend.h"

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

// A reporter that answers every box itself, as a person who says No to
// every question and OK to everything else, and remembers what it showed.
class AnsweringReporter : public ErrorReporter {
 public:
  int32_t ShowMessageBox(int32_t, const std::string& text, const std::string& title,
                         framework::PromptIcon, int32_t buttons, int32_t, int32_t) override {
    shown.push_back(title + ": " + text);
    return (buttons & ui::button::kNo) != 0 ? ui::button::kNo : ui::button::kOk;
  }
  std::vector<std::string> shown;
};

// The real platform, except that while deny_writes is set an open for
// writing is refused as a file without write permission refuses it (which a
// test running with every right cannot arrange with chmod).
class WriteDenyingPlatform : public platform::ForwardingPlatform {
 public:
  WriteDenyingPlatform() : ForwardingPlatform(platform::RealPlatform()) {}
  platform::SysError Open(const std::string& path, platform::OpenMode mode,
                          platform::Disposition disposition,
                          std::unique_ptr<platform::File>* file) override {
    if (deny_writes && mode.access != platform::Access::kRead)
      return platform::syserr::kAccessDenied;
    return ForwardingPlatform::Open(path, mode, disposition, file);
  }
  bool deny_writes = false;
};

// The headless backend, noting for each box whether the busy cursor was on.
class BusyNotingBackend : public ui::HeadlessBackend {
 public:
  int ShowMessage(const ui::MessageRequest& request) override {
    busy_when_shown.push_back(busy());
    return HeadlessBackend::ShowMessage(request);
  }
  std::vector<bool> busy_when_shown;
};

class PasswordFileTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    path_ = PathOf("mine.vapwd");
    reporter_.Initialise(PathOf("AFWError.Log"));
    reporter_.SetPrompter(&prompter_);
    file_ = std::make_unique<PasswordFile>(driver_, reporter_, path_);
    data::ClearErrors();
  }
  void TearDown() override {
    file_.reset();
    reporter_.Kill();
    data::ClearErrors();
    ScratchFolder::TearDown();
  }

  app::DataDictionary& d() { return file_->dictionary; }
  PasswordFile& f() { return *file_; }

  int32_t AddCategory(const std::string& name) {
    if (int32_t primed = f().typ.PrimeNewRecord(); primed != 0) return primed;
    d().typ.SetLong("TYP:TYPETYPE", 1);
    d().typ.SetText("TYP:NAME", name);
    return f().typ.Insert();
  }
  int32_t AddVendor(const std::string& name) {
    if (int32_t primed = f().ven.PrimeNewRecord(); primed != 0) return primed;
    d().ven.SetText("VEN:NAME", name);
    return f().ven.Insert();
  }
  int32_t AddEntry(const std::string& name, int32_t category, int32_t vendor) {
    if (int32_t primed = f().pro.PrimeNewRecord(); primed != 0) return primed;
    d().pro.SetText("PRO:NAME", name);
    d().pro.SetLong("PRO:TYPSYSID", category);
    d().pro.SetLong("PRO:VENSYSID", vendor);
    d().pro.SetText("PRO:PASSWORD", "s3cret");
    return f().pro.Insert();
  }
  // Reads the record with that SYSID into the table's buffer.
  int32_t Load(FileManager& manager, app::DictionaryTable& table, int32_t id) {
    table.SetLong(table.prefix + ":SYSID", id);
    return manager.Fetch(table.Key(table.prefix + ":K__"));
  }
  int32_t Count(FileManager& manager) { return data::RecordsFile(*manager.File); }
  bool PhysicallyOpen(FileManager& manager) {
    const data::DriverState* state = manager.File->state();
    return state != nullptr && (state->bits & data::state::kOpen) != 0;
  }

  WriteDenyingPlatform denying_;
  platform::FaultInjection faults_{denying_};
  store::ZephyronDriver driver_{faults_};
  BusyNotingBackend backend_;
  ui::WindowEngine engine_{backend_};
  framework::WindowPrompter prompter_{engine_};
  ErrorReporter reporter_;
  std::string path_;
  std::unique_ptr<PasswordFile> file_;
};

}  // namespace vaultara::framework
