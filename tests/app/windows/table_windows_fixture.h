#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/global_objects.h"
#include "data/errors/error_state.h"
#include "data/expressions/expression_scope.h"
#include "data/files/statements.h"
#include "data/text/text_variable.h"
#include "framework/window/request_codes.h"
#include "framework/window/window_prompter.h"
#include "platform/desktop_launcher.h"
#include "platform/fault_injection.h"
#include "shell/store_shell.h"
#include "store/diagnostics/protected_store.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"
#include "tests/platform/script_samples.h"
#include "ui/headless/headless_backend.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The program's global objects over a real password file in a scratch
// folder, its windows and boxes shown on a backend of the test's choice, and
// a desktop that notes the addresses handed to it. The file is reached
// through faults_, which passes every call through until a test arms it.
template <class Backend>
class TableWindowsTestOn : public platform::ScratchFolder {
 protected:
  static constexpr const char* kPassword = "correct horse";

  void SetUp() override {
    ScratchFolder::SetUp();
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    path_ = PathOf("mine.vapwd");
    // A protected file with its tables, as the program makes them, at the
    // least cost the key derivation allows.
    std::string problem;
    ASSERT_TRUE(store::CreateProtectedStore(platform::RealPlatform(), path_, kPassword, &problem,
                                            platform::Argon2Parameters{1, 8, 1}))
        << problem;
    g_.GlobalStartup(PathOf("AFWError.Log"));
    reporter_.SetPrompter(&prompter_);
    g_.dictionary.SetMasterPassword(kPassword);
    g_.dictionary.SetPasswordFile(path_);
    data::PushScope(false);
    data::ClearErrors();
    ASSERT_EQ(g_.typ_guard.Open(), 0);
    ASSERT_EQ(g_.pro_guard.Open(), 0);
    g_.pro_guard.Close();
    g_.typ_guard.Close();
  }
  void TearDown() override {
    data::PopScope();
    g_.GlobalShutdown();
    data::ClearErrors();
    ScratchFolder::TearDown();
  }

  // Adds a record outside the windows, through the file manager: fill sets
  // the fields of the primed record.
  int32_t AddRecord(framework::RelationGuard& guard, framework::FileManager& manager,
                    const std::function<void()>& fill) {
    if (guard.Open() != 0) return -1;
    int32_t result = manager.PrimeNewRecord();
    if (result == 0) {
      fill();
      result = manager.Insert();
    }
    guard.Close();
    return result;
  }
  int32_t AddCategory(const std::string& name, const std::string& description = "") {
    return AddRecord(g_.typ_guard, g_.typ, [&] {
      g_.dictionary.typ.SetLong("TYP:TYPETYPE", kCategoryKind);
      g_.dictionary.typ.SetText("TYP:NAME", name);
      g_.dictionary.typ.SetText("TYP:DESCRIPTION", description);
    });
  }
  int32_t AddVendor(const std::string& name, const std::string& email = "",
                    const std::string& url = "") {
    return AddRecord(g_.ven_guard, g_.ven, [&] {
      g_.dictionary.ven.SetText("VEN:NAME", name);
      g_.dictionary.ven.SetText("VEN:EMAIL", email);
      g_.dictionary.ven.SetText("VEN:URL", url);
    });
  }
  int32_t AddEntry(const std::string& name, int32_t category, int32_t vendor) {
    return AddRecord(g_.pro_guard, g_.pro, [&] {
      g_.dictionary.pro.SetText("PRO:NAME", name);
      g_.dictionary.pro.SetLong("PRO:TYPSYSID", category);
      g_.dictionary.pro.SetLong("PRO:VENSYSID", vendor);
    });
  }
  int32_t RemoveEntries() {
    if (g_.pro_guard.Open() != 0) return -1;
    int32_t result = 0;
    while (result == 0) {
      data::SetKey(g_.dictionary.pro.Key("PRO:K__"));
      if (data::Next(g_.dictionary.pro.file) != 0) break;
      result = data::Delete(g_.dictionary.pro.file);
    }
    g_.pro_guard.Close();
    return result;
  }

  // The texts of stored entry number sysid, read through the program's
  // tables, byte for byte as the file keeps them (padding taken off).
  platform::ScriptSample StoredEntry(int32_t sysid) {
    EXPECT_EQ(g_.pro_guard.Open(), framework::LevelBenign);
    DictionaryTable& pro = g_.dictionary.pro;
    pro.SetLong("PRO:SYSID", sysid);
    EXPECT_EQ(g_.pro.Fetch(pro.Key("PRO:K__")), framework::LevelBenign);
    const std::vector<char>& notes = pro.Memo("PRO:NOTES").buffer;
    const std::string memo(notes.begin(), notes.end());
    platform::ScriptSample t{std::string(data::TrimRight(pro.GetText("PRO:NAME"))),
                             std::string(data::TrimRight(pro.GetText("PRO:USERID"))),
                             std::string(data::TrimRight(pro.GetText("PRO:PASSWORD"))),
                             std::string(data::TrimRight(memo))};
    g_.pro_guard.Close();
    return t;
  }

  // What the store holds, read from outside the program: one JSON line per
  // record of the table, in the order of its primary key.
  std::vector<std::string> Dump(const std::string& table) {
    store::ZephyronDriver driver{platform::RealPlatform()};
    std::istringstream in;
    std::ostringstream out, err;
    StoreShell shell(platform::RealPlatform(), driver, in, out, err);
    shell.set_owner(std::string(kPassword));
    EXPECT_EQ(shell.Run("dump", {path_ + "\\!" + table}), StoreShell::kOk) << err.str();
    std::vector<std::string> lines;
    std::istringstream read(out.str());
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    return lines;
  }

  // The first column of the list's rows, and the highlighted row's.
  static std::vector<std::string> Column(const ui::Window& w, int list, size_t column = 0) {
    std::vector<std::string> cells;
    for (const ui::ListRowView& row : w.Rows(list)) cells.push_back(row.cells.at(column).text);
    return cells;
  }
  static std::string Highlighted(const ui::Window& w, int list) {
    for (const ui::ListRowView& row : w.Rows(list)) {
      if (row.highlighted) return row.cells.at(0).text;
    }
    return "(none)";
  }
  // The value on the details pane's line that starts with label.
  static std::string Detail(const std::string& details, const std::string& label) {
    for (size_t start = 0; start < details.size();) {
      size_t end = details.find("\r\n", start);
      if (end == std::string::npos) end = details.size();
      const std::string line = details.substr(start, end - start);
      if (line.starts_with(label)) {
        const size_t value = line.find_first_not_of('\t', label.size());
        return value == std::string::npos ? "" : line.substr(value);
      }
      start = end + 2;
    }
    return "(no line " + label + ")";
  }
  // A field of a record as Dump gives it (a text in its quotes).
  static std::string Stored(const std::string& record, const std::string& field) {
    const std::string label = "\"" + field + "\": ";
    const size_t at = record.find(label);
    if (at == std::string::npos) return "(missing)";
    const size_t from = at + label.size();
    const size_t to =
        record[from] == '"' ? record.find('"', from + 1) + 1 : record.find_first_of(",}", from);
    return record.substr(from, to - from);
  }
  std::vector<std::string> Titles() const requires std::is_same_v<Backend, ui::HeadlessBackend> {
    std::vector<std::string> titles;
    for (const ui::MessageRequest& m : backend_.messages()) titles.push_back(m.title);
    return titles;
  }

  Backend backend_;
  ui::WindowEngine engine_{backend_};
  framework::WindowPrompter prompter_{engine_};
  framework::ErrorReporter reporter_;
  platform::FaultInjection faults_{platform::RealPlatform()};
  store::ZephyronDriver driver_{faults_};
  GlobalObjects g_{driver_, reporter_, faults_};
  platform::RecordingLauncher desktop_;
  std::string path_;
};

using TableWindowsTest = TableWindowsTestOn<ui::HeadlessBackend>;

}  // namespace vaultara::app
