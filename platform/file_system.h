#pragma once

#include <cstdint>
#include <string>

namespace vaultara::platform {

// What kind of file system a file lies on, for what sharing it between
// machines asks of it (docs/sharing.md).
enum class FileSystemReach : uint8_t {
  kUnknown,  // could not be looked at, or a kind not known here
  kLocal,    // a disk of this machine (ext4, xfs, btrfs, tmpfs, ...)
  kNetwork,  // a network file system of the kernel (NFS, SMB, Ceph, ...)
  kFuse,     // a file system in user space (GlusterFS, sshfs, ...)
};

struct FileSystem {
  // The system's name for it ("ext4", "nfs4", "fuse.glusterfs"); empty when
  // unknown.
  std::string type;
  FileSystemReach reach = FileSystemReach::kUnknown;
  // Listed in docs/sharing.md as tried with several programs writing one
  // file: a local one, or GlusterFS (whose mounts serve stale reads after a
  // lock unless its caches are turned off; the programs drop them at each
  // lock and stop if that does not help).
  bool tested = false;

  // Shares files with other machines, so that what sharing asks of a file
  // system (docs/sharing.md) matters.
  bool remote() const {
    return reach == FileSystemReach::kNetwork || reach == FileSystemReach::kFuse;
  }
  // A remote file system that docs/sharing.md does not list as tested.
  bool untested_remote() const { return remote() && !tested; }
};

// Classifies a file system by the magic number statfs reports and the type
// name the system's mount table gives it (empty when not found).
FileSystem ClassifyFileSystem(int64_t magic, const std::string& type);

// One line for a person: "fuse.glusterfs (FUSE, tested for sharing)",
// "nfs4 (network, not tested for sharing: see docs/sharing.md)", "ext4
// (local)", "unknown".
std::string FileSystemText(const FileSystem& file_system);

// The warning a program gives once when a password file lies on an
// untested remote file system; empty for any other.
std::string UntestedFileSystemWarning(const FileSystem& file_system);

}  // namespace vaultara::platform
