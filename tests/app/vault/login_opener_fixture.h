#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/global_objects.h"
#include "app/vault/dictionary_file_opener.h"
#include "data/expressions/expression_scope.h"
#include "framework/data/error_reporter.h"
#include "platform/code_page.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {

// The program's tables in a scratch folder, opened as the desktop's login
// opens a file.
class LoginOpenerFixture : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    objects_.GlobalStartup(PathOf("AFWError.Log"));
    data::PushScope(false);
  }
  void TearDown() override {
    data::PopScope();
    objects_.GlobalShutdown();
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
    ScratchFolder::TearDown();
  }
  // Opens (or makes) the file name with password as the login does, its
  // checks made through platform; what the opener said is wrong in
  // *problem.
  OpenOutcome OpenAsTheLoginDoes(const std::string& name, const std::string& password,
                                 platform::Platform& platform, std::string* problem = nullptr) {
    DictionaryFileOpener opener(objects_.dictionary, objects_.typ, platform,
                                platform::Argon2Parameters{1, 8, 1});
    opener.NameTables(PathOf(name));
    opener.Prepare(password);
    const OpenOutcome outcome = opener.Open(password);
    if (problem != nullptr) *problem = opener.Problem();
    if (outcome == OpenOutcome::kOpened) opener.Opened(PathOf(name));
    return outcome;
  }
  OpenOutcome OpenAsTheLoginDoes(const std::string& name, const std::string& password) {
    return OpenAsTheLoginDoes(name, password, platform_);
  }

  store::ZephyronDriver driver_{platform_};
  framework::ErrorReporter reporter_;
  GlobalObjects objects_{driver_, reporter_, platform_};
};

}  // namespace vaultara::app
