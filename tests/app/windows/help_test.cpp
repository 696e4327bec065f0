// Help as a person asks for it: F1 or the Help button in each window of a
// session asks for that window's page of the user manual, and each of those
// pages is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/manual.h"
#include "app/windows/about_box.h"
#include "app/windows/category_browse.h"
#include "app/windows/category_form.h"
#include "app/windows/entry_form.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "tests/app/windows/new_file_steps.h"
#include "tests/app/windows/program_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
using ui::HeadlessBackend;
using M = MainWindow;
using Names = std::vector<std::string>;

using HelpTest = ProgramTestOn<HeadlessBackend>;

TEST_F(HelpTest, F1AndHelpInEachWindowAskForThatWindowsPage) {
  backend_.Key(key::kF1);
  // A first run: the new file's password is asked for again.
  backend_.Type(kPassword).Click(LoginWindow::kOk).Key(key::kF1);
  ConfirmIfNew(backend_, kPassword);
  backend_.Key(key::kF1).Click(M::kHelp).Click(M::kList);
  backend_.Key(key::kInsert).Key(key::kF1).Click(EntryForm::kHelp).Click(EntryForm::kCancel);
  backend_.Click(M::kVendors).Key(key::kF1).Key(key::kInsert).Key(key::kF1);
  backend_.Click(VendorForm::kCancel).Click(VendorBrowse::kClose);
  backend_.Click(M::kCategories).Key(key::kF1).Key(key::kInsert).Key(key::kF1);
  backend_.Click(CategoryForm::kCancel).Click(CategoryBrowse::kClose);
  // The about box says where the manual is: nowhere, beside a test.
  std::string manual_line;
  backend_.Click(M::kAbout).Then([&](ui::Window& w) { manual_line = w.Shows(AboutBox::kManual); });
  backend_.Key(key::kF1).Key(key::kEnter);
  backend_.Click(M::kClose);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_TRUE(manual_line == "User manual: not installed with this program.") << manual_line;

  Names pages;
  for (const std::string& topic : backend_.help_shown()) pages.push_back(ManualPage(topic));
  EXPECT_EQ(pages, (Names{"login.html", "login.html", "main_window.html", "main_window.html",
                          "entry_form.html", "entry_form.html", "vendors.html", "vendors.html",
                          "categories.html", "categories.html", "index.html"}))
      << ::testing::PrintToString(backend_.help_shown());
  for (const std::string& page : pages) {
    const std::filesystem::path source = std::filesystem::path(VAULTARA_SOURCE_DIR) /
                                         "docs/manual" /
                                         std::filesystem::path(page).replace_extension(".md");
    EXPECT_TRUE(std::filesystem::is_regular_file(source)) << source;
  }
}

TEST_F(HelpTest, TheManualIsFoundBesideTheProgramElseWhereItIsInstalled) {
  namespace fs = std::filesystem;
  const fs::path prefix = PathOf("usr");
  const fs::path installed = prefix / "share/doc/vaultara/manual";
  const fs::path program = prefix / "bin/vaultara";
  fs::create_directories(program.parent_path());
  EXPECT_EQ(ManualFolderFor(program), "");
  fs::create_directories(installed);
  EXPECT_EQ(ManualFolderFor(program), "") << "a folder without its first page is no manual";
  std::ofstream(installed / "index.html") << "<h1>Vaultara</h1>";
  EXPECT_EQ(ManualFolderFor(program), installed.string());
  // The build tree's, beside the program, comes first.
  fs::create_directories(prefix / "bin/manual");
  std::ofstream(prefix / "bin/manual/index.html") << "<h1>Vaultara</h1>";
  EXPECT_EQ(ManualFolderFor(program), (prefix / "bin/manual").string());
}

}  // namespace
}  // namespace vaultara::app
