/*
 * Tests the text-file driver through the generic statements. Each record of a FileControlBlock is
 * one line on disk, written with CR LF and with trailing blanks clipped, and each line is read
 * back padded with blanks. The fixture points the block's name and options at its own name_ and
 * options_ arrays, so a test edits those before Open, and it calls Declare again to change the
 * record length or attributes. ReadAll positions with SetFile, then steps with Next until the
 * driver reports no record. OnDisk and WriteDisk go around the driver with plain streams to check
 * or seed the bytes.
 */
#include "framework/data/ascii_driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/statements.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::framework {
namespace {

namespace err = data::err;

// A text file declared the way the error log declares its own: one field of
// 1024 characters, opened for reading and writing with sharing.
class AsciiDriverTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // 1024 matches the error log's record; a test that needs a short record calls Declare again,
    // which replaces file_ and the buffer.
    Declare(1024);
  }

  // Replaces any earlier control block; name and options are zero-terminated text variables over
  // name_ and options_, so later edits to those arrays still reach the next Open.
  void Declare(uint32_t record_length, uint8_t attributes = data::attribute::kCreate) {
    record_.assign(record_length, ' ');
    path_ = PathOf("AFWError.Log");
    std::snprintf(name_, sizeof(name_), "%s", path_.c_str());
    file_ = std::make_unique<data::FileControlBlock>();
    file_->driver = &TheAsciiDriver();
    file_->name = {name_, data::TextVariable::kZeroTerminated};
    file_->options = {options_, data::TextVariable::kZeroTerminated};
    file_->attributes = attributes;
    file_->record = record_.data();
    file_->record_length = record_length;
  }

  void TearDown() override {
    if (file_) data::Destroy(*file_);
    ScratchFolder::TearDown();
  }

  void SetRecord(const std::string& text) {
    // Blanking first means a shorter line leaves nothing of the previous one; text longer than the
    // record is cut to its length.
    std::fill(record_.begin(), record_.end(), ' ');
    std::memcpy(record_.data(), text.data(), std::min(text.size(), record_.size()));
  }

  std::string Record() const {
    std::string r(record_.begin(), record_.end());
    // For an all-blank record find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
    // is empty.
    return r.substr(0, r.find_last_not_of(' ') + 1);
  }

  std::string OnDisk() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void WriteDisk(const std::string& bytes) const {
    // Seeds or empties the file without the driver, because Open on a file that does not exist
    // fails with kFileNotFound.
    std::ofstream(path_, std::ios::binary) << bytes;
  }

  void AddLines(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) {
      SetRecord(line);
      ASSERT_EQ(data::Add(*file_), 0) << data::ErrorMessage();
    }
  }

  std::vector<std::string> ReadAll() {
    std::vector<std::string> lines;
    // Reading must be positioned first; Next without SetFile fails, as ReportsItsErrors checks.
    EXPECT_EQ(data::SetFile(*file_), 0);
    while (data::Next(*file_) == 0) lines.push_back(Record());
    // The loop ends on any error, so this confirms that the error was the end of the file and not
    // some other fault.
    EXPECT_EQ(data::ErrorCode(), err::kRecordNotAvailable);
    return lines;
  }

  std::string path_;
  char name_[512] = {};
  char options_[128] = {};
  std::vector<char> record_;
  std::unique_ptr<data::FileControlBlock> file_;
};

TEST_F(AsciiDriverTest, WritesClippedLinesAndReadsThemBack) {
  // Create makes the empty file that the Open after it needs.
  ASSERT_EQ(data::Create(*file_), 0);
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyNone), 0);
  AddLines({"abc", "", "second line"});
  // Lines are clipped and end in CR LF, so the empty record becomes a bare terminator.
  EXPECT_EQ(OnDisk(), "abc\r\n\r\nsecond line\r\n");
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"abc", "", "second line"}));
  EXPECT_EQ(data::Name(*file_), path_);
  ASSERT_EQ(data::Close(*file_), 0);

  // A second opening appends after what is there.
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyNone), 0);
  AddLines({"third"});
  EXPECT_EQ(OnDisk(), "abc\r\n\r\nsecond line\r\nthird\r\n");
}

TEST_F(AsciiDriverTest, CtrlZAtTheEndIsOverwrittenAndEndsReading) {
  // \x1A is the Ctrl-Z end marker: reading stops at it, and the next add writes over it instead of
  // after it.
  WriteDisk("one\r\n\x1A");
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyNone), 0);
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"one"});
  AddLines({"two"});
  EXPECT_EQ(OnDisk(), "one\r\ntwo\r\n");
}

TEST_F(AsciiDriverTest, OptionsChangeClippingAndTerminator) {
  // Names and values are matched ignoring case and blanks around '='; EndOfRecord gives the
  // terminator's byte count and then its bytes, here one byte, 10.
  std::strcpy(options_, "/clip = off /EndOfRecord=1,10");
  WriteDisk("");
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyNone), 0);
  AddLines({"abc"});
  // With clipping off the whole record is written: 3 letters plus 1021 blanks make 1024, then the
  // one-byte terminator.
  EXPECT_EQ(OnDisk(), "abc" + std::string(1021, ' ') + "\n");
  // A bare name returns the current value, name=value sets it and returns the new value, and an
  // unknown name answers empty.
  EXPECT_EQ(data::Send(*file_, "CLIP"), "OFF");
  EXPECT_EQ(data::Send(*file_, "/clip=on"), "ON");
  EXPECT_EQ(data::Send(*file_, "ENDOFRECORD"), "1,10");
  EXPECT_EQ(data::Send(*file_, "ENDOFRECORD=3,1,2"), "1,10");  // malformed: unchanged
  EXPECT_EQ(data::Send(*file_, "NOSUCH=1"), "");
  AddLines({"x"});
  EXPECT_EQ(ReadAll().back(), "x");
}

TEST_F(AsciiDriverTest, TabsExpandAsSetAndLongLinesAreCut) {
  struct Case {
    const char* tab;
    const char* expected;
  } cases[] = {{"8", "a       b"}, {"4", "a   b"}, {"-2", "a  b"}, {"0", "ab"}, {"-100", "a\tb"}};
  for (const Case& c : cases) {
    std::snprintf(options_, sizeof(options_), "/TAB=%s", c.tab);
    WriteDisk("a\tb\r\n");
    // Each round reopens, because the /TAB option is read at Open.
    ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadDenyNone), 0);
    EXPECT_EQ(ReadAll(), std::vector<std::string>{c.expected}) << c.tab;
    data::Close(*file_);
  }
  // With a 4-byte record the rest of a long line is skipped, not read as a record of its own.
  Declare(4);
  WriteDisk("abcdefgh\r\nxy\r\n");
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadDenyNone), 0);
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"abcd", "xy"}));
}

TEST_F(AsciiDriverTest, ReportsItsErrors) {
  EXPECT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyNone), err::kFileNotFound);
  EXPECT_EQ(data::ErrorCode(), err::kFileNotFound);

  WriteDisk("line\r\n");
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadDenyNone), 0);
  // A second Open on a block that is already open fails, and the first opening stays usable.
  EXPECT_EQ(data::Open(*file_, platform::access_mode::kReadDenyNone), err::kFileAlreadyOpen);
  SetRecord("nope");
  // Opened for reading only, so the add is refused and the file is untouched.
  EXPECT_EQ(data::Add(*file_), err::kAccessDenied);
  EXPECT_EQ(OnDisk(), "line\r\n");
  EXPECT_EQ(data::Next(*file_), err::kRecordNotAvailable);  // not positioned
  EXPECT_EQ(data::Skip(*file_, 1), err::kRecordNotAvailable);
  EXPECT_EQ(data::SetFile(*file_), 0);
  // Once positioned, Skip still fails, because this driver does not support it.
  EXPECT_EQ(data::Skip(*file_, 1), err::kUnsupportedFunction);
  data::Close(*file_);

  // Attributes 0 lack kCreate, so Create is refused.
  Declare(16, 0);
  EXPECT_EQ(data::Create(*file_), err::kNoCreateAttribute);
  // The block's name points at name_, so emptying the array gives an empty filename.
  name_[0] = '\0';
  EXPECT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyNone), err::kInvalidFilename);
  std::snprintf(name_, sizeof(name_), "%s", PathOf("no/such/folder/x.log").c_str());
  EXPECT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyNone), err::kPathNotFound);
}

TEST_F(AsciiDriverTest, AnotherOpenerThatDeniesWritingKeepsUsOut) {
  WriteDisk("");
  // Denying writes: a second writer is refused, and so is a reader that would deny writing while
  // this one writes.
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadWriteDenyWrite), 0);
  data::FileControlBlock second;
  second.driver = &TheAsciiDriver();
  second.name = file_->name;
  second.record = record_.data();
  second.record_length = 16;
  EXPECT_EQ(data::Open(second, platform::access_mode::kReadWriteDenyNone), err::kAccessDenied);
  EXPECT_EQ(data::Open(second, platform::access_mode::kRead | platform::access_mode::kDenyWrite),
            err::kAccessDenied);  // we write, so they may not deny it
  EXPECT_EQ(data::Open(second, platform::access_mode::kReadDenyNone),
            0);  // reading beside us is fine
  // second is a local block and is destroyed here; file_ is destroyed in TearDown.
  data::Destroy(second);
}

TEST_F(AsciiDriverTest, ProcessesAppendingToOneSharedFileLoseNothing) {
  WriteDisk("");
  constexpr int kLines = 40;
  std::vector<pid_t> children;
  for (char who : {'a', 'b', 'c'}) {
    // Each child opens the inherited file_ itself, appends 40 lines tagged with its letter and
    // exits with its count of failed statements, so any nonzero status means a refused write.
    pid_t pid = fork();
    if (pid == 0) {
      int failures = data::Open(*file_, platform::access_mode::kReadWriteDenyNone) != 0;
      for (int i = 0; i < kLines; ++i) {
        SetRecord(std::string(1, who) + std::to_string(i));
        failures += data::Add(*file_) != 0;
      }
      data::Close(*file_);
      // _exit leaves the child without running the test framework's exit handlers.
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed statements in a child";
  }
  // Lines may interleave in any order, so each tagged line is checked to appear exactly once among
  // the 120.
  ASSERT_EQ(data::Open(*file_, platform::access_mode::kReadDenyNone), 0);
  std::vector<std::string> lines = ReadAll();
  EXPECT_EQ(lines.size(), 3u * kLines);
  for (char who : {'a', 'b', 'c'}) {
    for (int i = 0; i < kLines; ++i) {
      std::string line = std::string(1, who) + std::to_string(i);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    }
  }
}

}  // namespace
}  // namespace vaultara::framework
