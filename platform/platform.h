#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/system_error.h"

namespace vaultara::platform {

// Which file a path names: the device and the file's number on it. A file
// keeps its identity when it is renamed; a copy put in its place has
// another.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t number = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What a path names.
enum class FileKind : uint8_t {
  kNone,   // nothing (or what cannot be looked at)
  kPlain,  // a file of bytes
  kFolder,
  kDevice,  // a character or block device (/dev/null)
  kPipe,    // a named pipe (FIFO)
  kSocket,
};

// The seam between the system and the operating system. The store and the
// drivers receive a Platform and make every file, folder, lock and clock call
// through it; tests hand them another implementation (see FaultInjection).
//
// Paths are the program's text (platform::ProgramTextEncoding) with "/"
// separators; the implementation turns them into UTF-8 before handing them to
// the system. Files are created with
// mode 0600.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual SysError Open(const std::string& path, OpenMode mode, Disposition disposition,
                        std::unique_ptr<File>* file) = 0;
  // Creates an empty temporary file (in $TMPDIR, default /tmp) that is removed
  // when it is closed.
  virtual SysError OpenTemporary(std::unique_ptr<File>* file) = 0;

  // Deletes a file. A file that anyone (this process included) has open is
  // in use and is not deleted: kSharingViolation.
  virtual SysError Delete(const std::string& path) = 0;
  // Copies a whole file; fails with kFileExists when fail_if_exists and the
  // target exists. The target is opened deny-all, so a target in use (or a
  // copy onto the source itself) fails with kSharingViolation before anything
  // changes; a copy that fails part-way leaves no target behind.
  virtual SysError Copy(const std::string& from, const std::string& to, bool fail_if_exists) = 0;
  // Renames (moves) a file, across file systems too; the target must not
  // exist (kFileExists), and a source in use is not moved (kSharingViolation).
  virtual SysError Rename(const std::string& from, const std::string& to) = 0;
  // Puts the file from in to's place in one step, replacing a file there:
  // whatever happens, to names either the old file or the new one whole.
  // Both must lie on one file system; a source in use is not moved
  // (kSharingViolation). A file in to's place is replaced only by someone
  // who may write it (kAccessDenied), and the new file takes its owner and
  // mode first (kAccessDenied when its owner cannot be kept). The change of
  // the folder is flushed.
  virtual SysError Replace(const std::string& from, const std::string& to) = 0;
  // The path of the file that path names once every symbolic link on the
  // way is followed; the file must exist. By default path itself.
  virtual SysError ResolveLinks(const std::string& path, std::string* target) {
    *target = path;
    return syserr::kOk;
  }
  // The identity of the file that path names now (kFileNotFound when none).
  // By default an existing file's identity is unknown: (0, 0).
  virtual SysError IdentityOf(const std::string& path, FileIdentity* identity) {
    *identity = FileIdentity{};
    return Exists(path) ? syserr::kOk : syserr::kFileNotFound;
  }
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  // What path names, following symbolic links. By default a file that
  // exists is a folder or a plain file.
  virtual FileKind KindOf(const std::string& path) {
    if (!Exists(path)) return FileKind::kNone;
    return IsDirectory(path) ? FileKind::kFolder : FileKind::kPlain;
  }

  // The file system that path (a file or a folder) lies on. By default an
  // unknown one.
  virtual FileSystem FileSystemOf(const std::string& path) {
    (void)path;
    return {};
  }

  virtual SysError MakeDirectory(const std::string& path) = 0;
  virtual SysError CurrentDirectory(std::string* path) = 0;
  virtual SysError SetCurrentDirectory(const std::string& path) = 0;

  // Milliseconds since an arbitrary start; wraps around after 2^32.
  virtual uint32_t TickCount() = 0;
  virtual LocalTime Now() = 0;

  // A named point in a multi-step operation (for example between the two
  // phases of a commit). The real platform does nothing; a test platform may
  // end the process there to simulate a crash.
  virtual void Checkpoint(const char* name) { (void)name; }
};

// The real implementation over POSIX calls. Lives for the whole process.
Platform& RealPlatform();

}  // namespace vaultara::platform
