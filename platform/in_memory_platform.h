#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/platform.h"

namespace vaultara::platform {

// A Platform whose files and folders live in this object's memory: nothing
// reaches a disk, and everything is gone when the object is destroyed. It
// serves stores that must never be written out, and tests that want files
// without touching the disk.
//
// Paths without a leading "/" lie in the current directory. A file can be
// created only in a folder that exists; "/" exists from the start and is the
// current directory. Opens of one file see each other's writes at once. A
// file that is open is in use: it cannot be deleted, renamed or copied onto.
// Sharing modes are not checked, and locks always succeed, since no other
// process can see these files. Flush does nothing.
//
// Until SetTime is called, the clock is the real platform's.
//
// Not safe for concurrent use. An open file keeps its content alive, so it
// may outlive the platform that opened it.
class InMemoryPlatform : public Platform {
 public:
  InMemoryPlatform();
  ~InMemoryPlatform() override;

  // Puts a file with this content at path (replacing one there), making the
  // folders above it as needed.
  void SetFile(const std::string& path, std::string content);
  // The content of the file at path; nullptr when there is none. Valid until
  // the file is written, deleted or renamed.
  const std::string* FileContent(const std::string& path) const;
  // Every read of a file opened from now on hands out at most this many
  // bytes (to cut reads short on purpose, as a slow device may).
  void SetReadLimit(size_t bytes) { read_limit_ = bytes; }
  // From now on Now() answers this moment and TickCount() these milliseconds.
  void SetTime(const LocalTime& now, uint32_t ticks = 0);

  SysError Open(const std::string& path, OpenMode mode, Disposition disposition,
                std::unique_ptr<File>* file) override;
  SysError OpenTemporary(std::unique_ptr<File>* file) override;
  SysError Delete(const std::string& path) override;
  SysError Copy(const std::string& from, const std::string& to, bool fail_if_exists) override;
  SysError Rename(const std::string& from, const std::string& to) override;
  SysError Replace(const std::string& from, const std::string& to) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  SysError MakeDirectory(const std::string& path) override;
  SysError CurrentDirectory(std::string* path) override;
  SysError SetCurrentDirectory(const std::string& path) override;
  uint32_t TickCount() override;
  LocalTime Now() override;

  struct Content;  // the bytes of one file, shared with its opens

 private:
  // The path as a full one ("/" and the current directory in front of a
  // relative path).
  std::string Full(const std::string& path) const;
  // The folder the full path lies in.
  static std::string FolderOf(const std::string& full);
  // The file at a full path, or nullptr.
  std::shared_ptr<Content> Find(const std::string& full) const;

  std::map<std::string, std::shared_ptr<Content>> files_;
  std::set<std::string> folders_{"/"};
  std::string current_ = "/";
  size_t read_limit_ = SIZE_MAX;
  std::optional<LocalTime> now_;
  uint32_t ticks_ = 0;
};

}  // namespace vaultara::platform
