/*
 * Tests the protected-file layer on an in-memory platform and on a scratch folder on disk. Random
 * writes, reads, flushes and resizes are checked against a plain string model. The raw bytes on
 * disk are checked for enciphered units and unwritten gaps. Each way an envelope can be damaged or
 * misconfigured must give its own ProtectionProblem and message. The fixture creates one protected
 * file at kPath in SetUp. OpenWith opens its raw bytes and passes them to OpenProtection, which
 * may replace the File with its protected view, while Disk and SetDisk read or swap the raw bytes
 * underneath.
 */
#include "platform/protected_file.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/in_memory_platform.h"
#include "tests/platform/protecting_platform.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::platform {
namespace {

constexpr const char* kPath = "/vault.zph";
constexpr const char* kPassword = "correct horse";

// Each test starts from a fresh InMemoryPlatform holding one protected file at kPath, made with
// the cheap derivation costs so that setup stays fast.
class ProtectedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateProtectedFile(memory_, kPath, kPassword, kCheapArgon2), syserr::kOk);
  }

  // Opens the raw file first, then lets OpenProtection decide what the caller gets back. The
  // result is reported through result rather than by failing the test, so cases that expect a
  // refusal can inspect the problem and its message.
  std::unique_ptr<File> OpenWith(const std::string& password, ProtectionResult* result) {
    std::unique_ptr<File> file;
    EXPECT_EQ(memory_.Open(kPath, open_mode::kReadWriteDenyNone, Disposition::kOpenExisting, &file),
              syserr::kOk);
    *result = OpenProtection(password, &file);
    return file;
  }

  std::unique_ptr<File> OpenOrFail() {
    ProtectionResult result;
    std::unique_ptr<File> file = OpenWith(kPassword, &result);
    EXPECT_TRUE(result.ok()) << result.message;
    return file;
  }

  void ReadsBackEveryWrite(uint16_t version);
  // Raw bytes as stored, envelope included. The file is assumed to exist, because the optional
  // returned by FileContent is dereferenced without a check.
  std::string Disk() const { return *memory_.FileContent(kPath); }
  void SetDisk(std::string bytes) { memory_.SetFile(kPath, std::move(bytes)); }

  InMemoryPlatform memory_;
};

TEST_F(ProtectedFileTest, ReadsBackEveryWriteLikeAPlainFile) {
  // Random spans, aligned or not, beyond the end or not, against a plain
  // model of the file; in files of both versions, flushed now and then.
  for (const uint16_t version : {1, 2}) {
    SCOPED_TRACE("version " + std::to_string(version));
    ReadsBackEveryWrite(version);
  }
}

// Runs 400 random steps against a string model that must always match what the protected file
// reports for both its size and its contents.
void ProtectedFileTest::ReadsBackEveryWrite(uint16_t version) {
  // SetUp already made a file at kPath, and the second version must also start from nothing, so
  // the path is cleared before a new file is opened with kCreateNew.
  memory_.Delete(kPath);
  std::unique_ptr<File> file;
  ASSERT_EQ(memory_.Open(kPath, open_mode::kReadWriteDenyNone, Disposition::kCreateNew, &file),
            syserr::kOk);
  // The version argument picks which on-disk format the envelope is written in, so the same steps
  // run against format 1 and format 2.
  ASSERT_EQ(ProtectEmptyFile(kPassword, kCheapArgon2, &file, version), syserr::kOk);
  std::string model;
  // A fixed seed makes every run take the same offsets and lengths, so a failing step number can
  // be reproduced.
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    // Offsets up to 2999 and lengths up to 700 let writes reach byte 3698, so many steps grow the
    // file or leave a gap past its end.
    const uint64_t offset = random() % 3000;
    const size_t n = 1 + random() % 700;
    // The flush runs on steps 6, 13, 20 and so on, so writes land both before and after a flush.
    if (step % 7 == 6) {
      ASSERT_EQ(file->Flush(), syserr::kOk);
    }
    // Steps 49, 99 and so on, eight in all, resize the file instead of writing to it. The length
    // is rounded down to a multiple of 64, so 2999 becomes 46 × 64 = 2944, which is a unit
    // boundary the file accepts.
    if (step % 50 == 49) {
      const uint64_t length = (random() % 3000) / 64 * 64;
      ASSERT_EQ(file->SetEnd(length), syserr::kOk);
      model.resize(length, '\0');
      continue;
    }
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>(random());
    size_t written = 0;
    ASSERT_EQ(file->WriteAt(offset, data.data(), n, &written), syserr::kOk);
    ASSERT_EQ(written, n);
    if (model.size() < offset + n) model.resize(offset + n, '\0');
    model.replace(offset, n, data);
    // The size always grows to a whole unit. A model of 130 bytes becomes (130 + 63) / 64 × 64 =
    // 192, and the extra bytes read as zeros.
    model.resize((model.size() + 63) / 64 * 64, '\0');  // a unit is written whole
    uint64_t size = 0;
    ASSERT_EQ(file->Size(&size), syserr::kOk);
    ASSERT_EQ(size, model.size());
    // Reads may start up to 3199, past any size the model can reach. A start at or beyond the size
    // must return nothing, and substr cuts a read that runs past the end.
    const uint64_t at = random() % 3200;
    const size_t want = 1 + random() % 900;
    std::string read(want, '\0');
    size_t got = 0;
    ASSERT_EQ(file->ReadAt(at, read.data(), want, &got), syserr::kOk);
    const std::string expected = at < size ? model.substr(at, want) : "";
    read.resize(got);
    ASSERT_EQ(read, expected) << "step " << step;
  }
  // What was written opens again and reads the same.
  ASSERT_EQ(file->Flush(), syserr::kOk);
  // The flush above puts everything on disk first. The move-assignment then drops the old open
  // only after the new one has been made from those bytes.
  file = OpenOrFail();
  std::string all(model.size(), '\0');
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(0, all.data(), all.size(), &got), syserr::kOk);
  EXPECT_EQ(all, model);
  // 100 does not fall on a 64-byte boundary, so resizing to it is refused as an invalid parameter.
  EXPECT_EQ(file->SetEnd(100), syserr::kInvalidParameter);
}

// Four units of identical plain text are written and then destroyed at the end of the block, so
// the raw bytes can be compared afterwards.
TEST_F(ProtectedFileTest, EqualBlocksDifferOnDiskAndNoPlainTextShows) {
  {
    std::unique_ptr<File> file = OpenOrFail();
    const std::string block(64, 'A');
    size_t written = 0;
    for (uint64_t at = 0; at < 256; at += 64) {
      ASSERT_EQ(file->WriteAt(at, block.data(), 64, &written), syserr::kOk);
    }
  }
  const std::string disk = Disk();
  // Four 64-byte writes at offsets 0 to 192 fill exactly four units, and no other records are
  // expected.
  ASSERT_EQ(disk.size(), ProtectionEnvelope::kSize + unit_records::BytesFor(4));
  EXPECT_EQ(disk.find(std::string(16, 'A')), std::string::npos);
  const std::string data = disk.substr(ProtectionEnvelope::kSize);
  // Takes the first 64 bytes of each unit's record. Any two of the four must differ even though
  // the plain text of each is the same.
  const auto unit = [&](size_t n) { return data.substr(unit_records::RecordOffset(n), 64); };
  for (size_t a = 0; a < 4; ++a) {
    for (size_t b = a + 1; b < 4; ++b) EXPECT_NE(unit(a), unit(b)) << a << " " << b;
  }
}

TEST_F(ProtectedFileTest, AGapIsLeftToTheSystemAndReadsAsZeros) {
  // Writing beyond the end leaves the gap unwritten, as in a plain file;
  // zeros written on purpose are enciphered like any other data.
  std::unique_ptr<File> file = OpenOrFail();
  constexpr size_t kUnit = ProtectedFile::kUnit;
  const std::string zeros(kUnit, '\0');
  const std::string data(kUnit, 'D');
  size_t written = 0;
  ASSERT_EQ(file->WriteAt(0, zeros.data(), kUnit, &written), syserr::kOk);
  ASSERT_EQ(file->WriteAt(kUnit * 5, data.data(), kUnit, &written), syserr::kOk);
  // Extending the file to 8 units adds units 6 and 7 without writing them, and unit 5 alone holds
  // data past the gap.
  ASSERT_EQ(file->SetEnd(kUnit * 8), syserr::kOk);
  const std::string disk = Disk().substr(ProtectionEnvelope::kSize);
  ASSERT_EQ(disk.size(), unit_records::BytesFor(8));
  const auto record = [&](size_t n) {
    return disk.substr(unit_records::RecordOffset(n), unit_records::kRecord);
  };
  const std::string zero_record(unit_records::kRecord, '\0');
  // Zeros written on purpose are enciphered, so record 0 is not zero on disk. The units never
  // written stay all-zero, yet they read back as zeros, like the unit of zeros written at offset
  // 0.
  EXPECT_NE(record(0), zero_record);
  for (size_t unit : {1, 2, 3, 4, 6, 7}) EXPECT_EQ(record(unit), zero_record) << unit;

  std::string expected(kUnit * 8, '\0');
  expected.replace(kUnit * 5, kUnit, data);
  std::string read(expected.size(), 'x');
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(0, read.data(), read.size(), &got), syserr::kOk);
  ASSERT_EQ(got, read.size());
  EXPECT_EQ(read, expected);
}

// The envelope's digest over its first 120 bytes, recomputed after a test
// changed a field on purpose.
void Reseal(std::string* disk) {
  // Writes the SHA-256 of bytes 0 to 119 into bytes 120 to 151. A changed field then passes the
  // envelope's integrity check, so the case reports its intended problem instead of damage. The
  // string must hold at least 152 bytes.
  auto* b = reinterpret_cast<uint8_t*>(disk->data());
  SHA256(b, 120, b + 120);
}

// Each case changes a copy of a good envelope, opens it, and expects a distinct ProtectionProblem
// together with a phrase in the message.
TEST_F(ProtectedFileTest, EveryEnvelopeProblemHasItsOwnClearError) {
  const std::string good = Disk();
  struct Case {
    const char* what;
    std::function<void(std::string*)> change;
    const char* password;
    ProtectionProblem problem;
    const char* says;
  };
  // Stores v least significant byte first, so 0x01020304 becomes the bytes 04 03 02 01 from offset
  // at.
  auto put32 = [](std::string* d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*d)[at + i] = static_cast<char>(v >> (8 * i));
  };
  // Cases that skip Reseal, such as the flipped salt byte or the byte at 3000, expect kDamaged.
  // Resealed cases reach the check of the field they change.
  const Case cases[] = {
      {"wrong password", [](std::string*) {}, "correct horsE", ProtectionProblem::kWrongPassword,
       "wrong password"},
      {"no password", [](std::string*) {}, "", ProtectionProblem::kNoPassword, "password"},
      {"cut inside the envelope", [](std::string* d) { d->resize(1000); }, kPassword,
       ProtectionProblem::kTruncated, "1000 of 4096"},
      {"unknown version", [](std::string* d) { (*d)[16] = 3; }, kPassword,
       ProtectionProblem::kUnknownVersion, "version 3; this program reads versions 1 and 2"},
      {"a byte of the salt damaged", [](std::string* d) { (*d)[40] ^= 1; }, kPassword,
       ProtectionProblem::kDamaged, "damaged"},
      {"a byte after the fields damaged", [](std::string* d) { (*d)[3000] = 1; }, kPassword,
       ProtectionProblem::kDamaged, "damaged"},
      {"another cipher",
       [](std::string* d) {
         std::memcpy(d->data() + 56, "aes-128-cbc", 11);
         Reseal(d);
       },
       kPassword, ProtectionProblem::kUnsupported, "aes-128-cbc"},
      {"a terabyte of memory",
       [&](std::string* d) {
         put32(d, 32, 0xFFFFFFFF);
         Reseal(d);
       },
       kPassword, ProtectionProblem::kAbsurdParameters,
       "asks for 4294967295 KiB of memory; at most 1024 MiB is allowed"},
      {"zero passes",
       [&](std::string* d) {
         put32(d, 28, 0);
         Reseal(d);
       },
       kPassword, ProtectionProblem::kAbsurdParameters, "0 passes"},
      {"a KiB past a GiB of memory",
       [&](std::string* d) {
         // 2^20 + 8 = 1048584 KiB, which is 8 KiB more than 1024 MiB, so the memory limit is
         // exceeded by the smallest step tried.
         put32(d, 32, (1u << 20) + 8);
         Reseal(d);
       },
       kPassword, ProtectionProblem::kAbsurdParameters,
       "asks for 1048584 KiB of memory; at most 1024 MiB is allowed"},
      {"passes that would take minutes",
       [&](std::string* d) {
         // Sets 64 passes over 2^19 KiB = 512 MiB. This is within the 1024 MiB limit on its own,
         // yet the pair is refused for the work it asks for.
         put32(d, 28, 64);
         put32(d, 32, 1u << 19);
         Reseal(d);
       },
       kPassword, ProtectionProblem::kAbsurdParameters, "passes over"},
      {"zero lanes",
       [](std::string* d) {
         (*d)[25] = 0;
         Reseal(d);
       },
       kPassword, ProtectionProblem::kAbsurdParameters, "0 lanes"},
      {"parameters lowered by hand",
       [&](std::string* d) {
         // Resealed with memory lowered to 16 KiB, the envelope looks intact, so the only effect
         // is a different derived key, reported as a wrong password.
         put32(d, 32, 16);
         Reseal(d);
       },
       kPassword, ProtectionProblem::kWrongPassword, "wrong password"},
  };
  for (const Case& c : cases) {
    std::string disk = good;
    c.change(&disk);
    SetDisk(disk);
    ProtectionResult result;
    std::unique_ptr<File> file = OpenWith(c.password, &result);
    EXPECT_EQ(result.problem, c.problem) << c.what << ": " << result.message;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << c.what << ": " << result.message;
    // No refusal may leave a protected view behind in file.
    EXPECT_EQ(dynamic_cast<ProtectedFile*>(file.get()), nullptr) << c.what;
  }
  // Restoring the untouched bytes proves that the good envelope still opens, so each failure above
  // came from its own change.
  SetDisk(good);
  ProtectionResult result;
  OpenWith(kPassword, &result);
  EXPECT_TRUE(result.ok()) << result.message;
  // The largest a file may ask for, and the most a new file is given.
  EXPECT_EQ(Argon2ParameterProblem({16, kMaxArgon2MemoryKib, 1}), std::nullopt);
  EXPECT_EQ(Argon2ParameterProblem({32, kCalibratedArgon2MemoryKib, 1}), std::nullopt);
}

// The head of a protected file on disk is read through the view of the
// physical file's head, deciphered, and follows every other open's writes.
using ProtectedHeadTest = ScratchFolder;

// Two separate opens of one file: the reader must see each of the writer's writes through ReadHead
// without reopening, and the 'b' round must replace 'a'.
TEST_F(ProtectedHeadTest, ReadHeadFollowsAnotherOpensWrites) {
  ASSERT_EQ(CreateProtectedFile(platform_, PathOf("p.zph"), kPassword, kCheapArgon2), syserr::kOk);
  auto open = [&] {
    std::unique_ptr<File> file =
        OpenOrFail("p.zph", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
    // On this fixture's platform the file may already come back protected, and only
    // OpenProtection's success is checked here.
    EXPECT_TRUE(OpenProtection(kPassword, &file).ok());
    return file;
  };
  std::unique_ptr<File> writer = open();
  std::unique_ptr<File> reader = open();
  for (const char fill : {'a', 'b'}) {
    const std::string unit(128, fill);
    size_t done = 0;
    ASSERT_EQ(writer->WriteAt(0, unit.data(), unit.size(), &done), syserr::kOk);
    char head[64] = {};
    size_t got = 0;
    ASSERT_EQ(reader->ReadHead(head, sizeof head, &got), syserr::kOk);
    EXPECT_EQ(std::string(head, got), std::string(64, fill));
  }
  EXPECT_NE(dynamic_cast<ProtectedFile*>(reader.get()), nullptr);
}

// A protected file cut back to its envelope underneath an open of it: the
// head reads short, without a SIGBUS from the view.
TEST_F(ProtectedHeadTest, ReadHeadOfAFileCutUnderneath) {
  ASSERT_EQ(CreateProtectedFile(platform_, PathOf("p.zph"), kPassword, kCheapArgon2), syserr::kOk);
  std::unique_ptr<File> file =
      OpenOrFail("p.zph", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
  ASSERT_TRUE(OpenProtection(kPassword, &file).ok());
  const std::string unit(ProtectedFile::kUnit, 'a');
  size_t done = 0;
  ASSERT_EQ(file->WriteAt(0, unit.data(), unit.size(), &done), syserr::kOk);
  std::string head(ProtectedFile::kUnit, '\0');
  size_t got = 0;
  ASSERT_EQ(file->ReadHead(head.data(), head.size(), &got), syserr::kOk);
  EXPECT_EQ(head, unit);
  // Cuts the physical file back to where unit data begins, behind the open's back. After this,
  // ReadHead must report 0 bytes and still return kOk.
  std::filesystem::resize_file(PathOf("p.zph"), ProtectedFile::kDataOffset);
  ASSERT_EQ(file->ReadHead(head.data(), head.size(), &got), syserr::kOk);
  EXPECT_EQ(got, 0u);
}

// Covers an empty file, 512 zero bytes and a short text. None has an envelope, so OpenProtection
// succeeds and hands back the very same File object.
TEST_F(ProtectedFileTest, AFileWithoutEnvelopeIsLeftAsItIs) {
  for (const std::string& content :
       {std::string(), std::string(512, '\0'), std::string("Vaultara-Protec")}) {
    memory_.SetFile("/plain.zph", content);
    std::unique_ptr<File> file;
    ASSERT_EQ(memory_.Open("/plain.zph", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting,
                           &file),
              syserr::kOk);
    File* before = file.get();
    EXPECT_TRUE(OpenProtection(kPassword, &file).ok());
    EXPECT_EQ(file.get(), before);
  }
}

// Refused creations must leave no file behind, and creating a path that already exists is refused
// as kFileExists.
TEST(ProtectionKeysTest, CreationRefusesWhatOpeningWouldRefuse) {
  InMemoryPlatform memory;
  EXPECT_EQ(CreateProtectedFile(memory, "/a", "", kCheapArgon2), syserr::kInvalidParameter);
  EXPECT_EQ(CreateProtectedFile(memory, "/a", "pw", Argon2Parameters{0, 64, 1}),
            syserr::kInvalidParameter);
  EXPECT_FALSE(memory.Exists("/a"));
  ASSERT_EQ(CreateProtectedFile(memory, "/a", "pw", kCheapArgon2), syserr::kOk);
  EXPECT_EQ(CreateProtectedFile(memory, "/a", "pw", kCheapArgon2), syserr::kFileExists);
}

// A new LockedMemory must hold 96 zeroed bytes. Being locked is checked only when RLIMIT_MEMLOCK
// allows at least 1 MiB, and a move must leave the source holding no data.
TEST(ProtectionKeysTest, LockedMemoryIsWipedAndLocked) {
  LockedMemory memory(96);
  rlimit limit{};
  // Locking needs the system's leave (RLIMIT_MEMLOCK); without it the key is
  // still kept out of core dumps and wiped.
  if (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur >= (uint64_t{1} << 20)) {
    EXPECT_TRUE(memory.locked());
  }
  EXPECT_EQ(memory.size(), 96u);
  for (size_t i = 0; i < memory.size(); ++i) EXPECT_EQ(memory.data()[i], 0);
  LockedMemory moved(std::move(memory));
  EXPECT_EQ(memory.data(), nullptr);  // NOLINT(bugprone-use-after-move): what a move leaves
  EXPECT_NE(moved.data(), nullptr);
}

}  // namespace
}  // namespace vaultara::platform
