/*
 * Checks that ClassifyFileSystem turns a magic number and a type name into a FileSystem whose text
 * names the type and its reach, and that only the kinds marked as untested for sharing give a
 * warning, which quotes that text. A second test asks the real platform about the scratch folder's
 * own mount.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include "tests/platform/scratch_folder.h"

namespace vaultara::platform {
namespace {

TEST(FileSystemTest, KindsAndWhatIsTestedForSharing) {
  const struct {
    int64_t magic;
    const char* type;
    const char* text;
    bool warned;
  } cases[] = {
      {0xEF53, "ext4", "ext4 (local)", false},
      {0x01021994, "tmpfs", "tmpfs (local)", false},
      {0x65735546, "fuse.glusterfs",
       "fuse.glusterfs (FUSE, tested for sharing: see docs/sharing.md)", false},
      {0x65735546, "fuse.sshfs", "fuse.sshfs (FUSE, not tested for sharing: see docs/sharing.md)",
       true},
      {0x6969, "nfs4", "nfs4 (network, not tested for sharing: see docs/sharing.md)", true},
      {0xFF534D42, "cifs", "cifs (network, not tested for sharing: see docs/sharing.md)", true},
      {0x12345678, "", "unknown", false},
  };
  // The two FUSE cases share one magic number, so only the type name tells the tested and untested
  // ones apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const FileSystem system = ClassifyFileSystem(c.magic, c.type);
    EXPECT_EQ(FileSystemText(system), c.text);
    const std::string warning = UntestedFileSystemWarning(system);
    EXPECT_EQ(!warning.empty(), c.warned) << warning;
    if (c.warned) {
      // The warning embeds the same text FileSystemText gives.
      EXPECT_NE(warning.find(c.text), std::string::npos) << warning;
    }
  }
}

class RealFileSystemTest : public ScratchFolder {};

TEST_F(RealFileSystemTest, TheScratchFolderIsNamedAsTheMountTableNamesIt) {
  const FileSystem system = platform_.FileSystemOf(folder_);
  EXPECT_FALSE(system.type.empty());
  EXPECT_NE(system.reach, FileSystemReach::kUnknown) << system.type;
  // A path that does not exist yields an empty type rather than the parent's mount.
  EXPECT_EQ(platform_.FileSystemOf(folder_ + "/missing").type, "");
}

}  // namespace
}  // namespace vaultara::platform
