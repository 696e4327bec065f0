/*
 * Sorts a file system by the magic number statfs reports into local, network, FUSE or unknown, and
 * marks which ones count as tested for sharing. FileSystemText turns the result into one line for
 * a person, and UntestedFileSystemWarning builds on that line, so the classification decides both
 * the text and whether a warning exists.
 */
#include "platform/file_system.h"

#include <linux/magic.h>

namespace vaultara::platform {

namespace {

constexpr int64_t kXfsMagic = 0x58465342;
constexpr int64_t kZfsMagic = 0x2FC12FC1;
constexpr int64_t kBcachefsMagic = 0xCA451A4E;
constexpr int64_t kFuseMagic = 0x65735546;
constexpr int64_t kCifsMagic = 0xFF534D42;
constexpr int64_t kSmb2Magic = 0xFE534D42;
constexpr int64_t kCephMagic = 0x00C36400;
constexpr int64_t kLustreMagic = 0x0BD00BD0;
constexpr int64_t kOcfs2Magic = 0x7461636F;
constexpr int64_t kGfs2Magic = 0x01161970;

// Any magic not listed gives kUnknown, which counts as neither local nor remote, so such a file
// system never draws a warning.
FileSystemReach ReachOf(int64_t magic) {
  switch (magic) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 share it
    case kXfsMagic:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case kZfsMagic:
    case kBcachefsMagic:
    case OVERLAYFS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
      return FileSystemReach::kLocal;
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case kCifsMagic:
    case kSmb2Magic:
    case kCephMagic:
    case kLustreMagic:
    case kOcfs2Magic:
    case kGfs2Magic:
    case AFS_SUPER_MAGIC:
    case CODA_SUPER_MAGIC:
    case V9FS_MAGIC:
      return FileSystemReach::kNetwork;
    case kFuseMagic:
      return FileSystemReach::kFuse;
    default:
      return FileSystemReach::kUnknown;
  }
}

}  // namespace

FileSystem ClassifyFileSystem(int64_t magic, const std::string& type) {
  FileSystem result;
  result.type = type;
  result.reach = ReachOf(magic);
  // A local file system is always tested; a FUSE one only when its type is exactly
  // "fuse.glusterfs"; a network one never. For example, kFuseMagic with "fuse.sshfs" gives kFuse,
  // untested.
  result.tested = result.reach == FileSystemReach::kLocal ||
                  (result.reach == FileSystemReach::kFuse && type == "fuse.glusterfs");
  return result;
}

std::string FileSystemText(const FileSystem& file_system) {
  std::string text = file_system.type.empty() ? "unknown" : file_system.type;
  // Local and unknown return early; network and FUSE leave the parenthesis open for the shared
  // ending below, e.g. "nfs4 (network, not tested for sharing: see docs/sharing.md)".
  switch (file_system.reach) {
    case FileSystemReach::kLocal:
      return text + " (local)";
    case FileSystemReach::kNetwork:
      text += " (network, ";
      break;
    case FileSystemReach::kFuse:
      text += " (FUSE, ";
      break;
    case FileSystemReach::kUnknown:
      return text;
  }
  return text + (file_system.tested ? "tested for sharing: see docs/sharing.md)"
                                    : "not tested for sharing: see docs/sharing.md)");
}

std::string UntestedFileSystemWarning(const FileSystem& file_system) {
  // An empty string is how callers learn there is nothing to warn about.
  if (!file_system.untested_remote()) return {};
  return "the password file lies on " + FileSystemText(file_system) +
         ": several programs writing one file there have not been tried";
}

}  // namespace vaultara::platform
