// Changes made through a password file whose disk or name fails them
// from outside: a flush the disk refuses, a file another program replaces
// or deletes while the change is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/vault/password_file.h"
#include "app/vault/vault_failure.h"
#include "framework/data/error_reporter.h"
#include "platform/fault_injection.h"
#include "platform/forwarding.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

constexpr platform::Argon2Parameters kCheap{1, 8, 1};

class WriteFaultsTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
  }
  void MakeFile(const std::string& name) {
    path_ = PathOf(name);
    framework::ErrorReporter reporter;
    PasswordFile file(platform_, reporter);
    file.Create(path_, platform::SecretString("pw"), kCheap);
    file.AddEntry(Named("first"));
  }
  static EntryChange WithUser(const std::string& user) {
    EntryChange change;
    change.user = user;
    return change;
  }
  // The id of the only entry named name.
  static int32_t IdOf(PasswordFile& file, const std::string& name) {
    EntryFilter filter;
    filter.name_equals = name;
    return file.Entries(filter).at(0).id;
  }
  static EntryChange Named(const std::string& name) {
    EntryChange change;
    change.name = name;
    change.password = "secret of " + name;
    return change;
  }
  std::vector<std::string> StoredNames() {
    framework::ErrorReporter reporter;
    PasswordFile file(platform_, reporter);
    file.Open(path_, platform::SecretString("pw"));
    std::vector<std::string> names;
    for (const EntryRecord& e : file.Entries({})) names.push_back(e.name);
    return names;
  }
  std::string path_;
};

// A disk whose flushes fail for a while (EIO from fsync), then work again:
// each change meanwhile is refused in words, with the file as it was, and
// every change after is made. The first refused one fails the close of its
// tables too, which must leave the driver's state closed.
TEST_F(WriteFaultsTest, ChangesAfterFailedFlushesAreMade) {
  MakeFile("p.vapwd");
  platform::FaultInjection faults(platform_);
  auto change = [&](const std::function<void(PasswordFile&)>& work) {
    framework::ErrorReporter reporter;
    PasswordFile file(faults, reporter);
    file.Open(path_, platform::SecretString("pw"), true);
    work(file);
  };
  faults.FailFlushes(platform::syserr::kWriteFault);
  for (const char* name : {"lost 1", "lost 2", "lost 3"}) {
    try {
      change([&](PasswordFile& f) { f.AddEntry(Named(name)); });
      ADD_FAILURE() << name << " reported done";
    } catch (const VaultFailure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                path_ + ": nothing was stored: the disk reported an error writing the file");
    }
  }
  faults.FailFlushes(platform::syserr::kOk);
  for (const char* name : {"b", "c", "d"}) {
    EXPECT_NO_THROW(change([&](PasswordFile& f) { f.AddEntry(Named(name)); })) << name;
  }
  EXPECT_NO_THROW(change([](PasswordFile& f) { f.EditEntry(IdOf(f, "c"), WithUser("carol")); }));
  EXPECT_NO_THROW(change([](PasswordFile& f) { f.RemoveEntry(IdOf(f, "c"), false); }));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"b", "d", "first"}));
}

// Another program (a sync tool) acts on the file's name at the next step
// of a commit after Arm, once.
class ActingPlatform : public platform::ForwardingPlatform {
 public:
  explicit ActingPlatform(platform::Platform& base) : ForwardingPlatform(base) {}
  void Arm(std::function<void()> act) { act_ = std::move(act); }
  void Checkpoint(const char* name) override {
    if (act_) std::exchange(act_, nullptr)();
    ForwardingPlatform::Checkpoint(name);
  }

 private:
  std::function<void()> act_;
};

// A file renamed over the name, or the name deleted, while a change is
// committed: the change went into the file that is no longer at the name,
// so it is not reported done, for an add, an edit, a delete and an import
// alike.
TEST_F(WriteFaultsTest, AChangeIntoAFileReplacedMeanwhileIsNotReportedDone) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(PasswordFile&)> change;
  };
  const std::vector<Case> changes = {
      {"add", [](PasswordFile& f) { f.AddEntry(Named("b")); }},
      {"edit", [](PasswordFile& f) { f.EditEntry(f.Entries({}).at(0).id, WithUser("u")); }},
      {"delete", [](PasswordFile& f) { f.RemoveEntry(f.Entries({}).at(0).id, false); }},
      {"import", [](PasswordFile& f) {
         f.InTransaction([&] {
           f.AddEntry(Named("b"));
           f.AddEntry(Named("c"));
         });
       }}};
  for (const bool deleted : {false, true}) {
    for (const Case& c : changes) {
      SCOPED_TRACE(std::string(c.what) + (deleted ? ", deleted" : ", replaced"));
      MakeFile(std::string(c.what) + (deleted ? "-deleted" : "-replaced") + ".vapwd");
      const std::string copy = path_ + ".copy";
      fs::copy_file(path_, copy);
      ActingPlatform acting(platform_);
      framework::ErrorReporter reporter;
      PasswordFile file(acting, reporter);
      file.Open(path_, platform::SecretString("pw"), true);
      acting.Arm([&] {
        if (deleted) {
          fs::remove(path_);
        } else {
          fs::rename(copy, path_);
        }
      });
      try {
        c.change(file);
        ADD_FAILURE() << "reported done";
      } catch (const VaultFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("another program replaced or deleted the file"),
                  std::string::npos)
            << failure.what();
      }
    }
  }
  // Untouched, every change is reported done.
  MakeFile("untouched.vapwd");
  framework::ErrorReporter reporter;
  PasswordFile file(platform_, reporter);
  file.Open(path_, platform::SecretString("pw"), true);
  for (const Case& c : changes) EXPECT_NO_THROW(c.change(file)) << c.what;
}

}  // namespace
}  // namespace vaultara::app
