#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/saved_corpus.h"
#include "fuzz/shell_commands_input.h"
#include "platform/platform.h"
#include "shell/store_shell.h"
#include "store/diagnostics/file_info.h"
#include "store/driver/zephyron_driver.h"
#include "store/pages/byte_order.h"
#include "store/pages/format.h"
#include "store/pages/store_file.h"
#include "store/tables/declaration_stream.h"
#include "store/tables/entry_kinds.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

using store::Identifier;
using store::StoreEntry;
using store::StoreFile;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A table with a text memo of three segments and a blob, two keys.
constexpr const char* kDeclaration =
    "{\"fields\": [{\"name\": \"S:ID\", \"type\": \"LONG\"},\n"
    "{\"name\": \"S:NAME\", \"type\": \"STRING\", \"length\": 20}],\n"
    " \"memos\": [{\"name\": \"S:NOTES\", \"size\": 600, \"binary\": false},\n"
    "{\"name\": \"S:PIC\", \"blob\": true, \"binary\": true}],\n"
    " \"keys\": [{\"name\": \"S:K_ID\", \"components\": [\"+S:ID\"], \"primary\": true},\n"
    "{\"name\": \"S:K_NAME\", \"components\": [\"+S:NAME\"], \"dup\": true}]}\n";

// Crafted store files, each showing one way a file can lie, run through
// every command of the store shell. Whatever the file, no command may
// crash, hang or grow without measure, and the check keeps its word: when
// it says "ok", every table dumps, a record can be added and the check
// still says "ok" (fuzz::RunShellCommands, which the fuzzer runs too).
class HostileStoreFileTest : public platform::ScratchFolder {
 protected:
  // fuzz::RunShellCommands names the plain file so.
  std::string path() const { return PathOf("journal.zph"); }
  std::string table() const { return path() + "\\!SECRETS"; }

  Outcome Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    StoreShell shell(platform_, store::TheZephyronDriver(), in, out, err);
    const std::vector<std::string> operands(args.begin() + 1, args.end());
    const int status = shell.Run(args[0], operands);
    return Outcome{status, out.str(), err.str()};
  }

  // The sound file: three records, the first with a memo of three segments
  // and a blob of 6 bytes.
  void MakeSound() {
    const std::string json = PathOf("secrets.json");
    std::ofstream(json) << kDeclaration;
    ASSERT_EQ(Run({"create", table(), json}).status, 0);
    const std::string notes(600, 'n');
    ASSERT_EQ(Run({"import", table()},
                  "{\"S:ID\": 1, \"S:NAME\": \"one\", \"S:NOTES\": \"" + notes +
                      "\", \"S:PIC\": \"blobby\"}\n{\"S:ID\": 2, \"S:NAME\": \"two\"}\n"
                      "{\"S:ID\": 3, \"S:NAME\": \"three\", \"S:PIC\": \"x\"}\n")
                  .status,
              0);
    ASSERT_EQ(Run({"check", path()}).out, "ok\n");
  }

  std::string Raw() {
    std::ifstream in(path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void SetRaw(const std::string& bytes) {
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes;
  }

  Identifier TableNumber() {
    store::InspectedFile file;
    EXPECT_TRUE(store::OpenForInspection(platform_, path(), "", &file).ok());
    std::vector<store::StoredTable> tables;
    EXPECT_TRUE(store::ListTables(*file, &tables).ok());
    return tables.empty() ? 0 : tables[0].number;
  }

  // Changes the entries of the file directly: body runs in write mode with
  // the table's number and is committed.
  void Tamper(const std::function<void(StoreFile&, Identifier)>& body) {
    const Identifier number = TableNumber();
    std::unique_ptr<StoreFile> file;
    ASSERT_TRUE(StoreFile::Open(platform_, path(), platform::OpenMode{},
                                platform::Disposition::kOpenExisting, "", &file)
                    .ok());
    ASSERT_TRUE(file->BeginWrite().ok());
    body(*file, number);
    ASSERT_TRUE(file->Commit().ok());
  }

  // With VAULTARA_SEED_FOLDER set, each crafted file (up to 64 KB) is
  // also written there as an input of the store file fuzzer.
  void SaveSeed(const std::string& input) {
    const char* folder = std::getenv("VAULTARA_SEED_FOLDER");
    if (folder == nullptr || input.size() > 64 * 1024) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ofstream(std::string(folder) + "/crafted-" + test->name() + "-" + std::to_string(++seeds_),
                  std::ios::binary)
        << input;
  }
  int seeds_ = 0;

  // Every reading command over the file as it stands, and the check's word
  // kept; gives what check said.
  Outcome CheckKeepsItsWord() {
    const Outcome check = Run({"check", path()});
    const std::string bytes = std::string(1, '\0') + Raw();
    SaveSeed(bytes);
    const fuzz::ShellVerdict verdict = fuzz::RunShellCommands(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), folder_);
    EXPECT_EQ(verdict.broken, "");
    EXPECT_EQ(verdict.check_ok, check.status == 0);
    SetRaw(bytes.substr(1));
    return check;
  }
};

TEST_F(HostileStoreFileTest, DeclarationsOfImpossibleRecordsAreRefused) {
  using store::DeclarationWriter;
  using store::TableDeclaration;
  struct Case {
    const char* what;
    // The stream to store in place of the sound declaration's.
    std::function<std::string(TableDeclaration)> stream;
  };
  const Case cases[] = {
      {"a field beyond the record",
       [](TableDeclaration d) {
         d.fields[1].offset = 60000;
         return DeclarationWriter::Write(d);
       }},
      {"a string of 65535 bytes",
       [](TableDeclaration d) {
         d.fields[1].size = d.fields[1].element_length = 65535;
         return DeclarationWriter::Write(d);
       }},
      {"a string of 3000 bytes",
       [](TableDeclaration d) {
         d.fields[1].size = d.fields[1].element_length = 3000;
         return DeclarationWriter::Write(d);
       }},
      {"a string of 20 bytes holding elements of 10",
       [](TableDeclaration d) {
         d.fields[1].element_length = 10;
         return DeclarationWriter::Write(d);
       }},
      {"an overlay flag on a field that overlays nothing",
       [](TableDeclaration d) {
         d.fields[1].overlay = 1;
         return DeclarationWriter::Write(d);
       }},
      {"a record length of 0",
       [](TableDeclaration d) {
         d.record_length = 0;
         return DeclarationWriter::Write(d);
       }},
      {"300 keys",
       [](TableDeclaration d) {
         d.keys.resize(300, d.keys[0]);
         return DeclarationWriter::Write(d);
       }},
      {"a key component naming no field",
       [](TableDeclaration d) {
         d.keys[1].components[0].field = 77;
         return DeclarationWriter::Write(d);
       }},
      {"a text memo beyond its limit",
       [](TableDeclaration d) {
         d.memos[0].size = 65000;
         return DeclarationWriter::Write(d);
       }},
      {"the stream cut to three bytes",
       [](TableDeclaration d) { return DeclarationWriter::Write(d).substr(0, 3); }},
      {"65535 fields in a stream of 10 bytes",
       [](TableDeclaration) {
         return std::string("\x01\x00\x18\x00\xFF\xFF\x00\x00\x00\x00", 10);
       }},
  };
  MakeSound();
  const std::string sound = Raw();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRaw(sound);
    Tamper([&](StoreFile& file, Identifier number) {
      std::string stream;
      ASSERT_TRUE(store::ReadDeclarationBlocks(file, number, &stream).ok());
      stream = c.stream(store::DeclarationReader::Read(stream));
      ASSERT_TRUE(file.Delete(store::DeclarationKey(number, 0)).ok());
      ASSERT_TRUE(store::WriteDeclarationBlocks(file, number, stream).ok());
    });
    const std::string crafted = Raw();
    for (const char* command : {"dump", "import", "schema"}) {
      const Outcome outcome = Run({command, table()}, "{\"S:ID\": 9, \"S:NAME\": \"nine\"}\n");
      EXPECT_EQ(outcome.status, StoreShell::kFailed) << command;
      EXPECT_NE(outcome.err.find("error 47"), std::string::npos) << command << outcome.err;
    }
    // Nothing was written: an import must not put bytes from beyond the
    // record into the file.
    EXPECT_TRUE(Raw() == crafted);
    const Outcome check = CheckKeepsItsWord();
    EXPECT_EQ(check.status, StoreShell::kProblems);
    EXPECT_NE(check.out.find("declaration cannot be used"), std::string::npos) << check.out;
  }
}

TEST_F(HostileStoreFileTest, MemoSegmentsThatNoWriteLeavesAreReportedAndNotRead) {
  const auto blob_length = [](uint32_t length, size_t bytes) {
    return [=](StoreFile& file, Identifier t, Identifier r) {
      std::string segment(4 + bytes, 'b');
      store::StoreU32(reinterpret_cast<uint8_t*>(segment.data()), length);
      ASSERT_TRUE(file.Replace(StoreEntry(store::MemoKey(t, r, 1, 0), segment)).ok());
    };
  };
  struct Case {
    const char* what;
    std::function<void(StoreFile&, Identifier, Identifier)> change;
  };
  const Case cases[] = {
      {"a missing middle segment",
       [](StoreFile& file, Identifier t, Identifier r) {
         ASSERT_TRUE(file.Delete(store::MemoKey(t, r, 0, 1)).ok());
       }},
      {"a segment beyond the memo's size",
       [](StoreFile& file, Identifier t, Identifier r) {
         ASSERT_TRUE(
             file.Replace(StoreEntry(store::MemoKey(t, r, 0, 2), std::string(256, 'n'))).ok());
         ASSERT_TRUE(file.Insert(StoreEntry(store::MemoKey(t, r, 0, 3), "more")).ok());
       }},
      {"segments numbered from 1",
       [](StoreFile& file, Identifier t, Identifier r) {
         ASSERT_TRUE(file.Delete(store::MemoKey(t, r, 0, 0)).ok());
       }},
      {"a short first segment",
       [](StoreFile& file, Identifier t, Identifier r) {
         ASSERT_TRUE(file.Replace(StoreEntry(store::MemoKey(t, r, 0, 0), "short")).ok());
       }},
      {"a memo the table does not declare",
       [](StoreFile& file, Identifier t, Identifier r) {
         ASSERT_TRUE(file.Insert(StoreEntry(store::MemoKey(t, r, 7, 0), "stray")).ok());
       }},
      {"a blob of length 0x7FFFFFFF in 14 bytes", blob_length(0x7FFFFFFFu, 10)},
      {"a blob of length 0xFFFFFFFF in 14 bytes", blob_length(0xFFFFFFFFu, 10)},
      {"a blob whose length is short of its bytes", blob_length(3, 10)},
  };
  MakeSound();
  const std::string sound = Raw();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRaw(sound);
    // Record 1 is the first record the table issued: its number follows
    // the table's.
    Tamper([&](StoreFile& file, Identifier t) { c.change(file, t, t + 1); });
    const Outcome dump = Run({"dump", table()});
    if (std::string(c.what) == "a memo the table does not declare") {
      // Reading passes it by (deleting the record takes it along).
      EXPECT_EQ(dump.status, 0) << dump.err;
    } else {
      EXPECT_EQ(dump.status, StoreShell::kFailed) << dump.out;
      EXPECT_NE(dump.err.find("error 90"), std::string::npos) << dump.err;
    }
    const Outcome check = CheckKeepsItsWord();
    EXPECT_EQ(check.status, StoreShell::kProblems);
    EXPECT_NE(check.out.find("memo"), std::string::npos) << check.out;
  }
}

TEST_F(HostileStoreFileTest, PageFieldsThatALoadDoesNotKeepAreChecked) {
  MakeSound();
  const std::string sound = Raw();
  store::StoreHeader header =
      store::StoreHeader::Decode(reinterpret_cast<const uint8_t*>(sound.data()));
  const size_t root = store::PageOffset(header.root_page);
  struct Case {
    const char* what;
    size_t field;
    int delta;
    const char* report;
  };
  const Case cases[] = {
      {"own offset one page off", store::format::kPageOwnOffset, 256, "as its own"},
      {"size budget one more", store::format::kPageBudget, 1, "size budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    auto* at = reinterpret_cast<uint8_t*>(bytes.data() + root + c.field);
    if (c.field == store::format::kPageBudget) {
      store::StoreU16(at, static_cast<uint16_t>(store::LoadU16(at) + c.delta));
    } else {
      store::StoreU32(at, store::LoadU32(at) + static_cast<uint32_t>(c.delta));
    }
    SetRaw(bytes);
    const Outcome check = CheckKeepsItsWord();
    EXPECT_EQ(check.status, StoreShell::kProblems);
    EXPECT_NE(check.out.find(c.report), std::string::npos) << check.out;
  }
}

TEST_F(HostileStoreFileTest, OffsetsThatWrapOrLeaveTheFileEndEveryCommand) {
  MakeSound();
  const std::string sound = Raw();
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    bool header_damaged;  // else a journal that is discarded
  };
  const Case cases[] = {
      {"region 1 ending at 0xFFFFFFFF", store::format::kHeaderRegionEnds + 4, 0xFFFFFFFFu, true},
      {"region 59 ending at 2^24 pages", store::format::kHeaderRegionEnds + 4 * 59, 1u << 24, true},
      {"region 2 starting at 0xFFFFFFFE", store::format::kHeaderRegionStarts + 8, 0xFFFFFFFEu,
       true},
      {"a journal wrapping past 2^32", store::format::kHeaderJournalStart, 0xFFFFFE00u, false},
      {"a journal ending far beyond the file", store::format::kHeaderJournalEnd, 0xFFFFFF00u,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    store::StoreU32(reinterpret_cast<uint8_t*>(bytes.data() + c.offset), c.value);
    SetRaw(bytes);
    const Outcome check = CheckKeepsItsWord();
    if (c.header_damaged) {
      EXPECT_EQ(check.status, StoreShell::kFailed);
      EXPECT_NE(check.err.find("2175"), std::string::npos) << check.err;
    } else {
      // Readers pass the journal by; the first writer discards it.
      EXPECT_EQ(check.out, "ok\n");
      EXPECT_EQ(Run({"import", table()}, "{\"S:ID\": 9}\n").status, 0);
      EXPECT_EQ(Run({"dump", table()}).status, 0);
    }
  }
}

// A pending journal of one header copy whose regions, or of a page copy
// whose home, the file cannot hold: such a journal was never made durable.
// Readers pass it by and the first writer discards it, instead of making it
// the file's header and failing every operation after.
TEST_F(HostileStoreFileTest, AnImpossibleJournalIsDiscarded) {
  MakeSound();
  const std::string sound = Raw();
  const auto* sound_bytes = reinterpret_cast<const uint8_t*>(sound.data());
  struct Case {
    const char* what;
    std::function<void(store::StoreHeader&)> header_copy;
    uint32_t page_home;  // 0: no page copy
  };
  const Case cases[] = {
      {"regions beyond the file", [](store::StoreHeader& h) { h.region_end[1] = 0x00FFFFFF; }, 0},
      {"a region starting after its end",
       [](store::StoreHeader& h) { h.region_start[2] = h.region_end[2] + 4; }, 0},
      {"a page copy going home beyond the page area", [](store::StoreHeader&) {}, 0x7FFFFF00u},
      {"a page copy going home inside the header", [](store::StoreHeader&) {}, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    const auto start = static_cast<uint32_t>(bytes.size());
    if (c.page_home != 0) {
      std::string copy(256, static_cast<char>(store::format::kFiller));
      store::StoreU32(reinterpret_cast<uint8_t*>(copy.data()), c.page_home);
      store::StoreU16(reinterpret_cast<uint8_t*>(copy.data()) + 4, 19);
      bytes += copy;
    }
    store::StoreHeader copy = store::StoreHeader::Decode(sound_bytes);
    c.header_copy(copy);
    std::string block(store::format::kHeaderSize, '\0');
    copy.Encode(reinterpret_cast<uint8_t*>(block.data()));
    bytes += block;
    store::StoreHeader pointer = store::StoreHeader::Decode(sound_bytes);
    pointer.journal_start = start;
    pointer.journal_end = static_cast<uint32_t>(bytes.size());
    pointer.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
    SetRaw(bytes);
    EXPECT_EQ(Run({"import", table()}, "{\"S:ID\": 9}\n").status, 0);
    EXPECT_EQ(Run({"check", path()}).out, "ok\n");
    EXPECT_EQ(Run({"dump", table()}).status, 0);
    SetRaw(bytes);
    CheckKeepsItsWord();
  }
}

// A chain of 20,000 index pages, each of level 1 with one child, the next:
// levels never fall. The check once recursed once per page.
TEST_F(HostileStoreFileTest, AChainOfIndexPagesWhoseLevelsNeverFall) {
  constexpr uint32_t kPages = 20000;
  store::StoreHeader header = store::StoreHeader::NewFile();
  header.change_counter = 2;
  header.region_start[1] = 0;
  header.region_end[1] = kPages;
  header.journal_start = header.journal_end = header.EndOfPageArea();
  std::string bytes(store::PageOffset(kPages), static_cast<char>(store::format::kFiller));
  header.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
  for (uint32_t n = 0; n < kPages; ++n) {
    auto* page = reinterpret_cast<uint8_t*>(bytes.data() + store::PageOffset(n));
    // One separator entry: flags with both lengths, length 1, key length 1.
    const uint8_t entry[] = {0xC0, 1, 0, 1, 0, 'k'};
    const uint16_t length = store::format::kPageHeaderSize + 4 + sizeof entry;
    store::StoreU32(page, static_cast<uint32_t>(store::PageOffset(n)));
    store::StoreU16(page + 4, length);
    store::StoreU16(page + 6, length);
    store::StoreU16(page + 8, 13 + 1 + 9);
    store::StoreU16(page + 10, 1);
    page[12] = 1;
    store::StoreU32(page + 13, n + 1);
    std::copy(std::begin(entry), std::end(entry), page + 17);
    if (n + 1 == kPages) {
      // The last is a leaf with the same entry.
      const uint16_t leaf = store::format::kPageHeaderSize + sizeof entry;
      store::StoreU16(page + 4, leaf);
      store::StoreU16(page + 6, leaf);
      store::StoreU16(page + 8, 13 + 1 + 5);
      page[12] = 0;
      std::copy(std::begin(entry), std::end(entry), page + 13);
    }
  }
  SetRaw(bytes);
  const Outcome check = CheckKeepsItsWord();
  EXPECT_EQ(check.status, StoreShell::kProblems);
  EXPECT_NE(check.out.find("page 1: level 1 below a page of level 1"), std::string::npos)
      << check.out.substr(0, 500);
}

// One leaf page of 23 stored bytes whose packing unpacks into an entry of
// 15093 bytes: more than the largest size budget, which no write leaves.
TEST_F(HostileStoreFileTest, APageThatUnpacksBeyondAnyBudget) {
  store::StoreHeader header = store::StoreHeader::NewFile();
  header.change_counter = 2;
  header.region_end[1] = 1;
  header.journal_start = header.journal_end = header.EndOfPageArea();
  std::string bytes(store::PageOffset(1), static_cast<char>(store::format::kFiller));
  header.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
  auto* page = reinterpret_cast<uint8_t*>(bytes.data() + store::PageOffset(0));
  // 6 literals (flags, length 15093, key length 1, 'a'), 15092 repeats of
  // the last, no literals after.
  const uint8_t packed[] = {6, 0xC0, 0xF5, 0x3A, 1, 0, 'a', 0xF4, 0x75, 0};
  store::StoreU32(page, static_cast<uint32_t>(store::PageOffset(0)));
  store::StoreU16(page + 4, store::format::kPageHeaderSize + sizeof packed);
  store::StoreU16(page + 6, store::format::kPageHeaderSize + 5 + 15093);
  store::StoreU16(page + 8, 13 + 15093 + 5);
  store::StoreU16(page + 10, 1);
  page[12] = 0;
  std::copy(std::begin(packed), std::end(packed), page + 13);
  SetRaw(bytes);
  const Outcome check = CheckKeepsItsWord();
  EXPECT_EQ(check.status, StoreShell::kProblems);
  EXPECT_NE(check.out.find("more than a page holds"), std::string::npos) << check.out;
}

// An empty file holds no store: it is never called sound.
TEST_F(HostileStoreFileTest, AnEmptyFileIsNoStore) {
  SetRaw("");
  const Outcome check = Run({"check", path()});
  EXPECT_EQ(check.status, StoreShell::kFailed);
  EXPECT_EQ(check.out, "");
  EXPECT_NE(check.err.find("is empty, not a store file"), std::string::npos) << check.err;
}

// Every saved input of the store file fuzzer through the shell's commands,
// as the fuzzer runs them (the statements' side replays in the store tests).
TEST_F(HostileStoreFileTest, EverySavedFuzzInputKeepsTheCheckWord) {
  ASSERT_TRUE(std::filesystem::is_directory(fuzz::SavedCorpus())) << fuzz::SavedCorpus();
  const int inputs =
      fuzz::ForEachSavedInput([&](const std::string& name, const std::string& bytes) {
        SCOPED_TRACE(name);
        const fuzz::ShellVerdict verdict = fuzz::RunShellCommands(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), folder_);
        EXPECT_EQ(verdict.broken, "");
      });
  EXPECT_GT(inputs, 5);
}

}  // namespace
}  // namespace vaultara::app
