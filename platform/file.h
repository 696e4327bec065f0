#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system_error.h"

namespace vaultara::platform {

// What an opener may do with a file.
enum class Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// What an opener lets other openers (in this or another process) do at the
// same time. An open that conflicts with an earlier opener's access or denial
// fails with syserr::kSharingViolation.
enum class Share : uint8_t { kDenyNone, kDenyAll, kDenyWrite, kDenyRead };

// Statement access modes: the mode number that the OPEN and SHARE statements
// take. The low two bits say what the opener does, bits 4-6 what it lets
// others do. Codes outside these values decode as OpenMode::FromAccessMode
// says.
namespace access_mode {
inline constexpr uint32_t kAccessBits = 0x03;
inline constexpr uint32_t kRead = 0x00;
inline constexpr uint32_t kWrite = 0x01;
inline constexpr uint32_t kReadWrite = 0x02;

inline constexpr uint32_t kShareBits = 0x70;
inline constexpr uint32_t kDenyAll = 0x10;
inline constexpr uint32_t kDenyWrite = 0x20;
inline constexpr uint32_t kDenyRead = 0x30;
inline constexpr uint32_t kDenyNone = 0x40;  // 0x00 denies nothing too
// Set in every mode that denies others something.
inline constexpr uint32_t kDenyBits = 0x30;

// The modes in common use.
inline constexpr uint32_t kReadDenyNone = kRead | kDenyNone;              // 0x40
inline constexpr uint32_t kReadWriteDenyNone = kReadWrite | kDenyNone;    // 0x42
inline constexpr uint32_t kReadWriteDenyWrite = kReadWrite | kDenyWrite;  // 0x22
inline constexpr uint32_t kReadWriteDenyAll = kReadWrite | kDenyAll;      // 0x12
}  // namespace access_mode

struct OpenMode {
  Access access = Access::kReadWrite;
  Share share = Share::kDenyNone;

  // Decodes a statement access mode (see access_mode above). Access bits 3
  // name no access and grant the least, reading; a sharing part other than
  // those named there keeps everyone out (deny all).
  static constexpr OpenMode FromAccessMode(uint32_t mode);
};

constexpr OpenMode OpenMode::FromAccessMode(uint32_t mode) {
  OpenMode result;
  switch (mode & access_mode::kAccessBits) {
    case access_mode::kWrite:
      result.access = Access::kWrite;
      break;
    case access_mode::kReadWrite:
      result.access = Access::kReadWrite;
      break;
    default:  // kRead, and 3, which names no access
      result.access = Access::kRead;
      break;
  }
  switch (mode & access_mode::kShareBits) {
    case 0x00:
    case access_mode::kDenyNone:
      result.share = Share::kDenyNone;
      break;
    case access_mode::kDenyWrite:
      result.share = Share::kDenyWrite;
      break;
    case access_mode::kDenyRead:
      result.share = Share::kDenyRead;
      break;
    default:  // kDenyAll, and the undefined combinations
      result.share = Share::kDenyAll;
      break;
  }
  return result;
}

// The OpenModes of the statement access modes in common use.
namespace open_mode {
inline constexpr OpenMode kReadDenyNone = OpenMode::FromAccessMode(access_mode::kReadDenyNone);
inline constexpr OpenMode kReadWriteDenyNone =
    OpenMode::FromAccessMode(access_mode::kReadWriteDenyNone);
inline constexpr OpenMode kReadWriteDenyWrite =
    OpenMode::FromAccessMode(access_mode::kReadWriteDenyWrite);
inline constexpr OpenMode kReadWriteDenyAll =
    OpenMode::FromAccessMode(access_mode::kReadWriteDenyAll);
}  // namespace open_mode

enum class Disposition : uint8_t {
  kOpenExisting,  // fail with kFileNotFound when absent
  kOpenOrCreate,  // create when absent
  kCreateAlways,  // create, or truncate an existing file to length 0
  kCreateNew,     // fail with kFileExists when present
};

// An open file. Not safe for concurrent use from several threads. Closing
// (destroying) the object releases every lock it holds.
class File {
 public:
  virtual ~File() = default;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Reads up to n bytes at offset; *got receives the count (short at the end
  // of the file).
  virtual SysError ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) = 0;
  // Writes n bytes at offset; *written receives the count actually written,
  // which is less than n only together with an error.
  virtual SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) = 0;
  // Makes everything written so far durable.
  virtual SysError Flush() = 0;
  // Sets the file's length (cuts or extends with zero bytes).
  virtual SysError SetEnd(uint64_t length) = 0;
  virtual SysError Size(uint64_t* length) = 0;

  // Byte-range locks between processes (and between separate opens in one
  // process). Never waits: a range held by another opener gives
  // syserr::kLockViolation. Offsets may lie far beyond the end of the file
  // (the store locks at 2^31 and above). A shared lock may be held by many
  // openers at once; an exclusive one by one. Locking a range this open
  // already holds is no conflict. Ranges must not be empty nor reach 2^62,
  // where the sharing modes keep their marks (kInvalidParameter). An open for
  // reading may take exclusive locks, except on a file the process may not
  // write at all (kAccessDenied).
  virtual SysError Lock(uint64_t offset, uint64_t length, bool exclusive = true) = 0;
  virtual SysError Unlock(uint64_t offset, uint64_t length) = 0;

  // The path the file was opened with.
  virtual const std::string& Path() const = 0;

  // A read-only view of the file's first n bytes that shows every write made
  // to them since, by any process through any open of the file; nullptr when
  // none is offered: by default, on a file system not known to keep such a
  // view in step with writes (network file systems), for a file shorter than
  // n bytes, or for n beyond 64 KiB. The view lives as long as this
  // object. Any process may cut the file meanwhile, and touching the view
  // beyond the file's end raises SIGBUS: a caller copies out of it with
  // CopyFromMappedView (platform/mapped_view.h), which reports that instead.
  virtual const uint8_t* MapHead(size_t n) {
    (void)n;
    return nullptr;
  }

  // Reads the file's first n bytes as ReadAt(0, ...) does. A file that keeps
  // a view of its head answers from it without a system call, and reads the
  // ordinary way when the file has been cut underneath the view.
  virtual SysError ReadHead(void* buffer, size_t n, size_t* got) {
    return ReadAt(0, buffer, n, got);
  }
};

}  // namespace vaultara::platform
