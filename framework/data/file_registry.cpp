/*
 * Maps each declared file to the file manager that entered last for it, and keeps the per-thread
 * procedure-scope entries that use those files. Leave drops every scope entry of the file,
 * whatever its thread.
 */
#include "framework/data/file_registry.h"

namespace vaultara::framework {

FileManager* FileRegistry::ManagerOf(const data::FileControlBlock* file) const {
  auto it = files_.find(file);
  return it == files_.end() ? nullptr : it->second;
}

void FileRegistry::Enter(const data::FileControlBlock* file, FileManager* manager) {
  files_[file] = manager;
}

void FileRegistry::Leave(const data::FileControlBlock* file, const FileManager* manager) {
  auto it = files_.find(file);
  // Only the manager that holds the entry removes it, so a manager displaced by a later Enter
  // cannot unregister the one that replaced it.
  if (it != files_.end() && it->second == manager) files_.erase(it);
  std::erase_if(scopes_, [file](const ScopeUse& use) { return use.Id == file; });
}

ScopeUse* FileRegistry::LastScope(const data::FileControlBlock* file) {
  const std::thread::id me = std::this_thread::get_id();
  // Searches from the back, so the newest matching entry is the one found.
  for (size_t i = scopes_.size(); i-- > 0;) {
    if (scopes_[i].Thread == me && scopes_[i].Id == file) return &scopes_[i];
  }
  return nullptr;
}

ScopeUse& FileRegistry::AddScope(ScopeUse use) {
  scopes_.push_back(std::move(use));
  return scopes_.back();
}

void FileRegistry::RemoveScope(const ScopeUse* use) {
  std::erase_if(scopes_, [use](const ScopeUse& u) { return &u == use; });
}

FileRegistry& TheFileRegistry() {
  static FileRegistry registry;
  return registry;
}

}  // namespace vaultara::framework
