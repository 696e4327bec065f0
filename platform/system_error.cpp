/*
 * Translates POSIX errno values into the platform's SysError numbers, and SysError numbers into
 * short texts for a person. FromErrno folds several errno values into each number. The read and
 * write variants add only the EIO case, so a disk error is told apart by direction.
 */
#include "platform/system_error.h"

#include <cerrno>

namespace vaultara::platform {

SysError FromErrno(int errno_value) {
  switch (errno_value) {
    // Zero maps to success.
    case 0:
      return syserr::kOk;
    case ENOENT:
      return syserr::kFileNotFound;
    case ENOTDIR:
    // A non-directory or a symbolic-link loop along the path counts as a path that cannot be
    // followed.
    case ELOOP:
      return syserr::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return syserr::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    // EISDIR, such as opening a directory for writing, is reported as access denied.
    case EISDIR:
      return syserr::kAccessDenied;
    case EBADF:
      return syserr::kInvalidHandle;
    case ENOMEM:
      return syserr::kNotEnoughMemory;
    case EXDEV:
      return syserr::kNotSameDevice;
    case EROFS:
      return syserr::kWriteProtect;
    case EBUSY:
    case ETXTBSY:
      return syserr::kSharingViolation;
    case EAGAIN:
    // A lock refused at once (EAGAIN) or one that would deadlock (EDEADLK) both read as held by
    // another program.
    case EDEADLK:
      return syserr::kLockViolation;
    case ENOSPC:
    case EDQUOT:
    // EFBIG, a file past its size limit, is reported as a full disk.
    case EFBIG:
      return syserr::kDiskFull;
    case ENOSYS:
    case EOPNOTSUPP:
      return syserr::kNotSupported;
    case EEXIST:
    case ENOTEMPTY:
      return syserr::kFileExists;
    case EINVAL:
      return syserr::kInvalidParameter;
    case ENAMETOOLONG:
    case EILSEQ:
      return syserr::kInvalidName;
    // Every loss of the connection, host, mount or device under a path or open file becomes
    // kUnreachable.
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
      return syserr::kUnreachable;
    // EIO is not listed, so it gives kGeneralFailure unless it comes through FromReadErrno or
    // FromWriteErrno.
    default:
      return syserr::kGeneralFailure;
  }
}

SysError FromReadErrno(int errno_value) {
  return errno_value == EIO ? syserr::kReadFault : FromErrno(errno_value);
}

SysError FromWriteErrno(int errno_value) {
  return errno_value == EIO ? syserr::kWriteFault : FromErrno(errno_value);
}

std::string SystemErrorText(SysError error) {
  // File-not-found and path-not-found share one text.
  switch (error) {
    case syserr::kFileNotFound:
    case syserr::kPathNotFound:
      return "not found";
    case syserr::kAccessDenied:
      return "not allowed: no permission for it";
    case syserr::kFileExists:
      return "exists already";
    case syserr::kWriteProtect:
      return "the disk is read-only";
    case syserr::kWriteFault:
      return "the disk reported an error writing the file";
    case syserr::kReadFault:
      return "the disk reported an error reading the file";
    case syserr::kSharingViolation:
      return "in use by another program";
    case syserr::kLockViolation:
      return "locked by another program";
    case syserr::kDiskFull:
      return "the disk is full";
    case syserr::kUnreachable:
      return "the file cannot be reached (the network share is down?)";
    case syserr::kStaleData:
      return "the shared folder serves stale data: see docs/sharing.md";
    case syserr::kFileCorrupt:
      return "the file was changed outside Vaultara or is damaged";
    // A number with no text of its own shows as its number; for example, 87 gives "system error
    // 87".
    default:
      return "system error " + std::to_string(error);
  }
}

}  // namespace vaultara::platform
