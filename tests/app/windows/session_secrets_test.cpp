// What a session of the windows leaves behind for anyone else on the
// machine to read. The password file, the settings and the log are the
// user's alone (files 0600, folders 0700); none of them, nor standard
// error, holds the master password or a stored password in plain bytes;
// and the master password does not outlive the dictionary that held it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "app/vault/dictionary_file_opener.h"
#include "app/windows/login_window.h"
#include "platform/key_derivation.h"
#include "platform/locked_memory.h"
#include "store/driver/zephyron_driver.h"
#include "tests/app/windows/entry_form_fixture.h"
#include "tests/app/windows/new_file_steps.h"
#include "tests/platform/memory_scan.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace fs = std::filesystem;
namespace key = ui::key;
namespace button = ui::button;
using F = EntryForm;

constexpr const char* kMaster = "Tr0ub4dor-master";
constexpr const char* kWrongMaster = "guessed-master-1";
constexpr const char* kStored = "s3cret-entry-pw";
constexpr const char* kChanged = "n3w-entry-pw-22";

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SessionSecretsTest : public EntryFormFixture {
 protected:
  void SetUp() override {
    EntryFormFixture::SetUp();
    setenv("XDG_STATE_HOME", PathOf("state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_STATE_HOME");
    EntryFormFixture::TearDown();
  }
};

TEST_F(SessionSecretsTest, NothingLeftBehindHoldsAPasswordOrIsOpenToOthers) {
  reporter_.LogErrors = true;
  ::testing::internal::CaptureStderr();

  // The login creates the file; a second login is first refused a wrong
  // password.
  DictionaryFileOpener opener(g_.dictionary, g_.typ, faults_, platform::Argon2Parameters{1, 8, 1});
  const std::string file = PathOf("secret.vapwd");
  backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Type(file);
  backend_.Click(LoginWindow::kPassword).Type(kMaster).Click(LoginWindow::kOk);
  backend_.Type(kMaster).Key(key::kEnter);  // the new file's password again
  ASSERT_TRUE(Login(engine_, reporter_, opener, faults_));
  backend_.Type(kWrongMaster).Click(LoginWindow::kOk).AnswerMessage(button::kOk);
  backend_.Click(LoginWindow::kPassword).Key(key::kHome).Key(key::kShift + key::kEnd);
  backend_.Type(kMaster).Click(LoginWindow::kOk);
  ASSERT_TRUE(Login(engine_, reporter_, opener, faults_, RecentFiles::DefaultSettingsFile(), file));

  // An entry added, then a change that fails to be saved (the message is
  // logged) and is saved at the second try.
  backend_.Type("Bank").Key(key::kTab).Key(key::kTab).Key(key::kTab).Type("ann");
  backend_.Key(key::kTab).Type(kStored).Click(F::kOk);
  ASSERT_EQ(Form(framework::RequestInsert), framework::ResponseCompleted);
  backend_.Click(F::kPassword).Key(key::kHome).Key(key::kShift + key::kEnd).Type(kChanged);
  backend_.Then([this](ui::Window&) { faults_.FailWrite(1); });
  backend_.Click(F::kOk).AnswerMessage(button::kOk).Click(F::kOk);
  ASSERT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);
  g_.GlobalShutdown();  // writes the settings
  const std::string errors = ::testing::internal::GetCapturedStderr();

  ASSERT_EQ(Titles(), (std::vector<std::string>{"Invalid Password", "Record was not updated"}));
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(PathOf(""))) {
    const fs::path relative = fs::relative(e.path(), PathOf(""));
    struct stat st {};
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    const mode_t mode = st.st_mode & 0777;
    if (e.is_directory()) {
      EXPECT_EQ(mode, 0700u) << relative;
      continue;
    }
    files.push_back(relative.string());
    EXPECT_EQ(mode, 0600u) << relative;
    const std::string contents = FileBytes(e.path());
    for (const char* secret : {kMaster, kWrongMaster, kStored, kChanged}) {
      EXPECT_EQ(contents.find(secret), std::string::npos) << relative << " holds " << secret;
    }
  }
  std::sort(files.begin(), files.end());
  // The session wrote each kind of file this test means to look into.
  EXPECT_EQ(files, (std::vector<std::string>{"AFWError.Log", "config/vaultara/vaultara.ini",
                                             "mine.vapwd", "secret.vapwd"}));
  const std::string log = FileBytes(PathOf("AFWError.Log"));
  EXPECT_NE(log.find("when making changes"), std::string::npos) << log;
  for (const char* secret : {kMaster, kWrongMaster, kStored, kChanged}) {
    EXPECT_EQ(errors.find(secret), std::string::npos) << "standard error holds " << secret;
  }
}

// While a login is typed and after it, the master password is in locked
// pages only: the entry's text and the login's own copy are locked buffers,
// wiped when done, what was made on the way to the key derivation was
// wiped, and the dictionary keeps its copy in locked memory. (The desktop's
// entry shows Qt placeholders only.)
TEST_F(SessionSecretsTest, AfterALoginTheMasterPasswordIsOnlyInLockedPages) {
  // Made here in locked memory, so that the test holds no copy elsewhere;
  // long enough to live outside a string's own bytes.
  platform::LockedMemory password(64);
  platform::RandomBytes({password.data(), 40});
  for (size_t i = 0; i < 40; ++i)
    password.data()[i] = static_cast<uint8_t>('a' + password.data()[i] % 26);
  const std::string_view master(reinterpret_cast<const char*>(password.data()), 40);

  DictionaryFileOpener opener(g_.dictionary, g_.typ, faults_, platform::Argon2Parameters{1, 8, 1});
  const std::string file = PathOf("secret.vapwd");
  backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Type(file);
  backend_.Click(LoginWindow::kPassword).Then([master](ui::Window& w) { w.TypeText(master); });
  backend_.Click(LoginWindow::kOk);
  backend_.Then([master](ui::Window& w) { w.TypeText(master); });  // again, for the new file
  backend_.Key(key::kEnter);
  ASSERT_TRUE(Login(engine_, reporter_, opener, faults_));
  std::vector<std::string> while_typed;
  backend_.Click(LoginWindow::kPassword).Then([master](ui::Window& w) { w.TypeText(master); });
  backend_.Then([&](ui::Window&) { while_typed = platform::UnlockedCopies(master); });
  backend_.Click(LoginWindow::kOk);
  ASSERT_TRUE(Login(engine_, reporter_, opener, faults_, RecentFiles::DefaultSettingsFile(), file));

  // In the entry, typed and not yet taken: locked too.
  EXPECT_TRUE(while_typed.empty())
      << while_typed.size() << " mappings, the first " << while_typed.front();
  const std::vector<std::string> copies = platform::UnlockedCopies(master);
  EXPECT_TRUE(copies.empty()) << copies.size() << " mappings, the first " << copies.front();
  const auto& kept = g_.dictionary.globals.master_password;
  EXPECT_EQ(std::string_view(kept.data(), kept.size()).substr(0, 40), master);
}

TEST(DataDictionarySecrets, TheMasterPasswordLivesInLockedPagesOutsideTheDictionary) {
  // The owner of every table is bound to the dictionary's master password,
  // kept in locked pages of its own (never swapped, left out of cores,
  // wiped when the dictionary goes): never in the object's own storage.
  store::ZephyronDriver driver{platform::RealPlatform()};
  alignas(DataDictionary) unsigned char storage[sizeof(DataDictionary)];
  auto* dictionary = new (storage) DataDictionary(driver);
  dictionary->SetMasterPassword(kMaster);
  const std::string_view bytes(reinterpret_cast<const char*>(storage), sizeof storage);
  EXPECT_EQ(bytes.find(kMaster), std::string_view::npos);
  const auto& kept = dictionary->globals.master_password;
  EXPECT_NE(std::string_view(kept.data(), kept.size()).find(kMaster), std::string_view::npos);
  EXPECT_TRUE(dictionary->globals.master_password_memory.locked());
  dictionary->~DataDictionary();
  EXPECT_EQ(bytes.find(kMaster), std::string_view::npos);
}

}  // namespace
}  // namespace vaultara::app
