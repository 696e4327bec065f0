#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "platform/byte_range_lock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/fresh_reads.h"
#include "platform/mapped_view.h"
#include "platform/platform.h"
#include "platform/share_mode.h"

namespace vaultara::platform {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirectoryMode = 0700;
constexpr uint64_t kMaxOffset = std::numeric_limits<int64_t>::max();
constexpr size_t kCopyBufferSize = size_t{64} * 1024;

// The system's form of a path: UTF-8. A NUL inside the name is refused.
SysError NativePath(const std::string& path, std::string* native) {
  if (path.find('\0') != std::string::npos) return syserr::kInvalidName;
  *native = Utf8FromProgramText(path);
  return syserr::kOk;
}

// Turns a failure of a call on a path into an error number. A missing file
// whose folder is missing too is a missing path, which callers tell apart.
SysError PathError(int errno_value, const std::string& native) {
  if (errno_value != ENOENT) return FromErrno(errno_value);
  const size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return syserr::kFileNotFound;
  const std::string folder = slash == 0 ? "/" : native.substr(0, slash);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return syserr::kPathNotFound;
  return syserr::kFileNotFound;
}

// Before the file at native_from takes the place of a file at native_to:
// the file there may be replaced only by someone who may write it, and the
// new one gets its mode and owner, so that replacing a file neither locks
// its owner out nor opens it to others. Nothing there: nothing to keep.
SysError KeepOwnerAndMode(const std::string& native_to, const std::string& native_from) {
  struct stat old {};
  if (stat(native_to.c_str(), &old) != 0) return errno == ENOENT ? syserr::kOk : FromErrno(errno);
  if (faccessat(AT_FDCWD, native_to.c_str(), W_OK, AT_EACCESS) != 0) return FromErrno(errno);
  struct stat now {};
  if (stat(native_from.c_str(), &now) != 0) return FromErrno(errno);
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      chown(native_from.c_str(), old.st_uid, old.st_gid) != 0) {
    return syserr::kAccessDenied;
  }
  if (chmod(native_from.c_str(), old.st_mode & 07777) != 0) return FromErrno(errno);
  return syserr::kOk;
}

// Whether the file system of fd is a local one, whose shared mappings show
// every write to the file at once and whose reads never lag another
// process's writes. Network file systems (NFS, SMB, FUSE mounts such as
// sshfs or GlusterFS) cache pages per client and promise no such thing, so
// only known local ones count.
bool OnLocalFileSystem(int fd) {
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  return ClassifyFileSystem(static_cast<int64_t>(info.f_type), {}).reach == FileSystemReach::kLocal;
}

// The type the mount table (/proc/self/mountinfo) gives the file system of
// device: "ext4", "fuse.glusterfs"; empty when it is not found.
std::string MountedType(dev_t device) {
  FILE* table = std::fopen("/proc/self/mountinfo", "re");
  if (table == nullptr) return {};
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string type;
  char* line = nullptr;
  size_t capacity = 0;
  while (type.empty() && getline(&line, &capacity, table) > 0) {
    // "36 35 98:0 /root /mount/point options tags - type source options"
    const std::string text(line);
    const size_t third = text.find(' ', text.find(' ') + 1);
    if (third == std::string::npos ||
        text.compare(third + 1, wanted.size() + 1, wanted + " ") != 0) {
      continue;
    }
    const size_t dash = text.find(" - ");
    if (dash == std::string::npos) continue;
    const size_t end = text.find(' ', dash + 3);
    type = text.substr(dash + 3, end == std::string::npos ? std::string::npos : end - dash - 3);
  }
  std::free(line);
  std::fclose(table);
  return type;
}

void CloseDescriptor(int fd) {
  // After close the descriptor is gone even when it reports EINTR; retrying
  // could close a descriptor another thread just opened.
  close(fd);
}

struct Descriptor {
  int fd = -1;
  LockAbility ability;
};

// Opens a descriptor for the given access. It asks for reading and writing
// whenever the file allows it, because a lock needs a descriptor of the
// matching kind: a reader must be able to take exclusive locks (the store's
// readers do) and to hold the gate of the sharing marks. What the opener may
// really do is checked by the File itself.
SysError OpenDescriptor(const std::string& native, Access access, int create_flags,
                        Descriptor* out) {
  // O_NONBLOCK keeps a named pipe from holding the open until a writer
  // comes; it changes nothing for the regular files that are let through.
  const int common = O_CLOEXEC | O_NONBLOCK | create_flags;
  int fd;
  do {
    fd = open(native.c_str(), O_RDWR | common, kFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    *out = {fd, {true, true}};
  } else {
    const int first_error = errno;
    if (access == Access::kReadWrite ||
        (first_error != EACCES && first_error != EPERM && first_error != EROFS &&
         first_error != ETXTBSY && first_error != EISDIR)) {
      return PathError(first_error, native);
    }
    const bool reads = access == Access::kRead;
    do {
      fd = open(native.c_str(), (reads ? O_RDONLY : O_WRONLY) | common, kFileMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return PathError(errno, native);
    *out = {fd, {reads, !reads}};
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder is not a file, and a device, pipe or socket is not one the
    // program keeps its data in: a name in a damaged or hostile file must
    // not make it read a terminal or wait on a pipe.
    CloseDescriptor(fd);
    return syserr::kAccessDenied;
  }
  return syserr::kOk;
}

// Reads up to n bytes at offset from fd, stopping at the end of the file.
SysError ReadFully(int fd, uint64_t offset, void* buffer, size_t n, size_t* got) {
  *got = 0;
  char* out = static_cast<char*>(buffer);
  while (*got < n) {
    const ssize_t r = pread(fd, out + *got, n - *got, static_cast<off_t>(offset + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return FromReadErrno(errno);
    }
    if (r == 0) break;  // end of file
    *got += static_cast<size_t>(r);
  }
  return syserr::kOk;
}

class PosixFile : public File, private CachedReads {
 public:
  PosixFile(int fd, std::string path, Access access)
      : fd_(fd), path_(std::move(path)), access_(access), coherent_(OnLocalFileSystem(fd)) {}
  ~PosixFile() override {
    if (head_ != nullptr) munmap(head_, head_length_);
    if (direct_fd_ >= 0) CloseDescriptor(direct_fd_);
    CloseDescriptor(fd_);
  }

  SysError ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (access_ == Access::kWrite) return syserr::kAccessDenied;
    if (offset > kMaxOffset || n > kMaxOffset - offset) return syserr::kInvalidParameter;
    return ReadFully(fd_, offset, buffer, n, got);
  }

  SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) override {
    *written = 0;
    if (access_ == Access::kRead) return syserr::kAccessDenied;
    if (offset > kMaxOffset || n > kMaxOffset - offset) return syserr::kInvalidParameter;
    const char* in = static_cast<const char*>(buffer);
    while (*written < n) {
      const ssize_t w =
          pwrite(fd_, in + *written, n - *written, static_cast<off_t>(offset + *written));
      if (w < 0) {
        if (errno == EINTR) continue;
        return FromWriteErrno(errno);
      }
      if (w == 0) return syserr::kDiskFull;
      *written += static_cast<size_t>(w);
    }
    return syserr::kOk;
  }

  SysError Flush() override {
    if (fsync(fd_) != 0) return FromWriteErrno(errno);
    return syserr::kOk;
  }

  SysError SetEnd(uint64_t length) override {
    if (access_ == Access::kRead) return syserr::kAccessDenied;
    if (length > kMaxOffset) return syserr::kInvalidParameter;
    int result;
    do {
      result = ftruncate(fd_, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? syserr::kOk : FromErrno(errno);
  }

  // The end is found by seeking, not by fstat: reading a file's times tells
  // Linux (6.13 on) that someone watches them, so its next write stamps a
  // fine-grained time, the inode turns dirty and the next fsync writes it
  // too. A protected file asks its size before every write; with fstat a
  // durable commit took 40% longer. Every read and write here names its
  // offset, so the descriptor's position is free to move.
  SysError Size(uint64_t* length) override {
    const off_t end = lseek(fd_, 0, SEEK_END);
    if (end < 0) return FromErrno(errno);
    *length = static_cast<uint64_t>(end);
    return syserr::kOk;
  }

  // On a file system that caches reads per client, a lock taken makes the
  // reads after it fresh, or fails with kStaleData (and is not kept) when
  // the file system goes on serving old bytes.
  SysError Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    if (!OutsideShareArea(offset, length)) return syserr::kInvalidParameter;
    SysError error = TryLockRange(fd_, offset, length, exclusive);
    if (error != syserr::kOk || coherent_ || access_ == Access::kWrite) return error;
    error = RefreshAfterLock(*this);
    if (error != syserr::kOk) UnlockRange(fd_, offset, length);
    return error;
  }

  SysError Unlock(uint64_t offset, uint64_t length) override {
    if (!OutsideShareArea(offset, length)) return syserr::kInvalidParameter;
    return UnlockRange(fd_, offset, length);
  }

  const std::string& Path() const override { return path_; }

  const uint8_t* MapHead(size_t n) override {
    if (head_ == nullptr && !head_refused_) {
      constexpr size_t kMaxHeadView = size_t{64} * 1024;
      const long page = sysconf(_SC_PAGESIZE);
      if (n > kMaxHeadView) return nullptr;
      if (page <= 0 || access_ == Access::kWrite || !coherent_) {
        head_refused_ = true;
        return nullptr;
      }
      struct stat info {};
      if (fstat(fd_, &info) != 0 || static_cast<uint64_t>(info.st_size) < n) return nullptr;
      const size_t length = (n + static_cast<size_t>(page) - 1) / static_cast<size_t>(page) *
                            static_cast<size_t>(page);
      void* view = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
      if (view == MAP_FAILED) {
        head_refused_ = true;
        return nullptr;
      }
      head_ = view;
      head_length_ = length;
    }
    if (head_ == nullptr || n > head_length_) return nullptr;
    return static_cast<const uint8_t*>(head_);
  }

  SysError ReadHead(void* buffer, size_t n, size_t* got) override {
    const uint8_t* head = MapHead(n);
    // A file cut underneath the view is read the ordinary way, which sees
    // its new end.
    if (head == nullptr || !CopyFromMappedView(buffer, head, n)) return ReadAt(0, buffer, n, got);
    *got = n;
    return syserr::kOk;
  }

 private:
  static bool OutsideShareArea(uint64_t offset, uint64_t length) {
    return offset < kShareAreaStart && length <= kShareAreaStart - offset;
  }

  // CachedReads: the kernel's page cache and a FUSE client's caches, and
  // reads past the kernel's with O_DIRECT through a second descriptor of the
  // same file.
  //
  // A FUSE client such as GlusterFS's keeps small files whole, and their
  // sizes, in caches of its own that serve O_DIRECT reads too and that a
  // page-cache drop does not reach; a change of the file through this client
  // is what makes it forget them. Allocating the space the head already
  // occupies (the file's size kept) is such a change that changes no byte:
  // the uncached read makes it first, so that it reaches the server, and the
  // cached reads after it ask the server too for what the kernel no longer
  // holds. A reader's descriptor is a writable one too where the file allows
  // it (OpenDescriptor); on one that is not, or a file system that cannot
  // allocate, the check is left.
  SysError DropReadCache() override {
    const int error = posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    return error == 0 ? syserr::kOk : FromErrno(error);
  }
  SysError ReadCached(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    return ReadFully(fd_, offset, buffer, n, got);
  }
  SysError ReadUncached(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    constexpr size_t kAlignment = 4096;
    *got = 0;
    if (offset % kAlignment != 0) return syserr::kNotSupported;
    int result;
    do {
      result = fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(kFreshnessProbeSize));
    } while (result != 0 && errno == EINTR);
    if (direct_fd_ < 0 && !direct_refused_) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      direct_fd_ = open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
      direct_refused_ = direct_fd_ < 0;
    }
    if (direct_fd_ < 0) return syserr::kNotSupported;
    const size_t length = (n + kAlignment - 1) / kAlignment * kAlignment;
    void* aligned = std::aligned_alloc(kAlignment, length);
    if (aligned == nullptr) return syserr::kNotEnoughMemory;
    size_t read = 0;
    const SysError error = ReadFully(direct_fd_, offset, aligned, length, &read);
    if (error == syserr::kOk) {
      *got = std::min(read, n);
      std::memcpy(buffer, aligned, *got);
    }
    std::free(aligned);
    return error == syserr::kInvalidParameter ? syserr::kNotSupported : error;
  }

  int fd_;
  std::string path_;
  Access access_;
  bool coherent_;       // on a local file system: every read is fresh
  int direct_fd_ = -1;  // ReadUncached's descriptor, opened at its first use
  bool direct_refused_ = false;
  void* head_ = nullptr;  // MapHead's view, one page
  size_t head_length_ = 0;
  bool head_refused_ = false;  // tried, and no view is offered
};

class PosixPlatform : public Platform {
 public:
  SysError Open(const std::string& path, OpenMode mode, Disposition disposition,
                std::unique_ptr<File>* file) override {
    file->reset();
    std::string native;
    SysError error = NativePath(path, &native);
    if (error != syserr::kOk) return error;
    int create_flags = 0;
    switch (disposition) {
      case Disposition::kOpenExisting:
        break;
      case Disposition::kOpenOrCreate:
      case Disposition::kCreateAlways:
        create_flags = O_CREAT;
        break;
      case Disposition::kCreateNew:
        create_flags = O_CREAT | O_EXCL;
        break;
    }
    Descriptor d;
    error = OpenDescriptor(native, mode.access, create_flags, &d);
    if (error != syserr::kOk) return error;
    auto opened = std::make_unique<PosixFile>(d.fd, path, mode.access);
    // Sharing is settled before anything changes, so that a refused opener
    // cannot cut a file that someone else keeps.
    error = ReserveSharing(d.fd, d.ability, mode);
    if (error != syserr::kOk) return error;
    if (disposition == Disposition::kCreateAlways) {
      uint64_t size = 0;
      error = opened->Size(&size);
      if (error == syserr::kOk && size != 0) {
        error = d.ability.writable ? opened->SetEnd(0) : syserr::kAccessDenied;
      }
      if (error != syserr::kOk) return error;
    }
    *file = std::move(opened);
    return syserr::kOk;
  }

  SysError OpenTemporary(std::unique_ptr<File>* file) override {
    file->reset();
    const char* folder = getenv("TMPDIR");
    std::string name = (folder != nullptr && folder[0] != '\0') ? folder : "/tmp";
    name += "/vaultara-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return PathError(errno, name);
    unlink(buffer.data());  // gone from the folder; lives until closed
    const std::string native(buffer.data());
    std::optional<std::string> path = ProgramTextFromUtf8(native);
    *file = std::make_unique<PosixFile>(fd, path ? *path : native, Access::kReadWrite);
    return syserr::kOk;
  }

  SysError Delete(const std::string& path) override {
    std::string native;
    SysError error = NativePath(path, &native);
    if (error != syserr::kOk) return error;
    return UnlessOpen(native, [&] {
      if (unlink(native.c_str()) != 0) return PathError(errno, native);
      return syserr::kOk;
    });
  }

  SysError Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    std::unique_ptr<File> source;
    SysError error =
        Open(from, {Access::kRead, Share::kDenyNone}, Disposition::kOpenExisting, &source);
    if (error != syserr::kOk) return error;
    std::unique_ptr<File> target;
    error = Open(to, {Access::kWrite, Share::kDenyAll},
                 fail_if_exists ? Disposition::kCreateNew : Disposition::kCreateAlways, &target);
    if (error != syserr::kOk) return error;
    error = CopyContents(source.get(), target.get());
    if (error == syserr::kOk) error = target->Flush();
    if (error != syserr::kOk) {
      target.reset();
      Delete(to);  // leave no half-made copy behind
    }
    return error;
  }

  SysError Rename(const std::string& from, const std::string& to) override {
    std::string native_from;
    std::string native_to;
    SysError error = NativePath(from, &native_from);
    if (error == syserr::kOk) error = NativePath(to, &native_to);
    if (error != syserr::kOk) return error;
    bool other_device = false;
    error = UnlessOpen(native_from, [&] {
      if (renameat2(AT_FDCWD, native_from.c_str(), AT_FDCWD, native_to.c_str(), RENAME_NOREPLACE) ==
          0) {
        return syserr::kOk;
      }
      if (errno == EINVAL || errno == ENOSYS) {  // the file system cannot refuse to replace
        struct stat info;
        if (lstat(native_to.c_str(), &info) == 0) return syserr::kFileExists;
        if (rename(native_from.c_str(), native_to.c_str()) == 0) return syserr::kOk;
      }
      const int failure = errno;
      other_device = failure == EXDEV;
      struct stat info;
      const bool source_exists = lstat(native_from.c_str(), &info) == 0;
      return PathError(failure, failure == ENOENT && source_exists ? native_to : native_from);
    });
    if (other_device) {  // a move to another file system is a copy and a delete
      error = Copy(from, to, /*fail_if_exists=*/true);
      if (error == syserr::kOk) error = Delete(from);
    }
    return error;
  }

  SysError Replace(const std::string& from, const std::string& to) override {
    std::string native_from;
    std::string native_to;
    SysError error = NativePath(from, &native_from);
    if (error == syserr::kOk) error = NativePath(to, &native_to);
    if (error != syserr::kOk) return error;
    error = UnlessOpen(native_from, [&] {
      const SysError kept = KeepOwnerAndMode(native_to, native_from);
      if (kept != syserr::kOk) return kept;
      if (rename(native_from.c_str(), native_to.c_str()) == 0) return syserr::kOk;
      return PathError(errno, native_from);
    });
    if (error != syserr::kOk) return error;
    // The rename reaches the disk with its folder.
    const size_t slash = native_to.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : native_to.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    return syserr::kOk;
  }

  SysError ResolveLinks(const std::string& path, std::string* target) override {
    std::string native;
    const SysError error = NativePath(path, &native);
    if (error != syserr::kOk) return error;
    char* resolved = realpath(native.c_str(), nullptr);
    if (resolved == nullptr) return PathError(errno, native);
    const std::optional<std::string> inside = ProgramTextFromUtf8(resolved);
    std::free(resolved);
    if (!inside) return syserr::kInvalidName;
    *target = *inside;
    return syserr::kOk;
  }

  SysError IdentityOf(const std::string& path, FileIdentity* identity) override {
    std::string native;
    const SysError error = NativePath(path, &native);
    if (error != syserr::kOk) return error;
    struct stat info {};
    if (stat(native.c_str(), &info) != 0) return PathError(errno, native);
    *identity =
        FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return syserr::kOk;
  }

  bool Exists(const std::string& path) override {
    struct stat info;
    return Stat(path, &info);
  }

  bool IsDirectory(const std::string& path) override {
    struct stat info;
    return Stat(path, &info) && S_ISDIR(info.st_mode);
  }

  FileKind KindOf(const std::string& path) override {
    struct stat info;
    if (!Stat(path, &info)) return FileKind::kNone;
    if (S_ISDIR(info.st_mode)) return FileKind::kFolder;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FileKind::kDevice;
    if (S_ISFIFO(info.st_mode)) return FileKind::kPipe;
    if (S_ISSOCK(info.st_mode)) return FileKind::kSocket;
    return FileKind::kPlain;
  }

  FileSystem FileSystemOf(const std::string& path) override {
    std::string native;
    struct statfs system {};
    struct stat info {};
    if (NativePath(path, &native) != syserr::kOk || statfs(native.c_str(), &system) != 0 ||
        stat(native.c_str(), &info) != 0) {
      return {};
    }
    return ClassifyFileSystem(static_cast<int64_t>(system.f_type), MountedType(info.st_dev));
  }

  SysError MakeDirectory(const std::string& path) override {
    std::string native;
    const SysError error = NativePath(path, &native);
    if (error != syserr::kOk) return error;
    if (mkdir(native.c_str(), kDirectoryMode) != 0) return PathError(errno, native);
    return syserr::kOk;
  }

  SysError CurrentDirectory(std::string* path) override {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return FromErrno(errno);
      buffer.resize(buffer.size() * 2);
    }
    std::optional<std::string> converted = ProgramTextFromUtf8(buffer.data());
    if (!converted) return syserr::kInvalidName;  // not expressible in our characters
    *path = std::move(*converted);
    return syserr::kOk;
  }

  SysError SetCurrentDirectory(const std::string& path) override {
    std::string native;
    const SysError error = NativePath(path, &native);
    if (error != syserr::kOk) return error;
    if (chdir(native.c_str()) != 0) return PathError(errno, native);
    return syserr::kOk;
  }

  uint32_t TickCount() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  LocalTime Now() override {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts;
    localtime_r(&now.tv_sec, &parts);
    LocalTime result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.day_of_week = parts.tm_wday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec < 60 ? parts.tm_sec : 59;  // a leap second
    result.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return result;
  }

 private:
  static SysError CopyContents(File* source, File* target) {
    std::vector<char> buffer(kCopyBufferSize);
    uint64_t offset = 0;
    for (;;) {
      size_t got = 0;
      SysError error = source->ReadAt(offset, buffer.data(), buffer.size(), &got);
      if (error != syserr::kOk || got == 0) return error;
      size_t written = 0;
      error = target->WriteAt(offset, buffer.data(), got, &written);
      if (error != syserr::kOk) return error;
      offset += got;
    }
  }

  // A file in use may not be deleted or renamed: action runs only while no
  // one has the file open. A file this process cannot open for looking runs
  // the action unchecked and leaves the verdict to the system.
  static SysError UnlessOpen(const std::string& native, const std::function<SysError()>& action) {
    Descriptor d;
    if (OpenDescriptor(native, Access::kRead, 0, &d) != syserr::kOk) return action();
    const SysError error = WhileUnopened(d.fd, d.ability, action);
    CloseDescriptor(d.fd);
    return error;
  }

  bool Stat(const std::string& path, struct stat* info) {
    std::string native;
    return NativePath(path, &native) == syserr::kOk && stat(native.c_str(), info) == 0;
  }
};

}  // namespace

Platform& RealPlatform() {
  static PosixPlatform* const platform = new PosixPlatform;  // never destroyed
  return *platform;
}

}  // namespace vaultara::platform
