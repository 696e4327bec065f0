#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vaultara::data {
struct FileControlBlock;
}

namespace vaultara::framework {

class ErrorReporter;
class FileManager;

// One procedure scope's use of one file on one thread: the highest use mode
// seen, the file snapshot taken when the scope first used a file its caller
// had positioned (0: none), how deep the scope is and how many extra opens it
// made.
struct ScopeUse {
  std::thread::id Thread;
  std::string Proc;
  const data::FileControlBlock* Id = nullptr;
  uint8_t UStat = 0;
  uint16_t Hold = 0;
  uint16_t ScopeLevel = 0;
  uint16_t NestedOpen = 0;
};

// The process's file managers by their declared file, and the procedure
// scopes that use them. File managers enter and leave it themselves; the
// view manager finds the manager of a file here.
//
// Used from the user-interface thread; entries are tagged with their thread.
class FileRegistry {
 public:
  FileManager* ManagerOf(const data::FileControlBlock* file) const;
  void Enter(const data::FileControlBlock* file, FileManager* manager);
  void Leave(const data::FileControlBlock* file, const FileManager* manager);

  // The last scope entry of (this thread, file), or nullptr.
  ScopeUse* LastScope(const data::FileControlBlock* file);
  ScopeUse& AddScope(ScopeUse use);
  void RemoveScope(const ScopeUse* use);

  ErrorReporter* Errs = nullptr;

 private:
  std::map<const data::FileControlBlock*, FileManager*> files_;
  std::vector<ScopeUse> scopes_;
};

FileRegistry& TheFileRegistry();

}  // namespace vaultara::framework
