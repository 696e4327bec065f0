/*
 * Tests InMemoryPlatform, which keeps files and directories in memory behind the same File
 * interface as a real platform. SetUp seeds /home/ann/a.txt with "alpha", and the expectations
 * rely on /home/ann then being a directory while /home/bob is not. The helpers open through
 * platform_ and read stored bytes with FileContent, so the checks can look at contents without
 * going through an open. The cases cover open dispositions, the current directory, bytes shared by
 * several opens of one file, a cap on read sizes, refusals while a file is open, temporary files,
 * lock ranges and a settable clock.
 */
#include "platform/in_memory_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vaultara::platform {
namespace {

class InMemoryPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { platform_.SetFile("/home/ann/a.txt", "alpha"); }

  SysError OpenStatus(const std::string& path, Disposition disposition) {
    std::unique_ptr<File> file;
    return platform_.Open(path, open_mode::kReadWriteDenyNone, disposition, &file);
  }
  std::unique_ptr<File> OpenOrFail(const std::string& path,
                                   OpenMode mode = open_mode::kReadWriteDenyNone) {
    std::unique_ptr<File> file;
    EXPECT_EQ(platform_.Open(path, mode, Disposition::kOpenOrCreate, &file), syserr::kOk) << path;
    return file;
  }
  std::string Content(const std::string& path) {
    const std::string* content = platform_.FileContent(path);
    // "(none)" lets a missing file be told apart from an empty one.
    return content ? *content : "(none)";
  }

  InMemoryPlatform platform_;
};

TEST_F(InMemoryPlatformTest, OpensFollowTheirDisposition) {
  struct Case {
    const char* path;
    Disposition disposition;
    SysError expected;
  };
  // A missing file in an existing directory is kFileNotFound, but a missing directory gives
  // kPathNotFound even for kCreateNew. A directory opened as a file is kAccessDenied, and a
  // relative name resolves in "/" until a current directory is set.
  const Case cases[] = {
      {"/home/ann/a.txt", Disposition::kOpenExisting, syserr::kOk},
      {"/home/ann/b.txt", Disposition::kOpenExisting, syserr::kFileNotFound},
      {"/home/bob/a.txt", Disposition::kOpenExisting, syserr::kPathNotFound},
      {"/home/bob/a.txt", Disposition::kCreateNew, syserr::kPathNotFound},
      {"/home/ann/a.txt", Disposition::kCreateNew, syserr::kFileExists},
      {"/home/ann", Disposition::kOpenOrCreate, syserr::kAccessDenied},
      {"", Disposition::kOpenOrCreate, syserr::kInvalidName},
      {"a.txt", Disposition::kOpenExisting, syserr::kFileNotFound},  // not in "/"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenStatus(c.path, c.disposition), c.expected) << c.path;
  }
  EXPECT_EQ(Content("/home/ann/a.txt"), "alpha");
  // kCreateAlways empties an existing file.
  ASSERT_EQ(OpenStatus("/home/ann/a.txt", Disposition::kCreateAlways), syserr::kOk);
  EXPECT_EQ(Content("/home/ann/a.txt"), "");
}

TEST_F(InMemoryPlatformTest, RelativePathsLieInTheCurrentDirectory) {
  // Only an existing directory can become current.
  EXPECT_EQ(platform_.SetCurrentDirectory("/home/bob"), syserr::kPathNotFound);
  ASSERT_EQ(platform_.SetCurrentDirectory("/home/ann"), syserr::kOk);
  std::string current;
  ASSERT_EQ(platform_.CurrentDirectory(&current), syserr::kOk);
  EXPECT_EQ(current, "/home/ann");
  EXPECT_EQ(OpenStatus("a.txt", Disposition::kOpenExisting), syserr::kOk);
  // A relative name resolves against the current directory, here to /home/ann/notes.
  ASSERT_EQ(platform_.MakeDirectory("notes"), syserr::kOk);
  EXPECT_TRUE(platform_.IsDirectory("/home/ann/notes"));
  EXPECT_EQ(platform_.MakeDirectory("/home/ann/notes"), syserr::kFileExists);
  // Parents are not created: /srv does not exist, so the whole path is refused.
  EXPECT_EQ(platform_.MakeDirectory("/srv/data"), syserr::kPathNotFound);
}

TEST_F(InMemoryPlatformTest, OpensOfOneFileShareTheirBytes) {
  std::unique_ptr<File> writer = OpenOrFail("/home/ann/a.txt");
  std::unique_ptr<File> reader = OpenOrFail("/home/ann/a.txt", open_mode::kReadDenyNone);
  size_t done = 0;
  // Writing at 7 in a 5-byte file fills offsets 5 and 6 with zero bytes, giving 9 bytes.
  ASSERT_EQ(writer->WriteAt(7, "xy", 2, &done), syserr::kOk);
  EXPECT_EQ(Content("/home/ann/a.txt"), std::string("alpha\0\0xy", 9));
  char buffer[16] = {};
  // The reader sees the writer's bytes at once, because both opens share one stored file.
  ASSERT_EQ(reader->ReadAt(5, buffer, sizeof buffer, &done), syserr::kOk);
  EXPECT_EQ(std::string(buffer, done), std::string("\0\0xy", 4));
  // A read-only open refuses writes and truncation, and reports 0 bytes done.
  EXPECT_EQ(reader->WriteAt(0, "z", 1, &done), syserr::kAccessDenied);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(reader->SetEnd(0), syserr::kAccessDenied);
  ASSERT_EQ(writer->SetEnd(2), syserr::kOk);
  uint64_t size = 0;
  // Truncating through the writer changes the size seen through the reader.
  ASSERT_EQ(reader->Size(&size), syserr::kOk);
  EXPECT_EQ(size, 2u);
}

TEST_F(InMemoryPlatformTest, ReadLimitCutsReadsShort) {
  // Each read returns at most 2 bytes: from offset 1 of "alpha" that is "lp", not "lpha".
  platform_.SetReadLimit(2);
  std::unique_ptr<File> file = OpenOrFail("/home/ann/a.txt", open_mode::kReadDenyNone);
  char buffer[8];
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(1, buffer, sizeof buffer, &got), syserr::kOk);
  EXPECT_EQ(std::string(buffer, got), "lp");
  // Reading at the end gives kOk with 0 bytes rather than an error.
  ASSERT_EQ(file->ReadAt(5, buffer, sizeof buffer, &got), syserr::kOk);
  EXPECT_EQ(got, 0u);
}

TEST_F(InMemoryPlatformTest, FileInUseIsNeitherDeletedNorMovedNorOverwritten) {
  platform_.SetFile("/home/ann/b.txt", "beta");
  {
    std::unique_ptr<File> open = OpenOrFail("/home/ann/a.txt");
    EXPECT_EQ(platform_.Delete("/home/ann/a.txt"), syserr::kSharingViolation);
    EXPECT_EQ(platform_.Rename("/home/ann/a.txt", "/home/ann/c.txt"), syserr::kSharingViolation);
    // Any call that would remove, move or overwrite the open file is refused, and its contents are
    // left unchanged.
    EXPECT_EQ(platform_.Replace("/home/ann/a.txt", "/home/ann/b.txt"), syserr::kSharingViolation);
    EXPECT_EQ(platform_.Copy("/home/ann/b.txt", "/home/ann/a.txt", false),
              syserr::kSharingViolation);
    EXPECT_EQ(Content("/home/ann/a.txt"), "alpha");
  }
  // With the third argument true, Copy will not overwrite an existing target.
  EXPECT_EQ(platform_.Copy("/home/ann/b.txt", "/home/ann/a.txt", true), syserr::kFileExists);
  // Rename never overwrites an existing target.
  EXPECT_EQ(platform_.Rename("/home/ann/b.txt", "/home/ann/a.txt"), syserr::kFileExists);
  ASSERT_EQ(platform_.Copy("/home/ann/b.txt", "/home/ann/a.txt", false), syserr::kOk);
  EXPECT_EQ(Content("/home/ann/a.txt"), "beta");
  // Rename also moves a file to another directory.
  ASSERT_EQ(platform_.Rename("/home/ann/a.txt", "/home/c.txt"), syserr::kOk);
  EXPECT_FALSE(platform_.Exists("/home/ann/a.txt"));
  EXPECT_EQ(Content("/home/c.txt"), "beta");
  // Replace puts a file where another is.
  platform_.SetFile("/home/ann/b.txt", "new beta");
  ASSERT_EQ(platform_.Replace("/home/ann/b.txt", "/home/c.txt"), syserr::kOk);
  EXPECT_FALSE(platform_.Exists("/home/ann/b.txt"));
  EXPECT_EQ(Content("/home/c.txt"), "new beta");
  // The source was consumed by the previous Replace, so it is no longer found.
  EXPECT_EQ(platform_.Replace("/home/ann/b.txt", "/home/c.txt"), syserr::kFileNotFound);
  ASSERT_EQ(platform_.Delete("/home/c.txt"), syserr::kOk);
  EXPECT_EQ(platform_.Delete("/home/c.txt"), syserr::kFileNotFound);
  // A directory cannot be deleted as a file.
  EXPECT_EQ(platform_.Delete("/home/ann"), syserr::kAccessDenied);
}

TEST_F(InMemoryPlatformTest, TemporaryFilesAreSeparateAndUnnamed) {
  std::unique_ptr<File> first;
  std::unique_ptr<File> second;
  ASSERT_EQ(platform_.OpenTemporary(&first), syserr::kOk);
  ASSERT_EQ(platform_.OpenTemporary(&second), syserr::kOk);
  size_t done = 0;
  ASSERT_EQ(first->WriteAt(0, "run", 3, &done), syserr::kOk);
  uint64_t size = 1;
  ASSERT_EQ(second->Size(&size), syserr::kOk);
  // The second temporary file stays empty, so the two do not share bytes.
  EXPECT_EQ(size, 0u);
  // A temporary file's path does not show up as an existing file.
  EXPECT_FALSE(platform_.Exists(first->Path()));
}

TEST_F(InMemoryPlatformTest, LocksSucceedOutsideTheSharingArea) {
  std::unique_ptr<File> file = OpenOrFail("/home/ann/a.txt");
  EXPECT_EQ(file->Lock(uint64_t{1} << 31, 1), syserr::kOk);
  // The same rules as for real locks: a zero length is refused.
  EXPECT_EQ(file->Lock(0, 0), syserr::kInvalidParameter);
  // The last byte below 2^62 with length 2 reaches into the area from 2^62 and is refused.
  EXPECT_EQ(file->Lock((uint64_t{1} << 62) - 1, 2), syserr::kInvalidParameter);
}

TEST_F(InMemoryPlatformTest, ClockIsTheGivenOneOnceSet) {
  LocalTime moment;
  moment.year = 2031;
  moment.month = 2;
  moment.day = 3;
  // Fixes both the local time Now returns and the tick count.
  platform_.SetTime(moment, 1234);
  EXPECT_EQ(platform_.Now().year, 2031);
  EXPECT_EQ(platform_.Now().day, 3);
  EXPECT_EQ(platform_.TickCount(), 1234u);
}

}  // namespace
}  // namespace vaultara::platform
