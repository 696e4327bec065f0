/*
 * Checks the POSIX file platform through the ScratchFolder fixture, whose helpers open names
 * relative to the scratch folder (OpenOrFail, TryOpen), write at an offset (Write) and read a
 * whole file back (Contents), with platform_ as the object under test. The tests cover positioned
 * reads and writes, views of a file's head, the modes of created files, dispositions and access,
 * the error numbers of path calls, copy, rename, replace and delete, Windows-1252 names reaching
 * the system as UTF-8, nameless temporary files, the clock, and turning access-mode numbers into
 * OpenMode.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/code_page.h"
#include "platform/forwarding.h"
#include "platform/mapped_view.h"
#include "tests/platform/child_process.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::platform {
namespace {

using PosixFileTest = ScratchFolder;

TEST_F(PosixFileTest, PositionedReadWriteSizeAndSetEnd) {
  auto file = OpenOrFail("data", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  Write(file.get(), 0, "hello world");
  Write(file.get(), 6, "WORLD");
  // A write far beyond the end leaves a hole of zero bytes.
  Write(file.get(), 20, "!");
  // The write at 6 overwrites "world" in place and leaves 11 bytes, so the write at 20 fills
  // offsets 11 to 19 with 9 zeros: 21 bytes in all.
  EXPECT_EQ(Contents(file.get()), std::string("hello WORLD") + std::string(9, '\0') + "!");

  char buffer[8];
  // got starts at 99, so a read that left it unset could not pass as 3 or 0.
  size_t got = 99;
  // From offset 18 the file holds only offsets 18, 19 and 20 (two zeros and '!'), so an 8-byte
  // request gets 3 bytes and still returns kOk.
  EXPECT_EQ(file->ReadAt(18, buffer, sizeof buffer, &got), syserr::kOk);
  EXPECT_EQ(got, 3u);  // short at the end
  // A read that starts wholly past the end is not an error either; it reports 0 bytes.
  EXPECT_EQ(file->ReadAt(1000, buffer, sizeof buffer, &got), syserr::kOk);
  EXPECT_EQ(got, 0u);

  // SetEnd both cuts and grows: cutting to 5 keeps "hello", and growing to 7 adds two zero bytes
  // rather than bringing back the cut "WO".
  ASSERT_EQ(file->SetEnd(5), syserr::kOk);
  EXPECT_EQ(Contents(file.get()), "hello");
  ASSERT_EQ(file->SetEnd(7), syserr::kOk);
  // The length argument keeps the two NULs, which a plain literal would stop at.
  EXPECT_EQ(Contents(file.get()), std::string("hello\0\0", 7));
  EXPECT_EQ(file->Flush(), syserr::kOk);
}

// A view of a file's head follows writes made through any other open, in
// this process or another; the scratch folder is on a local file system.
// Decorators offer no view unless they pass it on.
TEST_F(PosixFileTest, HeadViewFollowsEveryWriter) {
  auto empty = OpenOrFail("empty", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  EXPECT_EQ(empty->MapHead(64), nullptr) << "a file shorter than the view";

  auto reader = OpenOrFail("head", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  Write(reader.get(), 0, std::string(64, 'a'));
  // The later checks read through this same pointer after writes from other opens, so it must be a
  // live view of the file rather than a copy taken now.
  const uint8_t* head = reader->MapHead(64);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(reader->MapHead(1 << 20), nullptr) << "beyond one page";

  // A second open of the same name stands for another writer in this process.
  auto writer = OpenOrFail("head", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
  Write(writer.get(), 3, "xyz");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), 8), "aaaxyzaa");
  // The lambda runs in a child process and its 0 is the exit status checked here; its write of "Q"
  // at offset 0 must then show through the parent's view.
  ASSERT_EQ(ExitStatusOf([&] {
              auto other =
                  OpenOrFail("head", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
              Write(other.get(), 0, "Q");
              return 0;
            }),
            0);
  EXPECT_EQ(head[0], 'Q');

  // ForwardingFile takes writer over and does not pass MapHead on, so the decorator reports no
  // view.
  ForwardingFile plain(std::move(writer));
  EXPECT_EQ(plain.MapHead(64), nullptr);
}

// Another program may cut a file underneath the view of its head (a sync
// tool, cp, truncate): a read of the head then sees the new end, and
// touching the view beyond it is reported, not a SIGBUS.
TEST_F(PosixFileTest, HeadReadAfterTheFileIsCutUnderneath) {
  auto reader = OpenOrFail("head", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  Write(reader.get(), 0, std::string(512, 'a'));
  const uint8_t* head = reader->MapHead(512);
  ASSERT_NE(head, nullptr);
  char block[512];
  size_t got = 0;
  ASSERT_EQ(reader->ReadHead(block, sizeof block, &got), syserr::kOk);
  EXPECT_EQ(got, sizeof block);

  // truncate works by path, outside the File object, as another program would; the mapping stays,
  // but its pages now lie past the file's end.
  ASSERT_EQ(truncate(PathOf("head").c_str(), 0), 0);
  char copied = 0;
  // Touching the cut page is reported as false rather than ending the test with SIGBUS.
  EXPECT_FALSE(CopyFromMappedView(&copied, head, 1));
  // ReadHead goes by the current size, so it now returns kOk with 0 bytes instead of the earlier
  // 512.
  EXPECT_EQ(reader->ReadHead(block, sizeof block, &got), syserr::kOk);
  EXPECT_EQ(got, 0u);

  // Writing at 0 makes the file 11 bytes long again, so byte 0 of the same view is backed and
  // reads 'g'.
  Write(reader.get(), 0, "grown again");
  EXPECT_TRUE(CopyFromMappedView(&copied, head, 1));
  EXPECT_EQ(copied, 'g');
}

TEST_F(PosixFileTest, CreatedFilesAreOwnerOnly) {
  // The temporary is opened to show that OpenTemporary succeeds, but it has no name to stat, so
  // only "secret" and its copy are checked.
  OpenOrFail("secret", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  std::unique_ptr<File> temporary;
  ASSERT_EQ(platform_.OpenTemporary(&temporary), syserr::kOk);
  ASSERT_EQ(platform_.Copy(PathOf("secret"), PathOf("copy"), true), syserr::kOk);
  for (const char* name : {"secret", "copy"}) {
    struct stat info;
    ASSERT_EQ(stat(PathOf(name).c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
}

TEST_F(PosixFileTest, DispositionsAndAccess) {
  // kOpenExisting on a missing name fails with kFileNotFound and creates nothing, as Exists
  // confirms.
  EXPECT_EQ(TryOpen("absent", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting),
            syserr::kFileNotFound);
  EXPECT_FALSE(platform_.Exists(PathOf("absent")));

  auto file = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kOpenOrCreate);
  Write(file.get(), 0, "keep");
  file.reset();
  // On an existing name, kCreateNew refuses, kOpenOrCreate keeps "keep", and kCreateAlways empties
  // the file.
  EXPECT_EQ(TryOpen("f", open_mode::kReadWriteDenyNone, Disposition::kCreateNew),
            syserr::kFileExists);
  file = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kOpenOrCreate);
  EXPECT_EQ(Contents(file.get()), "keep");
  file = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kCreateAlways);
  EXPECT_EQ(Contents(file.get()), "");
  Write(file.get(), 0, "text");
  file.reset();

  // The access an opener asked for is the access it gets.
  auto reader = OpenOrFail("f", open_mode::kReadDenyNone, Disposition::kOpenExisting);
  size_t count = 0;
  // A read-only open refuses both WriteAt and SetEnd, and the refused write leaves "text" as it
  // was.
  EXPECT_EQ(reader->WriteAt(0, "x", 1, &count), syserr::kAccessDenied);
  EXPECT_EQ(reader->SetEnd(0), syserr::kAccessDenied);
  EXPECT_EQ(Contents(reader.get()), "text");
  // Access and Share can also be given directly as a pair; a write-only open refuses a read.
  auto writer = OpenOrFail("f", {Access::kWrite, Share::kDenyNone}, Disposition::kOpenExisting);
  char byte;
  EXPECT_EQ(writer->ReadAt(0, &byte, 1, &count), syserr::kAccessDenied);

  // A read-only file can still be opened for reading, and locked.
  reader.reset();
  writer.reset();
  ASSERT_EQ(chmod(PathOf("f").c_str(), 0400), 0);
  // Root gets past the permission bits, so the refusal of a read-write open is only expected for
  // other users.
  if (geteuid() != 0) {
    EXPECT_EQ(TryOpen("f", open_mode::kReadWriteDenyNone), syserr::kAccessDenied);
  }
  reader = OpenOrFail("f", open_mode::kReadDenyNone, Disposition::kOpenExisting);
  EXPECT_EQ(Contents(reader.get()), "text");
  // A shared lock at offset 2^31, far past the 4-byte file's end, succeeds on a descriptor opened
  // only for reading.
  EXPECT_EQ(reader->Lock(uint64_t{1} << 31, 1, /*exclusive=*/false), syserr::kOk);
}

// Errors of the path calls, as the callers see their numbers.
TEST_F(PosixFileTest, PathCallErrors) {
  OpenOrFail("present", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  OpenOrFail("other", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  ASSERT_EQ(platform_.MakeDirectory(PathOf("folder")), syserr::kOk);
  ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
  const std::string missing = PathOf("missing");
  const std::string in_missing_folder = PathOf("nofolder/file");
  std::unique_ptr<File> file;

  // The calls run in order while the array is initialised, so each case sees the files as they
  // were set up above. The results are compared afterwards, each labelled by what.
  const struct {
    const char* what;
    SysError got;
    SysError expected;
  } cases[] = {
      {"open missing", TryOpen("missing", open_mode::kReadWriteDenyNone), syserr::kFileNotFound},
      {"open in missing folder",
       TryOpen("nofolder/file", open_mode::kReadWriteDenyNone, Disposition::kOpenOrCreate),
       syserr::kPathNotFound},
      {"open a folder", TryOpen("folder", open_mode::kReadDenyNone), syserr::kAccessDenied},
      // Neither waits for a writer nor reads a device.
      {"open a named pipe", TryOpen("pipe", open_mode::kReadDenyNone), syserr::kAccessDenied},
      {"open a device",
       platform_.Open("/dev/null", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting,
                      &file),
       syserr::kAccessDenied},
      {"delete missing", platform_.Delete(missing), syserr::kFileNotFound},
      {"delete in missing folder", platform_.Delete(in_missing_folder), syserr::kPathNotFound},
      {"delete a folder", platform_.Delete(PathOf("folder")), syserr::kAccessDenied},
      {"copy missing", platform_.Copy(missing, PathOf("x"), false), syserr::kFileNotFound},
      {"copy onto existing", platform_.Copy(PathOf("present"), PathOf("other"), true),
       syserr::kFileExists},
      {"copy into missing folder", platform_.Copy(PathOf("present"), in_missing_folder, false),
       syserr::kPathNotFound},
      {"rename missing", platform_.Rename(missing, PathOf("x")), syserr::kFileNotFound},
      {"rename onto existing", platform_.Rename(PathOf("present"), PathOf("other")),
       syserr::kFileExists},
      {"rename into missing folder", platform_.Rename(PathOf("present"), in_missing_folder),
       syserr::kPathNotFound},
      {"make existing folder", platform_.MakeDirectory(PathOf("folder")), syserr::kFileExists},
      {"make folder in missing folder", platform_.MakeDirectory(in_missing_folder),
       syserr::kPathNotFound},
      {"enter missing folder", platform_.SetCurrentDirectory(missing), syserr::kFileNotFound},
      {"name with NUL",
       platform_.Open(std::string("a\0b", 3), open_mode::kReadWriteDenyNone,
                      Disposition::kOpenOrCreate, &file),
       syserr::kInvalidName},
  };
  // Rename onto an existing name reports kFileExists, where Replace later in this file would take
  // its place; Copy refuses only when fail_if_exists is true.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // Nothing failed half-way: the files are as they were.
  EXPECT_TRUE(platform_.Exists(PathOf("present")));
  EXPECT_TRUE(platform_.Exists(PathOf("other")));
  // "x" was the target of the failed copy and rename, so its absence shows that neither left a
  // partial file behind.
  EXPECT_FALSE(platform_.Exists(PathOf("x")));
}

TEST_F(PosixFileTest, CopyRenameDelete) {
  auto file = OpenOrFail("a", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  const std::string big(200 * 1024 + 7, 'z');  // more than one buffer of the copy loop
  Write(file.get(), 0, big);
  file.reset();
  file = OpenOrFail("b", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  // b starts longer (300 KiB) than a, so a copy that only overlaid b would leave 'o' bytes after
  // a's 200 KiB + 7.
  Write(file.get(), 0, std::string(300 * 1024, 'o'));
  file.reset();

  // With fail_if_exists false, Copy may write over an existing b.
  ASSERT_EQ(platform_.Copy(PathOf("a"), PathOf("b"), /*fail_if_exists=*/false), syserr::kOk);
  file = OpenOrFail("b", open_mode::kReadDenyNone, Disposition::kOpenExisting);
  EXPECT_EQ(Contents(file.get()), big);  // replaced, not overlaid
  file.reset();

  ASSERT_EQ(platform_.Rename(PathOf("b"), PathOf("c")), syserr::kOk);
  EXPECT_FALSE(platform_.Exists(PathOf("b")));
  ASSERT_EQ(platform_.MakeDirectory(PathOf("sub")), syserr::kOk);
  EXPECT_TRUE(platform_.IsDirectory(PathOf("sub")));
  // Rename also moves a file into another folder.
  ASSERT_EQ(platform_.Rename(PathOf("c"), PathOf("sub/c")), syserr::kOk);
  file = OpenOrFail("sub/c", open_mode::kReadDenyNone, Disposition::kOpenExisting);
  EXPECT_EQ(Contents(file.get()), big);
  file.reset();

  // Replace puts a file where another is, in one step.
  file = OpenOrFail("d", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  Write(file.get(), 0, "new");
  file.reset();
  // d takes the place of sub/c, and d's own name is gone afterwards.
  ASSERT_EQ(platform_.Replace(PathOf("d"), PathOf("sub/c")), syserr::kOk);
  EXPECT_FALSE(platform_.Exists(PathOf("d")));
  file = OpenOrFail("sub/c", open_mode::kReadDenyNone, Disposition::kOpenExisting);
  EXPECT_EQ(Contents(file.get()), "new");
  file.reset();
  // With d already moved, a second Replace finds no source and reports kFileNotFound.
  EXPECT_EQ(platform_.Replace(PathOf("d"), PathOf("sub/c")), syserr::kFileNotFound);

  ASSERT_EQ(platform_.Delete(PathOf("sub/c")), syserr::kOk);
  EXPECT_FALSE(platform_.Exists(PathOf("sub/c")));
}

TEST_F(PosixFileTest, CopyOntoItselfIsRefusedAndKeepsTheFile) {
  auto file = OpenOrFail("a", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  Write(file.get(), 0, "precious");
  file.reset();
  // Copying a file onto itself is refused with kSharingViolation, and the open that follows shows
  // that the refusal did not empty the file.
  EXPECT_EQ(platform_.Copy(PathOf("a"), PathOf("a"), false), syserr::kSharingViolation);
  file = OpenOrFail("a", open_mode::kReadDenyNone, Disposition::kOpenExisting);
  EXPECT_EQ(Contents(file.get()), "precious");
}

TEST_F(PosixFileTest, NamesReachTheSystemAsUtf8) {
  const std::string name = "caf\xE9 \x80";  // "café €" in Windows-1252
  OpenOrFail(name, open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  // std::filesystem sees the UTF-8 form of the name on disk, while platform_.Exists is given the
  // same Windows-1252 name.
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_TRUE(platform_.Exists(PathOf(name)));

  ASSERT_EQ(platform_.SetCurrentDirectory(folder_), syserr::kOk);
  ASSERT_EQ(platform_.MakeDirectory("d\xFC"), syserr::kOk);
  ASSERT_EQ(platform_.SetCurrentDirectory("d\xFC"), syserr::kOk);
  std::string current;
  ASSERT_EQ(platform_.CurrentDirectory(&current), syserr::kOk);
  // CurrentDirectory gives the name back in Windows-1252; canonical resolves links in folder_ the
  // way the system reports the current folder.
  EXPECT_EQ(current, *Windows1252FromUtf8(std::filesystem::canonical(folder_).string()) + "/d\xFC");
  // The process-wide current folder is set back to "/" so that later tests do not start inside the
  // scratch folder.
  ASSERT_EQ(platform_.SetCurrentDirectory("/"), syserr::kOk);
}

TEST_F(PosixFileTest, TemporaryFileLeavesNoName) {
  // TMPDIR points into the scratch folder only for the OpenTemporary call, and it is unset before
  // the ASSERT so that a failure cannot leave it set.
  setenv("TMPDIR", folder_.c_str(), 1);
  std::unique_ptr<File> file;
  const SysError error = platform_.OpenTemporary(&file);
  unsetenv("TMPDIR");
  ASSERT_EQ(error, syserr::kOk);
  Write(file.get(), 0, "spill");
  EXPECT_EQ(Contents(file.get()), "spill");
  // Path still names the scratch folder, yet the folder has no entry, so the file lives on without
  // a name there.
  EXPECT_EQ(file->Path().rfind(folder_, 0), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(PosixFileTest, ClockAndCalendar) {
  const uint32_t before = platform_.TickCount();
  const LocalTime now = platform_.Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.day_of_week >= 0 && now.day_of_week <= 6);
  EXPECT_TRUE(now.hour >= 0 && now.hour <= 23 && now.minute >= 0 && now.minute <= 59);
  EXPECT_TRUE(now.second >= 0 && now.second <= 59);
  EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
  // Unsigned subtraction wraps if TickCount rolls over between the calls: before 0xFFFFFFF0 and
  // after 0x10 give 0x20. A clock that ran backwards would give a huge difference and fail.
  EXPECT_LT(static_cast<uint32_t>(platform_.TickCount() - before), 60000u);  // runs forwards
}

TEST(OpenModeTest, FromAccessMode) {
  const struct {
    uint32_t mode;
    Access access;
    Share share;
  } cases[] = {
      {0x00, Access::kRead, Share::kDenyNone},  {0x42, Access::kReadWrite, Share::kDenyNone},
      {0x01, Access::kWrite, Share::kDenyNone}, {0x12, Access::kReadWrite, Share::kDenyAll},
      {0x20, Access::kRead, Share::kDenyWrite}, {0x31, Access::kWrite, Share::kDenyRead},
      {0x03, Access::kRead, Share::kDenyNone},  {0x72, Access::kReadWrite, Share::kDenyAll},
  };
  // Each number is turned into an OpenMode once and both fields are compared; the number is
  // streamed out so that a failure names its case.
  for (const auto& c : cases) {
    const OpenMode mode = OpenMode::FromAccessMode(c.mode);
    EXPECT_EQ(mode.access, c.access) << c.mode;
    EXPECT_EQ(mode.share, c.share) << c.mode;
  }
}

}  // namespace
}  // namespace vaultara::platform
