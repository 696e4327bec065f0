/*
 * Drives StoreShell end to end on files in a scratch folder. Each Run builds a fresh shell over
 * string streams, so every command is a separate invocation, and runs share only the files on
 * disk. Tables are created from JSON declarations, and records are imported and dumped as one JSON
 * object per line. Schema, tables, check, info, copy, rename, remove, build and pack are checked
 * for their output and for fixed error messages. Exit status 1 marks partial failure, such as
 * refused import lines or a check finding, and 2 marks a command that cannot proceed. Passwords
 * come from the owner argument or the prompt_ callback, and no message may repeat one.
 */
#include "shell/store_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "data/files/statements.h"
#include "platform/protected_file.h"
#include "store/diagnostics/file_info.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

// Result of one shell run: the exit status and all that the shell wrote to its output and error
// streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Fixture over a scratch folder; platform_ and PathOf come from ScratchFolder, and Run is the only
// way the tests reach the shell.
class StoreShellTest : public platform::ScratchFolder {
 protected:
  // Runs one command: args[0] is the command and the rest are its operands, so args must not be
  // empty. input feeds the shell's input stream, which import reads records from. owner, when set,
  // is handed over as the owner password. Cheap Argon2 parameters keep key derivation fast.
  Outcome Run(const std::vector<std::string>& args, const std::string& input = "",
              std::optional<std::string> owner = std::nullopt) {
    std::istringstream in(input);
    std::ostringstream out, err;
    StoreShell shell(platform_, store::TheZephyronDriver(), in, out, err);
    shell.set_owner(owner);
    shell.set_protection_parameters(platform::kCheapArgon2);
    // set_prompt is called only when a test has assigned prompt_.
    if (prompt_) shell.set_prompt(prompt_);
    const std::vector<std::string> operands(args.begin() + 1, args.end());
    const int status = shell.Run(args[0], operands);
    return Outcome{status, out.str(), err.str()};
  }
  // Writes text to a file in the scratch folder and returns its full path, used for declaration
  // files.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(PathOf(name)) << text;
    return PathOf(name);
  }
  // Forms the address the shell takes for a table: the file path, then a backslash and '!', then
  // the table name.
  std::string Table(const std::string& file, const std::string& table) {
    return PathOf(file) + "\\!" + table;
  }

  // What the terminal prompt answers, when set.
  StoreShell::PasswordPrompt prompt_;
};

// Every field type the store keeps, a group with members, an array, a text
// memo, a binary memo and a blob.
constexpr const char* kEveryType =
    "{\"fields\": [{\"name\": \"ALL:BYTE\", \"type\": \"BYTE\"},\n"
    "{\"name\": \"ALL:SHORT\", \"type\": \"SHORT\"},\n"
    "{\"name\": \"ALL:USHORT\", \"type\": \"USHORT\"},\n"
    "{\"name\": \"ALL:DATE\", \"type\": \"DATE\"},\n"
    "{\"name\": \"ALL:TIME\", \"type\": \"TIME\"},\n"
    "{\"name\": \"ALL:LONG\", \"type\": \"LONG\"},\n"
    "{\"name\": \"ALL:ULONG\", \"type\": \"ULONG\"},\n"
    "{\"name\": \"ALL:SREAL\", \"type\": \"SREAL\"},\n"
    "{\"name\": \"ALL:REAL\", \"type\": \"REAL\"},\n"
    "{\"name\": \"ALL:AMOUNT\", \"type\": \"DECIMAL\", \"size\": 7, \"places\": 2},\n"
    "{\"name\": \"ALL:STRING\", \"type\": \"STRING\", \"length\": 20},\n"
    "{\"name\": \"ALL:CSTRING\", \"type\": \"CSTRING\", \"length\": 10},\n"
    "{\"name\": \"ALL:PSTRING\", \"type\": \"PSTRING\", \"length\": 10},\n"
    "{\"name\": \"ALL:GROUP\", \"type\": \"GROUP\", \"size\": 6},\n"
    "{\"name\": \"ALL:INNER\", \"type\": \"LONG\"},\n"
    "{\"name\": \"ALL:CODE\", \"type\": \"STRING\", \"length\": 2},\n"
    "{\"name\": \"ALL:SCORES\", \"type\": \"SHORT\", \"count\": 3}],\n"
    " \"memos\": [{\"name\": \"ALL:NOTES\", \"size\": 300, \"binary\": false},\n"
    "{\"name\": \"ALL:RAW\", \"size\": 20, \"binary\": true},\n"
    "{\"name\": \"ALL:PICTURE\", \"blob\": true, \"binary\": true}],\n"
    " \"keys\": [{\"name\": \"ALL:K_LONG\", \"components\": [\"+ALL:LONG\"], \"primary\": true,"
    " \"dup\": false, \"opt\": false, \"nocase\": false},\n"
    "{\"name\": \"ALL:K_TEXT\", \"label\": \"ALL:K_Text\", \"components\": [\"-ALL:STRING\","
    " \"ALL:AMOUNT\"], \"primary\": false, \"dup\": true, \"opt\": true, \"nocase\": true}],\n"
    " \"owner\": false}\n";

// The same declaration as schema prints it. Entries are aligned under their opening bracket, and
// every key component gets a direction sign, so the unsigned ALL:AMOUNT in K_TEXT comes back as
// +ALL:AMOUNT.
constexpr const char* kEveryTypeSchema =
    "{\"fields\": [{\"name\": \"ALL:BYTE\", \"type\": \"BYTE\"},\n"
    "            {\"name\": \"ALL:SHORT\", \"type\": \"SHORT\"},\n"
    "            {\"name\": \"ALL:USHORT\", \"type\": \"USHORT\"},\n"
    "            {\"name\": \"ALL:DATE\", \"type\": \"DATE\"},\n"
    "            {\"name\": \"ALL:TIME\", \"type\": \"TIME\"},\n"
    "            {\"name\": \"ALL:LONG\", \"type\": \"LONG\"},\n"
    "            {\"name\": \"ALL:ULONG\", \"type\": \"ULONG\"},\n"
    "            {\"name\": \"ALL:SREAL\", \"type\": \"SREAL\"},\n"
    "            {\"name\": \"ALL:REAL\", \"type\": \"REAL\"},\n"
    "            {\"name\": \"ALL:AMOUNT\", \"type\": \"DECIMAL\", \"size\": 7, \"places\": 2},\n"
    "            {\"name\": \"ALL:STRING\", \"type\": \"STRING\", \"length\": 20},\n"
    "            {\"name\": \"ALL:CSTRING\", \"type\": \"CSTRING\", \"length\": 10},\n"
    "            {\"name\": \"ALL:PSTRING\", \"type\": \"PSTRING\", \"length\": 10},\n"
    "            {\"name\": \"ALL:GROUP\", \"type\": \"GROUP\", \"size\": 6},\n"
    "            {\"name\": \"ALL:INNER\", \"type\": \"LONG\"},\n"
    "            {\"name\": \"ALL:CODE\", \"type\": \"STRING\", \"length\": 2},\n"
    "            {\"name\": \"ALL:SCORES\", \"type\": \"SHORT\", \"count\": 3}],\n"
    " \"memos\": [{\"name\": \"ALL:NOTES\", \"size\": 300, \"binary\": false},\n"
    "           {\"name\": \"ALL:RAW\", \"size\": 20, \"binary\": true},\n"
    "           {\"name\": \"ALL:PICTURE\", \"blob\": true, \"binary\": true}],\n"
    " \"keys\": [{\"name\": \"ALL:K_LONG\", \"components\": [\"+ALL:LONG\"], \"primary\": true,"
    " \"dup\": false, \"opt\": false, \"nocase\": false},\n"
    "          {\"name\": \"ALL:K_TEXT\", \"label\": \"ALL:K_Text\", \"components\":"
    " [\"-ALL:STRING\", \"+ALL:AMOUNT\"], \"primary\": false, \"dup\": true, \"opt\": true,"
    " \"nocase\": true}],\n"
    " \"owner\": false}\n";

// Records as dump writes them: every field and memo, in declaration order.
const std::vector<std::string> kEveryTypeRecords = {
    "{\"ALL:BYTE\": 255, \"ALL:SHORT\": -32768, \"ALL:USHORT\": 65535, \"ALL:DATE\": 80000, "
    "\"ALL:TIME\": 360001, \"ALL:LONG\": -2147483648, \"ALL:ULONG\": 4294967295, "
    "\"ALL:SREAL\": 1.5, \"ALL:REAL\": -0.1, \"ALL:AMOUNT\": \"-12.34\", "
    "\"ALL:STRING\": \"Zo\xC3\xAB \xE2\x82\xAC\", \"ALL:CSTRING\": \"nine char\", "
    "\"ALL:PSTRING\": \"pascal\", \"ALL:INNER\": 7, \"ALL:CODE\": \"ab\", "
    "\"ALL:SCORES\": [1, -2, 3], \"ALL:NOTES\": \"line one\\nline two\", "
    "\"ALL:RAW\": \"\\u0001\\u0002bin\", \"ALL:PICTURE\": \"blob bytes\"}",
    "{\"ALL:BYTE\": 0, \"ALL:SHORT\": 0, \"ALL:USHORT\": 0, \"ALL:DATE\": 0, \"ALL:TIME\": 0, "
    "\"ALL:LONG\": 2, \"ALL:ULONG\": 0, \"ALL:SREAL\": 0, \"ALL:REAL\": 0, \"ALL:AMOUNT\": "
    "\"99999.99\", \"ALL:STRING\": \"\", \"ALL:CSTRING\": \"\", \"ALL:PSTRING\": \"\", "
    "\"ALL:INNER\": 0, \"ALL:CODE\": \"\", \"ALL:SCORES\": [0, 0, 0], \"ALL:NOTES\": \"\", "
    "\"ALL:RAW\": \"\", \"ALL:PICTURE\": \"\"}",
};

// Create from the declaration, read the schema back, import two records and dump them unchanged.
// The printed schema then creates a second table, and the maintenance commands must leave the file
// sound.
TEST_F(StoreShellTest, CreateImportDumpGiveBackWhatWentIn) {
  const std::string table = Table("all.zph", "everything");
  ASSERT_EQ(Run({"create", table, Write("all.json", kEveryType)}).status, 0);
  EXPECT_EQ(Run({"schema", table}).out, kEveryTypeSchema);
  std::string lines;
  for (const std::string& line : kEveryTypeRecords) lines += line + "\n";
  // Import takes one JSON object per line from the input stream.
  const Outcome imported = Run({"import", table}, lines);
  EXPECT_EQ(imported.status, 0) << imported.err;
  const Outcome dumped = Run({"dump", table});
  EXPECT_EQ(dumped.status, 0) << dumped.err;
  // Dump writes every field and memo in declaration order, so its output equals the imported lines
  // exactly.
  EXPECT_EQ(dumped.out, lines);
  // The schema read back creates the same table again.
  const Outcome again =
      Run({"create", Table("all.zph", "again"), Write("again.json", Run({"schema", table}).out)});
  EXPECT_EQ(again.status, 0) << again.err;
  // The schema output, used as a declaration, yields a table whose own schema is identical.
  EXPECT_EQ(Run({"schema", Table("all.zph", "again")}).out, kEveryTypeSchema);
  // In the order of the descending text key: blank strings sort last.
  const Outcome by_key = Run({"dump", table, "--key", "ALL:K_Text"});
  // The key is found by its label ALL:K_Text, not its name ALL:K_TEXT, and its order matches the
  // import order here.
  EXPECT_EQ(by_key.out, lines);
  // Tables are listed upper-cased and sorted, whatever case they were created with.
  EXPECT_EQ(Run({"tables", PathOf("all.zph")}).out, "AGAIN\nEVERYTHING\n");
  EXPECT_EQ(Run({"check", PathOf("all.zph")}).out, "ok\n");
  // build and pack must both succeed, and check must still find the file sound after them.
  EXPECT_EQ(Run({"build", table}).status, 0);
  EXPECT_EQ(Run({"pack", table}).status, 0);
  EXPECT_EQ(Run({"check", PathOf("all.zph")}).out, "ok\n");
}

// Each bad line is reported by its 1-based number and skipped, while good lines are still added;
// the run exits 1.
TEST_F(StoreShellTest, ImportReportsBadLinesByNumberAndAddsTheOthers) {
  const std::string table = Table("p.zph", "people");
  ASSERT_EQ(Run({"create", table,
                 Write("p.json",
                       "{\"fields\": [{\"name\": \"P:ID\", \"type\": \"BYTE\"},"
                       " {\"name\": \"P:NAME\", \"type\": \"STRING\", "
                       "\"length\": 4}], \"keys\": [{\"name\": \"P:K\", "
                       "\"components\": [\"P:ID\"]}]}")})
                .status,
            0);
  const std::string input =
      "{\"P:ID\": 1, \"P:NAME\": \"one\"}\n"
      "{\"P:ID\": 2,\n"
      "{\"P:ID\": 3, \"P:AGE\": 4}\n"
      "\n"
      "{\"P:ID\": 300}\n"
      "{\"P:ID\": 5, \"P:NAME\": \"too long\"}\n"
      "{\"P:ID\": 1, \"P:NAME\": \"dup\"}\n"
      "{\"P:ID\": 6, \"P:NAME\": \"\xE4\xB8\xAD\"}\n"
      "{\"P:ID\": 7, \"P:NAME\": \"last\"}\r\n";
  const Outcome imported = Run({"import", table}, input);
  EXPECT_EQ(imported.status, 1);
  // Each message names the line and the field or JSON fault; a store error is shown with its
  // number and text.
  EXPECT_EQ(imported.err,
            "zephyron: line 2: bad JSON: expected a member name at column 12\n"
            "zephyron: line 3: no field or memo \"P:AGE\"\n"
            "zephyron: line 5: \"P:ID\" is out of range (0 to 255)\n"
            "zephyron: line 6: \"P:NAME\" is too long (8 characters, at most 4)\n"
            "zephyron: line 7: error 40: Creates Duplicate Key\n"
            "zephyron: line 8: \"P:NAME\" holds a character that Windows-1252 lacks\n");
  EXPECT_EQ(Run({"dump", table}).out,
            "{\"P:ID\": 1, \"P:NAME\": \"one\"}\n{\"P:ID\": 7, \"P:NAME\": \"last\"}\n");
  EXPECT_EQ(Run({"check", PathOf("p.zph")}).status, 0);
}

// A file whose identifier counter is at its end is sound but takes no more
// records: check says so and names the way out, which works.
TEST_F(StoreShellTest, CheckReportsAUsedUpIdentifierCounter) {
  const std::string table = Table("n.zph", "numbers");
  const std::string json =
      Write("n.json", "{\"fields\": [{\"name\": \"N:X\", \"type\": \"LONG\"}]}");
  ASSERT_EQ(Run({"create", table, json}).status, 0);
  ASSERT_EQ(Run({"import", table}, "{\"N:X\": 1}\n").status, 0);
  // One identifier left: the header's big-endian counter at offset 20.
  std::fstream(PathOf("n.zph"), std::ios::in | std::ios::out | std::ios::binary)
      .seekp(20)
      .write("\xFD\xFF\xFF\xFE", 4);
  // With one identifier left the file is still sound, and one import spends it.
  EXPECT_EQ(Run({"check", PathOf("n.zph")}).out, "ok\n");
  ASSERT_EQ(Run({"import", table}, "{\"N:X\": 2}\n").status, 0);

  // Now check exits 1 and tells how to recover, naming the last identifier issued.
  const Outcome used_up = Run({"check", PathOf("n.zph")});
  EXPECT_EQ(used_up.status, 1);
  EXPECT_EQ(used_up.out,
            "header: the identifier counter is used up (last issued fdffffff), so no record or "
            "table can be added; dump each table and import it into a new file, which numbers "
            "its records anew (pack and copy keep the numbers)\n");
  // No identifier remains, so any further import fails.
  EXPECT_NE(Run({"import", table}, "{\"N:X\": 3}\n").status, 0);

  // The recovery the message names: a fresh file with the same declaration takes the dumped
  // records, numbering them from its own counter, and then accepts more.
  const std::string fresh = Table("fresh.zph", "numbers");
  ASSERT_EQ(Run({"create", fresh, json}).status, 0);
  ASSERT_EQ(Run({"import", fresh}, Run({"dump", table}).out).status, 0);
  EXPECT_EQ(Run({"check", PathOf("fresh.zph")}).out, "ok\n");
  EXPECT_EQ(Run({"import", fresh}, "{\"N:X\": 3}\n").status, 0);
  EXPECT_EQ(Run({"dump", fresh}).out, "{\"N:X\": 1}\n{\"N:X\": 2}\n{\"N:X\": 3}\n");
}

TEST_F(StoreShellTest, ErrorsNameTheStoreErrorAndAWrongPassword) {
  const std::string table = Table("s.zph", "secret");
  const std::string json = Write("s.json",
                                 "{\"fields\": [{\"name\": \"S:X\", \"type\": \"LONG\"}], "
                                 "\"owner\": true}");
  // Creating an owner table with no password fails and says where the password can be given.
  EXPECT_EQ(
      Run({"create", table, json}).err,
      "zephyron: " + table +
          ": the table is to be enciphered: give the owner password at the terminal prompt or "
          "in ZEPHYRON_OWNER (see zephyron --help)\n");
  ASSERT_EQ(Run({"create", table, json}, "", "pw").status, 0);
  EXPECT_EQ(Run({"import", table}, "{\"S:X\": 5}\n", "pw").status, 0);

  // A wrong password exits 2, and the message gives the store error it caused.
  const Outcome wrong = Run({"dump", table}, "", "wrong");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err,
            "zephyron: " + table + ": wrong owner password (error 36: Invalid Data File)\n");
  EXPECT_EQ(
      Run({"check", PathOf("s.zph")}, "", "wrong").err,
      "zephyron: " + PathOf("s.zph") + ": wrong owner password (error 36: Invalid Data File)\n");
  // tables with no password at all fails and says the file is enciphered.
  EXPECT_NE(Run({"tables", PathOf("s.zph")}).err.find("is enciphered"), std::string::npos);
  // A table name that is not in the file gives the store's file-not-found error, prefixed by the
  // full table address.
  EXPECT_EQ(Run({"schema", Table("s.zph", "nothing")}, "", "pw").err,
            "zephyron: " + Table("s.zph", "nothing") + ": error 2: File Not Found\n");
  EXPECT_EQ(Run({"dump", table, "--key", "S:NONE"}, "", "pw").err,
            "zephyron: " + table + ": no key \"S:NONE\"\n");
  // An unknown command, or a command missing its operand, exits 2.
  EXPECT_EQ(Run({"frobnicate"}).status, 2);
  EXPECT_EQ(Run({"dump"}).status, 2);
  EXPECT_EQ(Run({"dump", table}, "", "pw").out, "{\"S:X\": 5}\n");

  // Copy, rename and remove through the statements; the file goes with
  // its last table.
  EXPECT_EQ(Run({"copy", table, Table("t.zph", "copied")}, "", "pw").status, 0);
  EXPECT_EQ(Run({"rename", Table("t.zph", "copied"), Table("t.zph", "moved")}, "", "pw").status, 0);
  EXPECT_EQ(Run({"tables", PathOf("t.zph")}, "", "pw").out, "MOVED\n");
  EXPECT_EQ(Run({"dump", Table("t.zph", "moved")}, "", "pw").out, "{\"S:X\": 5}\n");
  // Removing the only table in t.zph removes the file as well, while s.zph keeps its table and
  // still checks ok.
  EXPECT_EQ(Run({"remove", Table("t.zph", "moved")}, "", "pw").status, 0);
  EXPECT_FALSE(platform_.Exists(PathOf("t.zph")));
  EXPECT_EQ(Run({"check", PathOf("s.zph")}, "", "pw").out, "ok\n");
}

// What is no store file at all (a folder, a pipe, a device, an empty file,
// an envelope without its store)
// is said to be what it is by every command that looks into a file: not
// "ok", not "File Not Found".
TEST_F(StoreShellTest, FoldersPipesDevicesAndEmptyFilesAreSaidToBeNoStoreFiles) {
  // One example of each kind of path that holds no store; the pipe is a FIFO made with mkfifo.
  std::filesystem::create_directory(PathOf("folder"));
  ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
  const std::string empty = Write("empty.zph", "");
  // A protected file cut back to its envelope by another program.
  const std::string json =
      Write("cut.json", "{\"fields\": [{\"name\": \"S:X\", \"type\": \"LONG\"}], \"owner\": true}");
  ASSERT_EQ(Run({"create", "--protect", Table("cut.zph", "t"), json}, "", "pw").status, 0);
  // Cutting the file at kDataOffset keeps the envelope and drops the store that follows it.
  std::filesystem::resize_file(PathOf("cut.zph"), platform::ProtectedFile::kDataOffset);
  const std::pair<std::string, std::string> cases[] = {
      {PathOf("folder"), "is a folder, not a store file"},
      {PathOf("pipe"), "is a pipe, not a store file"},
      {"/dev/null", "is a device, not a store file"},
      {empty, "is empty, not a store file"},
      {PathOf("cut.zph"), "is a protected file's envelope with no store in it"},
  };
  // Each of check, tables and info must exit 2, print nothing on output, and give the one message
  // expected for that path.
  for (const std::string command : {"check", "tables", "info"}) {
    for (const auto& [path, what] : cases) {
      const Outcome r = Run({command, path}, "", "pw");
      EXPECT_EQ(r.status, 2) << command << " " << path;
      EXPECT_EQ(r.out, "") << command << " " << path;
      EXPECT_EQ(r.err, "zephyron: " + path + ": " + what + "\n") << command;
    }
  }
}

// create --protect makes a protected file, info reports its protection, and copies stay protected.
// A wrong password and a damaged envelope each get their own message. Legacy files and tables
// without an owner password are not made protected.
TEST_F(StoreShellTest, CreateProtectMakesAProtectedFileThatInfoDescribes) {
  const std::string table = Table("p.zph", "secret");
  const std::string json = Write("p.json",
                                 "{\"fields\": [{\"name\": \"S:X\", \"type\": \"LONG\"}], "
                                 "\"owner\": true}");
  const Outcome created = Run({"create", "--protect", table, json}, "", "pw");
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(Run({"import", table}, "{\"S:X\": 5}\n", "pw").status, 0);
  EXPECT_EQ(Run({"dump", table}, "", "pw").out, "{\"S:X\": 5}\n");
  const std::string info = Run({"info", PathOf("p.zph")}, "", "pw").out;
  // The key-derivation line reflects the cheap parameters Run sets: 0 MiB, one pass and one lane.
  EXPECT_NE(info.find("protection: protected file (version 2)\n"
                      "key derivation: Argon2id, 0 MiB, 1 pass, 1 lane\n"
                      "data cipher: aes-256-xts, 64-byte units\n"),
            std::string::npos)
      << info;
  EXPECT_EQ(Run({"check", PathOf("p.zph")}, "", "pw").out, "ok\n");
  // A table copied into a new file keeps its protection.
  EXPECT_EQ(Run({"copy", table, Table("c.zph", "copied")}, "", "pw").status, 0);
  EXPECT_TRUE(store::IsProtected(platform_, PathOf("c.zph")));
  EXPECT_EQ(Run({"dump", Table("c.zph", "copied")}, "", "pw").out, "{\"S:X\": 5}\n");

  // A wrong password is named by the key check, a damaged envelope as such.
  EXPECT_EQ(Run({"dump", table}, "", "PW").err,
            "zephyron: " + PathOf("p.zph") + ": wrong password\n");
  {
    // A byte of the salt turned over: whatever it was, it is now another.
    std::unique_ptr<platform::File> file =
        ScratchFolder::OpenOrFail("p.zph", platform::open_mode::kReadWriteDenyNone);
    // The read must succeed before the write, and the handle is released when this block ends,
    // before info opens the file.
    char byte = 0;
    size_t got = 0;
    ASSERT_EQ(file->ReadAt(40, &byte, 1, &got), platform::syserr::kOk);
    ScratchFolder::Write(file.get(), 40, std::string(1, static_cast<char>(~byte)));
  }
  // The damaged envelope is reported even though the password given is the right one.
  EXPECT_EQ(Run({"info", PathOf("p.zph")}, "", "pw").err,
            "zephyron: " + PathOf("p.zph") + ": the file's protection envelope is damaged\n");

  // Legacy files stay as they are: create --protect does not convert them.
  ASSERT_EQ(Run({"create", Table("l.zph", "a"), json}, "", "pw").status, 0);
  // A table created without --protect is a legacy file, and info says it has no protection.
  EXPECT_NE(Run({"info", PathOf("l.zph")}, "", "pw").out.find("protection: none (legacy"),
            std::string::npos);
  // --protect on an existing legacy file is refused; the file is not converted.
  EXPECT_NE(Run({"create", "--protect", Table("l.zph", "b"), json}, "", "pw")
                .err.find("exists and is not protected"),
            std::string::npos);
  const std::string plain = Write("plain.json",
                                  "{\"fields\": [{\"name\": \"S:X\", \"type\": \"LONG\"}], "
                                  "\"owner\": false}");
  // --protect needs an owner password, so a declaration with owner false fails and no file is left
  // behind.
  EXPECT_NE(Run({"create", "--protect", Table("n.zph", "a"), plain}, "", "pw")
                .err.find("needs its owner password"),
            std::string::npos);
  EXPECT_FALSE(platform_.Exists(PathOf("n.zph")));
}

// Each refused line stores nothing, not even memo or blob data taken before the fault, and only
// one line of the input is stored.
TEST_F(StoreShellTest, ImportRefusesWhatItCannotHoldAndStoresNothingOfThatLine) {
  const std::string table = Table("all.zph", "everything");
  ASSERT_EQ(Run({"create", table, Write("all.json", kEveryType)}).status, 0);
  const std::string long_text(300, 'x');
  const std::string input =
      "{\"ALL:LONG\": 1, \"ALL:REAL\": 1e400}\n"
      "{\"ALL:LONG\": 2, \"ALL:REAL\": " +
      std::string(400, '9') +
      "}\n"
      "{\"ALL:LONG\": 3, \"ALL:REAL\": -1e-400}\n"
      "{\"ALL:LONG\": 4, \"ALL:STRING\": \"pass\xFF\"}\n"
      "{\"ALL:LONG\": 5, \"ALL:LONG\": 6}\n"
      "{\"ALL:LONG\": 7, \"ALL:SREAL\": 1e39}\n"
      // A line refused after its memo and blob were taken: neither reaches
      // the next record.
      "{\"ALL:LONG\": 8, \"ALL:NOTES\": \"note 8\", \"ALL:PICTURE\": \"blob 8\", "
      "\"ALL:BYTE\": 256}\n"
      "{\"ALL:LONG\": 9, \"ALL:SREAL\": 0.1, \"ALL:REAL\": 1e300}\n" +
      std::string(StoreShell::kMaxLineBytes + 1, ' ') + "\n" +
      "{\"ALL:LONG\": 10, \"ALL:AMOUNT\": \"1.234\"}\n";
  const Outcome imported = Run({"import", table}, input);
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.err,
            "zephyron: line 1: bad JSON: a number is out of range (beyond what a double holds) "
            "at column 33\n"
            "zephyron: line 2: bad JSON: a number is out of range (beyond what a double holds) "
            "at column 428\n"
            "zephyron: line 3: bad JSON: a number is out of range (beyond what a double holds)\n"
            "zephyron: line 4: bad JSON: invalid string: ill-formed UTF-8 byte at column 36\n"
            "zephyron: line 5: bad JSON: member \"ALL:LONG\" is given twice\n"
            "zephyron: line 6: \"ALL:SREAL\" is out of range for SREAL\n"
            "zephyron: line 7: \"ALL:BYTE\" is out of range (0 to 255)\n"
            "zephyron: line 9: longer than 16777216 bytes (16 MiB): refused unread\n"
            "zephyron: line 10: \"ALL:AMOUNT\" does not fit in 7 digits with 2 places\n");
  // Fields not given are stored as zero or empty, AMOUNT is dumped as "0", and 1e300 is written
  // back as 1e+300.
  EXPECT_EQ(Run({"dump", table}).out,
            "{\"ALL:BYTE\": 0, \"ALL:SHORT\": 0, \"ALL:USHORT\": 0, \"ALL:DATE\": 0, "
            "\"ALL:TIME\": 0, \"ALL:LONG\": 9, \"ALL:ULONG\": 0, \"ALL:SREAL\": 0.1, "
            "\"ALL:REAL\": 1e+300, \"ALL:AMOUNT\": \"0\", \"ALL:STRING\": \"\", "
            "\"ALL:CSTRING\": \"\", \"ALL:PSTRING\": \"\", \"ALL:INNER\": 0, \"ALL:CODE\": \"\", "
            "\"ALL:SCORES\": [0, 0, 0], \"ALL:NOTES\": \"\", \"ALL:RAW\": \"\", "
            "\"ALL:PICTURE\": \"\"}\n");
}

// A PSTRING declared 300 long takes at most 255 characters, and a CSTRING of length 3 takes 2.
// Both limits are probed one past their edge.
TEST_F(StoreShellTest, TextsAreRefusedBeyondWhatTheirFieldHolds) {
  const std::string table = Table("t.zph", "texts");
  ASSERT_EQ(Run({"create", table,
                 Write("t.json",
                       "{\"fields\": [{\"name\": \"T:P\", \"type\": \"PSTRING\", \"length\": 300},"
                       " {\"name\": \"T:C\", \"type\": \"CSTRING\", \"length\": 3}]}")})
                .status,
            0);
  const std::string fits(255, 'p');
  const Outcome imported =
      Run({"import", table}, "{\"T:P\": \"" + fits + "\", \"T:C\": \"ab\"}\n{\"T:P\": \"" + fits +
                                 "q\"}\n{\"T:C\": \"abc\"}\n");
  EXPECT_EQ(imported.err,
            "zephyron: line 2: \"T:P\" is too long (256 characters, at most 255)\n"
            "zephyron: line 3: \"T:C\" is too long (3 characters, at most 2)\n");
  EXPECT_EQ(Run({"dump", table}).out, "{\"T:P\": \"" + fits + "\", \"T:C\": \"ab\"}\n");
}

// Declaration errors are reported after the declaration file's path: JSON faults with their place,
// content faults by section and 1-based entry number.
TEST_F(StoreShellTest, CreateRefusesABadDeclarationNamingWhereItIs) {
  struct Case {
    const char* declaration;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"{\"fields\": [{\"name\": \"A:X\", \"type\": \"LONG\"},\n  {\"name\": \"A:Y\" \"type\"}]}",
       "expected ',' or '}' at line 2, column 23"},
      {"{\"fields\": [], \"fields\": []}", "member \"fields\" is given twice"},
      {"{\"fields\": [{\"name\": \"A:X\", \"type\": \"LONG\", \"size\": 1e400}]}",
       "a number is out of range (beyond what a double holds) at column 57"},
      {"{\"fields\": [{\"name\": \"A:X\", \"type\": \"LONG\"}, 7]}", "field 2: must be an object"},
      {"{\"fields\": [{\"name\": \"A:X\", \"type\": \"LONG\", \"colour\": 1}]}",
       "field 1: unknown member \"colour\""},
      {"{\"fields\": [{\"name\": \"A:X\", \"type\": \"STRING\", \"length\": 1.5}]}",
       "field 1: \"length\" must be a whole number from 1 to 15000"},
      {"{\"memos\": [{\"name\": \"A:M\", \"size\": 10, \"blob\": 1}]}",
       "memo 1: \"blob\" must be true or false"},
      {"{\"fields\": [{\"name\": \"A:X\", \"type\": \"LONG\"}], \"keys\": [{\"name\": \"A:K\", "
       "\"components\": [\"-A:Y\"]}]}",
       "key 1: no field \"-A:Y\""},
  };
  for (const Case& c : cases) {
    // Every bad declaration exits 2, and the message is prefixed by the declaration file's path,
    // not the table's.
    const Outcome created = Run({"create", Table("d.zph", "t"), Write("d.json", c.declaration)});
    EXPECT_EQ(created.status, 2) << c.declaration;
    EXPECT_EQ(created.err, "zephyron: " + PathOf("d.json") + ": " + c.error + "\n");
  }
  // A declaration larger than kMaxLineBytes is refused before it is read, the same 16 MiB limit
  // that import applies to a line.
  const Outcome huge = Run({"create", Table("d.zph", "t"),
                            Write("huge.json", std::string(StoreShell::kMaxLineBytes + 1, ' '))});
  EXPECT_EQ(huge.err,
            "zephyron: " + PathOf("huge.json") + ": larger than 16777216 bytes: refused unread\n");
}

// Passwords that cannot be converted are refused with one fixed message that never quotes them.
// This holds for create, for opening an existing file, and for a password answered at the prompt.
TEST_F(StoreShellTest, NoMessageRepeatsAPassword) {
  const std::string table = Table("s.zph", "secret");
  const std::string json = Write("s.json",
                                 "{\"fields\": [{\"name\": \"S:X\", \"type\": \"LONG\"}], "
                                 "\"owner\": true}");
  // "Hunter" and a character Windows-1252 lacks; then one that is not UTF-8.
  for (const std::string password : {"Hunter\xE4\xB8\xAD", "Hunter\xFF"}) {
    const std::string expected =
        "zephyron: the owner password holds a character Windows-1252 lacks (or is not UTF-8); a "
        "password is never shown\n";
    // Given (as --owner and ZEPHYRON_OWNER give it) for a new file ...
    Outcome refused = Run({"create", table, json}, "", password);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, expected);
    // ... and for an existing one, given or answered at the prompt.
    ASSERT_EQ(Run({"create", table, json}, "", "pw").status, 0);
    // The file was created with a usable password, so here the bad one is tried against an
    // existing file.
    refused = Run({"tables", PathOf("s.zph")}, "", password);
    EXPECT_EQ(refused.err, expected);
    // The prompt answers with the bad password; since no owner is passed, dump gets it by asking.
    prompt_ = [&](const std::string&) { return password; };
    refused = Run({"dump", table});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, expected);
    // prompt_ is cleared so later runs set no prompt, and the table is removed so the next pass of
    // the loop can create it again.
    prompt_ = nullptr;
    ASSERT_EQ(Run({"remove", table}, "", "pw").status, 0);
  }
}

// Builds a password file through DataDictionary with three tables and one product. The shell must
// then show each schema, list the tables, check the file and dump by a key, all with the master
// password.
TEST_F(StoreShellTest, SchemaShowsTheDictionaryAsDeclared) {
  const std::string path = PathOf("mine.vapwd");
  {
    DataDictionary dictionary(store::TheZephyronDriver());
    dictionary.SetMasterPassword("master");
    dictionary.SetPasswordFile(path);
    // Each of the three table files is created; only pro is then opened and given a record.
    for (DictionaryTable* t : {&dictionary.typ, &dictionary.pro, &dictionary.ven}) {
      ASSERT_EQ(data::Create(t->file), 0) << t->prefix;
    }
    ASSERT_EQ(data::Open(dictionary.pro.file, platform::access_mode::kReadWriteDenyNone), 0);
    dictionary.pro.SetLong("PRO:SYSID", 1);
    dictionary.pro.SetText("PRO:NAME", "Mail");
    ASSERT_EQ(data::Add(dictionary.pro.file), 0);
    dictionary.DestroyStates();
  }
  // The table is addressed as Products while tables lists it as PRODUCTS, so table names match
  // regardless of case.
  EXPECT_EQ(Run({"schema", path + "\\!Products"}, "", "master").out,
            "{\"fields\": [{\"name\": \"PRO:SYSID\", \"type\": \"LONG\"},\n"
            "            {\"name\": \"PRO:VENSYSID\", \"type\": \"LONG\"},\n"
            "            {\"name\": \"PRO:TYPSYSID\", \"type\": \"LONG\"},\n"
            "            {\"name\": \"PRO:NAME\", \"type\": \"STRING\", \"length\": 60},\n"
            "            {\"name\": \"PRO:USERID\", \"type\": \"STRING\", \"length\": 255},\n"
            "            {\"name\": \"PRO:PASSWORD\", \"type\": \"STRING\", \"length\": 255},\n"
            "            {\"name\": \"PRO:EXPIREDATE\", \"type\": \"LONG\"}],\n"
            " \"memos\": [{\"name\": \"PRO:NOTES\", \"size\": 8000, \"binary\": false}],\n"
            " \"keys\": [{\"name\": \"PRO:K__\", \"components\": [\"+PRO:SYSID\"], \"primary\": "
            "true, \"dup\": false, \"opt\": true, \"nocase\": true},\n"
            "          {\"name\": \"PRO:K_VENNAME\", \"components\": [\"+PRO:VENSYSID\", "
            "\"+PRO:NAME\"], \"primary\": false, \"dup\": true, \"opt\": true, \"nocase\": true},\n"
            "          {\"name\": \"PRO:K_TYPNAME\", \"components\": [\"+PRO:TYPSYSID\", "
            "\"+PRO:NAME\"], \"primary\": false, \"dup\": true, \"opt\": true, \"nocase\": true},\n"
            "          {\"name\": \"PRO:K_NAME\", \"components\": [\"+PRO:NAME\"], \"primary\": "
            "false, \"dup\": true, \"opt\": true, \"nocase\": true}],\n"
            " \"owner\": true}\n");
  EXPECT_EQ(
      Run({"schema", path + "\\!Types"}, "", "master").out,
      "{\"fields\": [{\"name\": \"TYP:SYSID\", \"type\": \"LONG\"},\n"
      "            {\"name\": \"TYP:PARENTS\", \"type\": \"LONG\"},\n"
      "            {\"name\": \"TYP:TYPETYPE\", \"type\": \"LONG\"},\n"
      "            {\"name\": \"TYP:NAME\", \"type\": \"STRING\", \"length\": 60},\n"
      "            {\"name\": \"TYP:DESCRIPTION\", \"type\": \"STRING\", \"length\": 100}],\n"
      " \"memos\": [],\n"
      " \"keys\": [{\"name\": \"TYP:K__\", \"components\": [\"+TYP:SYSID\"], \"primary\": "
      "true, \"dup\": false, \"opt\": true, \"nocase\": true},\n"
      "          {\"name\": \"TYP:K_NAME\", \"components\": [\"+TYP:TYPETYPE\", "
      "\"+TYP:NAME\"], \"primary\": false, \"dup\": false, \"opt\": true, \"nocase\": true},\n"
      "          {\"name\": \"TYP:K_PARENTNAME\", \"components\": [\"+TYP:PARENTS\", "
      "\"+TYP:NAME\"], \"primary\": false, \"dup\": true, \"opt\": true, \"nocase\": true}],\n"
      " \"owner\": true}\n");
  EXPECT_EQ(Run({"schema", path + "\\!Vendors"}, "", "master").out,
            "{\"fields\": [{\"name\": \"VEN:SYSID\", \"type\": \"LONG\"},\n"
            "            {\"name\": \"VEN:NAME\", \"type\": \"STRING\", \"length\": 60},\n"
            "            {\"name\": \"VEN:ADDRESS\", \"type\": \"STRING\", \"length\": 500},\n"
            "            {\"name\": \"VEN:PHONE\", \"type\": \"STRING\", \"length\": 60},\n"
            "            {\"name\": \"VEN:FAX\", \"type\": \"STRING\", \"length\": 60},\n"
            "            {\"name\": \"VEN:EMAIL\", \"type\": \"STRING\", \"length\": 60},\n"
            "            {\"name\": \"VEN:URL\", \"type\": \"STRING\", \"length\": 100}],\n"
            " \"memos\": [{\"name\": \"VEN:NOTES\", \"size\": 8000, \"binary\": false}],\n"
            " \"keys\": [{\"name\": \"VEN:K__\", \"components\": [\"+VEN:SYSID\"], \"primary\": "
            "true, \"dup\": false, \"opt\": true, \"nocase\": true},\n"
            "          {\"name\": \"VEN:K_NAME\", \"components\": [\"+VEN:NAME\"], \"primary\": "
            "false, \"dup\": true, \"opt\": true, \"nocase\": true}],\n"
            " \"owner\": true}\n");
  EXPECT_EQ(Run({"tables", path}, "", "master").out, "PRODUCTS\nTYPES\nVENDORS\n");
  EXPECT_EQ(Run({"check", path}, "", "master").out, "ok\n");
  // Dump by the key PRO:K_NAME must include the product added above.
  const Outcome dumped = Run({"dump", path + "\\!Products", "--key", "PRO:K_NAME"}, "", "master");
  EXPECT_NE(dumped.out.find("\"PRO:NAME\": \"Mail\""), std::string::npos) << dumped.err;
}

}  // namespace
}  // namespace vaultara::app
